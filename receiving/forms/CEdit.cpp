/*
 * Turns a right-aligned line edit into a numeric field: while currency editing is on, each key
 * that edits the text is handled here instead of by the line edit, and the text is kept as a
 * formatted number with optional thousands separators and a fixed count of decimals. Digits go
 * through insertDigit, Backspace and Delete through deleteAtCaret, and signs and the point through
 * typeNumberChar. Most paths end in reformatText, which parses the text with textToDecimal and
 * rewrites it with format. m_value keeps the last number that parsed, so text that does not parse
 * falls back to it.
 */
#include "receiving/forms/CEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace {

bool isNumberChar(QChar c)
{
    return c == u'+' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9');
}

QString filterNumberChars(const QString& text)
{
    QString f;
    for (QChar c : text)
        if (isNumberChar(c))
            f += c;
    return f;
}

// The number of ',' among the first n characters.
int countCommas(const QString& text, int n)
{
    return int(std::count(text.cbegin(), text.cbegin() + std::clamp(n, 0, int(text.size())), u','));
}

// Character at 1-based position pos, or a null character outside the text.
QChar charAt(const QString& text, int pos)
{
    return pos >= 1 && pos <= text.size() ? text.at(pos - 1) : QChar();
}

// Any number with a sign and a point, kept exactly.
const TNumberKind kExact{64, false, true, false, 64, -1};

} // namespace

TCustomCEdit::TCustomCEdit(QWidget* parent) : TFittingEdit(parent)
{
    resize(100, sizeHint().height());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_currMaxLength = 18;
    // Turned on after the maximum length is set, so the field starts out showing the formatted
    // zero.
    setCurrencyEdit(true);
    TypeInArrivingText(this);
}

TCustomCEdit::~TCustomCEdit() = default;

// ---- properties -----------------------------------------------------------

double TCustomCEdit::Value() const
{
    // Reparses the shown text on every call and stores the result in m_value; text that is no
    // number yields the previous value, not zero.
    m_value = m_currencyEdit ? textToDecimal(text()) : QStringLiteral("0");
    return DecimalValue(m_value);
}

void TCustomCEdit::setValue(double v)
{
    m_point.reset();
    // With currency editing off, only the stored value is reset; the text is left as it is.
    if (!m_currencyEdit) {
        m_value = QStringLiteral("0");
        return;
    }
    m_value = DecimalTextOf(v);
    reformatText(m_value);
}

void TCustomCEdit::setCurrencyEdit(bool on)
{
    m_currencyEdit = on;
    if (on) {
        setValue(0);
    } else {
        m_currencyComma = false;
        m_currencyPoint = 0;
    }
}

void TCustomCEdit::setCurrencyComma(bool on)
{
    if (!m_currencyEdit) {
        m_currencyComma = false;
        return;
    }
    m_currencyComma = on;
    reformatText(text());
}

void TCustomCEdit::setCurrencyPoint(int n)
{
    if (!m_currencyEdit) {
        m_currencyPoint = 0;
        return;
    }
    m_currencyPoint = std::max(n, 0);
    reformatText(text());
}

void TCustomCEdit::setCurrMaxLength(int n)
{
    m_currMaxLength = n;
    // Text already longer than the new limit is replaced by zero rather than shortened.
    if (m_currencyEdit && CurrLength() > n)
        reformatText(QStringLiteral("0"));
}

int TCustomCEdit::CurrLength() const
{
    // Signs and the point count as well as digits, so the maximum length counts "-12.50" as six
    // characters.
    return int(filterNumberChars(text()).size());
}

TPasteTarget TCustomCEdit::pasteTarget() const
{
    return TPasteTarget::currency(m_currencyPoint, m_currencyComma, m_currMaxLength);
}

void TCustomCEdit::Clear()
{
    clear();
    if (m_currencyEdit)
        reformatText(QStringLiteral("0"));
}

// ---- text and number ------------------------------------------------------

int TCustomCEdit::selStart() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

int TCustomCEdit::selLength() const
{
    return hasSelectedText() ? int(selectedText().size()) : 0;
}

int TCustomCEdit::pointPos() const
{
    // 1-based position of the point, or 0 when the text has none, because indexOf gives -1.
    return int(text().indexOf(u'.')) + 1;
}

// A sign only in front, at most one point, at least one digit; anything else
// is no number and leaves the stored value.
QString TCustomCEdit::textToDecimal(const QString& text) const
{
    const QString f = filterNumberChars(text);
    if (f.isEmpty())
        return QStringLiteral("0");
    return ParseNumber(kExact, f).value_or(m_value);
}

// The pattern "0" or "#,0", with "." and n zeros when n > 0, rounded half-up
// on the digits; a value that rounds to zero shows no sign.
QString TCustomCEdit::format(const QString& decimal) const
{
    return FormatNumber(AmountKind(m_currencyPoint, m_currencyComma, 64), decimal);
}

void TCustomCEdit::reformatText(const QString& s)
{
    QString src = s;
    const int n = m_currencyPoint;
    const int p = pointPos();
    const qsizetype dot = src.indexOf(u'.');
    // Only when the caret sits at or after the point of the shown text: with 2 decimals, "1.234"
    // becomes "1.23" before it is parsed.
    if (n > 0 && p > 0 && selStart() >= p && dot >= 0)
        src.truncate(dot + 1 + n); // surplus decimals are cut, not rounded
    setText(format(textToDecimal(src)));
}

void TCustomCEdit::caretToPoint()
{
    const int p = pointPos();
    // Caret just in front of the point, or at the end when there is no point.
    setCursorPosition(p > 0 ? p - 1 : int(text().size()));
}

// ---- editing --------------------------------------------------------------

void TCustomCEdit::insertDigit(QChar c)
{
    // Rebuilds the whole text with c inserted instead of using the line edit's own insertion, so
    // separators move as digits are added. k, the count of characters right of the caret, puts the
    // caret back counted from the end: in "1,234.00" with the caret before the point, k is 3 and
    // ".00" stays to its right. A digit among the decimals overwrites one, so one character fewer
    // stays right of it.
    const QString t = text();
    const int len = int(t.size());
    const int p = pointPos();
    const int s = selStart();
    const int l = selLength();
    const int n = m_currencyPoint;

    // Characters that stay right of the caret.
    const int k = (s < p || p == 0) ? len - s - l : len - s - 1;

    QString ip = p > 0 ? t.left(p - 1) : t;
    const QString dp = p > 0 ? t.mid(p) : QString();

    int i = s;
    // A lone "0" with the caret behind it is replaced by the digit, so typing 5 gives "5", not
    // "05". Otherwise leading zeros are dropped and the insertion index i moves left with them.
    if (ip == u"0") {
        if (l == 0 && s == 1) {
            ip.clear();
            i = 0;
        }
    } else {
        while (ip.startsWith(u'0')) {
            ip.remove(0, 1);
            --i;
        }
    }

    QString r;
    int count = 0;
    const auto put = [&](QChar ch) {
        r.prepend(ch);
        if (m_currencyComma && ++count == 3) {
            r.prepend(u',');
            count = 0;
        }
    };
    // Walks the integer part from its end to its front, prepending characters and a separator
    // after every third one; old separators and selected characters are skipped. Typing 5 at the
    // end of "1,234" gives "12,345". A caret among the decimals lies beyond the integer part, so c
    // is never placed there, and a 0 is not inserted at the very front.
    for (int j = int(ip.size()); j >= 0; --j) {
        if (j == i && !(j == 0 && c == u'0'))
            put(c);
        if (j >= 1) {
            const QChar ch = charAt(ip, j);
            const bool selected = i < j && j <= s + l;
            if (!selected && ch != u',')
                put(ch);
        }
    }
    if (r.isEmpty())
        r = QStringLiteral("0");
    if (m_currencyComma) {
        if (r.startsWith(u','))
            r.remove(0, 1);
        if (r.size() > 4 && r.startsWith(u"-,"))
            r.remove(1, 1);
    }

    QString result = r;
    if (n > 0) {
        // A digit typed among the decimals overwrites the one right of the caret.
        const int d = s - p + 1;
        // d is the 1-based decimal the caret stands in front of. With 2 decimals, ".50" and the
        // caret right after the point, d is 1: a typed 7 takes the place of the 5 and the next
        // digit shifts in, giving ".70"; missing digits are filled with zeros.
        QString dec;
        for (int b = 1; b <= n; ++b) {
            if (d == b)
                dec += c;
            const bool inDecimals = 0 < d && d <= b;
            const int j = (l > 0 && inDecimals) ? b + l : (l == 0 && inDecimals) ? b + 1 : b;
            const QChar src = charAt(dp, j);
            dec += src.isNull() ? u'0' : src;
        }
        result += u'.' + dec.left(n);
    }
    setText(result);
    setCursorPosition(std::clamp(int(result.size()) - k, 0, int(result.size())));
}

// Removes characters from the text and lets reformatText redo the separators and decimals; the
// caret is then shifted by the change in separators in front of it. The point itself is never
// removed.
void TCustomCEdit::deleteAtCaret(bool forward)
{
    const QString t = text();
    const int p = pointPos();
    int s = selStart();
    int l = selLength();
    QString rest;

    if (forward) {
        l = std::max(l, 1);
        const int c = countCommas(t, s);
        const bool pointNext = s + 1 == p;
        // With the point right after the caret, the removal reaches one character further, so
        // Delete in front of the point removes the first decimal and the caret moves past the
        // point.
        if (pointNext)
            ++l;
        int last = s + l;
        if (charAt(t, s + 1) == u',')
            ++last; // Delete in front of a separator removes the digit behind it
        for (int pos = 1; pos <= t.size(); ++pos) {
            const QChar ch = charAt(t, pos);
            if (pos >= s + 1 && pos <= last && ch != u'.')
                continue;
            rest += ch;
        }
        if (rest.isEmpty())
            rest = QStringLiteral("0");
        const int s2 = pointNext ? s + 1 : s;
        reformatText(rest);
        const QString nt = text();
        setCursorPosition(std::clamp(s2 + countCommas(nt, s2) - c, 0, int(nt.size())));
    } else {
        if (l == 0 && p > 0 && s == p) {
            // Right after the point: the digit in front of it goes, the point stays.
            s -= 2;
            setCursorPosition(std::max(s, 0));
            l = 2;
        }
        const int c = countCommas(t, s);
        for (int pos = 1; pos <= t.size(); ++pos) {
            const QChar ch = charAt(t, pos);
            const bool removed = l == 0 ? pos == s && ch != u'.' : pos >= s + 1 && pos <= s + l && ch != u'.';
            if (!removed)
                rest += ch;
        }
        if (rest.isEmpty())
            rest = QStringLiteral("0");
        if (l > 0 && p > 0 && s == p)
            s -= 1;
        reformatText(rest);
        const QString nt = text();
        // One extra step back for a single Backspace, minus the separators that vanished in front
        // of the caret.
        const int caret = s - (c - countCommas(nt, s)) - (l == 0 ? 1 : 0);
        setCursorPosition(std::clamp(caret, 0, int(nt.size())));
    }
    // A value of zero puts the caret back in front of the point.
    if (Value() == 0)
        caretToPoint();
}

void TCustomCEdit::typeNumberChar(QChar c)
{
    const int n = m_currencyPoint;
    // On a number without a leading "-", the sign is put in front; "-" on a negative number
    // removes its sign, and "+" on a negative number replaces it with "+", which parses as
    // positive. The caret keeps its place by the change in length.
    if (c == u'+' || c == u'-') {
        const int s = selStart();
        const int len = int(text().size());
        const QString t = text();
        if (!t.startsWith(u'-'))
            reformatText(c + t);
        else if (c == u'-')
            reformatText(t.mid(1));
        else
            reformatText(u'+' + t.mid(1));
        const int nl = int(text().size());
        setCursorPosition(std::clamp(s + (nl - len), 0, nl));
        return;
    }
    if (c == u'.') {
        // The point only moves the caret behind the existing point; it is never typed in, and with
        // no decimals it does nothing.
        if (n > 0 && pointPos() > 0)
            setCursorPosition(pointPos());
        return;
    }
    const int p = pointPos();
    // A digit past the maximum length is still taken when it overwrites a decimal or replaces a
    // selection.
    if (CurrLength() < m_currMaxLength || (n > 0 && p > 0 && selStart() >= p) || selLength() > 0)
        insertDigit(c);
}

void TCustomCEdit::keyPressEvent(QKeyEvent* e)
{
    // The order matters: the point refusal runs first, the delete keys are handled before the
    // check for a single character, and a read-only field swallows edits but still passes
    // navigation keys on.
    const int key = e->key();
    // Without decimals a point has no place in the number: it is refused, and
    // the digits typed after it with it.
    if (m_currencyEdit && !isReadOnly() && m_point.refuses(e, m_currencyPoint > 0)) {
        NoticeRefusedKey(this, RefusalText(AmountKind(m_currencyPoint, m_currencyComma, m_currMaxLength), u'.'));
        e->accept();
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        if (isReadOnly()) {
            e->accept();
            return;
        }
        if (m_currencyEdit) {
            deleteAtCaret(key == Qt::Key_Delete);
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString txt = e->text();
    // Keys without a character, Enter, Tab and shortcuts go the platform's way
    // (Enter so that returnPressed and the dialog's default button still work).
    const bool ctrl = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (txt.size() != 1 || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
        || key == Qt::Key_Backtab || ctrl) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (isReadOnly()) {
        e->accept();
        return;
    }
    if (!m_currencyEdit) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = txt.at(0);
    if (isNumberChar(c))
        typeNumberChar(c);
    else if (c == u',' && m_currencyComma)
        ; // the field puts in its own separators (a pasted "1,234" is 1234)
    else if (c.isPrint()) // every other character is dropped, and the clerk told
        NoticeRefusedKey(this, RefusalText(AmountKind(m_currencyPoint, m_currencyComma, m_currMaxLength), c));
    // A single character that is neither printable nor handled above is swallowed without notice.
    e->accept();
}

void TCustomCEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (m_currencyEdit)
        caretToPoint();
}

void TCustomCEdit::focusOutEvent(QFocusEvent* e)
{
    m_point.reset();
    // Reformats so half-typed text such as a lone "-" is shown as the stored value again.
    if (m_currencyEdit)
        reformatText(text());
    QLineEdit::focusOutEvent(e);
}
