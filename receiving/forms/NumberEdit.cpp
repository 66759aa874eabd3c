#include "receiving/forms/NumberEdit.h"

#include "platform/Cp949.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QToolTip>
#include <QValidator>

namespace {

using vln::u;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The characters a key types ("" for keys that type none, shortcuts included).
QString typed(const QKeyEvent* e)
{
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString t = e->text();
    return t.size() == 1 && t.at(0).isPrint() ? t : QString();
}

class KindValidator : public QValidator {
public:
    KindValidator(const TNumberKind& k, QObject* parent) : QValidator(parent), m_kind(k) {}
    State validate(QString& input, int&) const override
    {
        if (ParseNumber(m_kind, input))
            return Acceptable;
        return CanBecomeNumber(m_kind, input) ? Intermediate : Invalid;
    }

private:
    TNumberKind m_kind;
};

// At most n bytes of code page 949.
class BytesValidator : public QValidator {
public:
    BytesValidator(int bytes, QLineEdit* field) : QValidator(field), m_bytes(bytes), m_field(field) {}
    State validate(QString& input, int&) const override
    {
        if (vln::toCp949(input).size() <= m_bytes)
            return Acceptable;
        NoticeRefusedKey(m_field, u("%1 바이트(한글 %2자)까지 입력할 수 있습니다.").arg(m_bytes).arg(m_bytes / 2));
        return Invalid;
    }

private:
    int m_bytes;
    QLineEdit* m_field;
};

} // namespace

void LimitCp949Bytes(QLineEdit* e, int bytes)
{
    e->setValidator(new BytesValidator(bytes, e));
}

QFont FittedFont(QFont font, const QString& text, int room, int smallest)
{
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    while (size > smallest && QFontMetrics(font).horizontalAdvance(text) > room) {
        --size;
        font.setPixelSize(size);
    }
    return font;
}

void NoticeRefusedKey(QWidget* field, const QString& why)
{
    QApplication::beep();
    if (!field)
        return;
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), why, field, QRect(), 2500);
}

QString RefusalText(const TNumberKind& k, QChar refused)
{
    if (k.decimals == 0 && refused == u'.')
        return u("소수점 이하는 입력할 수 없습니다.");
    if (k.decimals == 0 && !k.sign && k.maxInteger >= 0)
        return u("0 부터 %1 까지의 정수만 입력할 수 있습니다.").arg(FormatNumber(k, QString::number(k.maxInteger)));
    if (k.decimals == 0)
        return u("정수만 입력할 수 있습니다.");
    return u("숫자를 소수점 %1자리까지 입력하십시오.").arg(k.decimals);
}

bool TPointRefusal::refuses(const QKeyEvent* e, bool takesPoint)
{
    const QString t = typed(e);
    if (!takesPoint && t == u".") {
        m_active = true;
        return true;
    }
    if (m_active && t.size() == 1 && isDigit(t.at(0)))
        return true;
    // Any other key (Backspace, a move, another character) ends the refused decimals.
    if (e->key() != Qt::Key_Shift)
        m_active = false;
    return false;
}

TNumberEdit::TNumberEdit(const TNumberKind& kind, QWidget* parent) : QLineEdit(parent), m_kind(kind)
{
    setValidator(new KindValidator(kind, this));
}

void TNumberEdit::keyPressEvent(QKeyEvent* e)
{
    if (m_point.refuses(e, m_kind.decimals > 0)) {
        NoticeRefusedKey(this, RefusalText(m_kind, u'.'));
        e->accept();
        return;
    }
    const QString t = typed(e);
    if (!t.isEmpty() && !isReadOnly()) {
        // The text the key would make: refused when it can no longer become a number of the kind.
        QString after = text();
        const int from = hasSelectedText() ? selectionStart() : cursorPosition();
        const int length = hasSelectedText() ? int(selectedText().size()) : 0;
        after.replace(from, length, t);
        if (!CanBecomeNumber(m_kind, after)) {
            NoticeRefusedKey(this, RefusalText(m_kind, t.at(0)));
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TNumberEdit::focusOutEvent(QFocusEvent* e)
{
    m_point.reset();
    QLineEdit::focusOutEvent(e);
}
