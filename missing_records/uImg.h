// uImg: button pictures from the image library QELIMGS (GET_ASTREAM, bound
// when this library is loaded: QELIMGS.so is one of its needed libraries).
#pragma once
#include <QByteArray>
#include <QPixmap>

class QAbstractButton;

// Appends the whole image stream to target; false when the image library has
// no such image.
bool LoadImageStream(int imageNo, QByteArray& target);
// The picture, or an empty pixmap when there is none or it is no bitmap.
QPixmap LoadImageBitmap(int imageNo);
// The button's picture becomes that of LoadImageBitmap; without a picture the
// button keeps none. Throws nothing.
void SetButtonGlyph(QAbstractButton* button, int imageNo);
