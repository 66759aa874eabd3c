// JPEG pictures through libjpeg: the logo of the market-choice window is stored
// as JPEG data and decoded here (no Qt image plug-in involved).
#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// The picture in RGB, or a null image when the data is no JPEG libjpeg can read
// (*error then holds libjpeg's reason).
QImage DecodeJpeg(const QByteArray& data, QString* error = nullptr);

// Baseline JPEG of the image at the given quality (1 to 100); empty on failure.
QByteArray EncodeJpeg(const QImage& image, int quality = 90);
