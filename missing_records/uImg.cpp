/*
 * Fetches a numbered image from the image library as raw bytes, decodes them as a BMP pixmap and
 * sets the result as a button's icon. A missing stream, null data or a failed decode ends as an
 * empty result and never as an error.
 */
#include "missing_records/uImg.h"

#include "missing_records/QELIMGS.h"

#include <QAbstractButton>
#include <QIcon>

bool LoadImageStream(int imageNo, QByteArray& target)
{
    const QELIMGS_Stream* s = GET_ASTREAM(imageNo);
    if (!s || !s->data)
        return false;
    target.append(reinterpret_cast<const char*>(s->data), qsizetype(s->size));
    return true;
}

QPixmap LoadImageBitmap(int imageNo)
{
    QPixmap bitmap;
    QByteArray stream;
    if (LoadImageStream(imageNo, stream) && !stream.isEmpty())
        bitmap.loadFromData(stream, "BMP");
    return bitmap;
}

void SetButtonGlyph(QAbstractButton* button, int imageNo)
{
    if (!button)
        return;
    try {
        const QPixmap bitmap = LoadImageBitmap(imageNo);
        // A null pixmap clears the icon. The icon size follows the bitmap only when one exists.
        button->setIcon(bitmap.isNull() ? QIcon() : QIcon(bitmap));
        if (!bitmap.isNull())
            button->setIconSize(bitmap.size());
    } catch (...) {
        button->setIcon(QIcon());
    }
}
