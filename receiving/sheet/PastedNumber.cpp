#include "receiving/sheet/PastedNumber.h"

#include <algorithm>
#include <limits>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isSign(QChar c) { return c == u'-' || c == u'+'; }

// The value of a spreadsheet's cell: the text without the blanks and line
// breaks around it (a copied cell ends in CR LF, LF or CR). A tab is neither:
// it stands between two cells.
QStringView cellValue(QStringView t)
{
    const auto around = [](QChar c) { return c.isSpace() && c != u'\t'; };
    while (!t.isEmpty() && around(t.front()))
        t = t.mid(1);
    while (!t.isEmpty() && around(t.back()))
        t.chop(1);
    return t;
}

// What one look at the characters of a number's text tells before the
// number is read.
struct TLook {
    bool separator = false;      // a character between cells (SeparatesCells)
    QChar sign;                  // '-' or '+' in front of a digit or a point; null: none
    bool misplacedSign = false;  // any other sign: behind or among digits, a second one, a lone one
    bool otherCharacter = false; // neither a digit, a separator, a point nor a sign
    int points = 0;
    qsizetype integerDigits = 0; // before the point, leading zeros aside
};

TLook lookAt(QStringView t)
{
    TLook l;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isDigit(c)) {
            l.integerDigits += l.points == 0 && (l.integerDigits > 0 || c != u'0') ? 1 : 0;
        } else if (c == u'.') {
            ++l.points;
        } else if (isSign(c)) {
            if (i == 0 && i + 1 < t.size() && (isDigit(t[i + 1]) || t[i + 1] == u'.'))
                l.sign = c;
            else
                l.misplacedSign = true;
        } else if (c != u',') {
            l.otherCharacter = true;
            l.separator = l.separator || SeparatesCells(c.unicode()); // all in the first plane
        }
    }
    return l;
}

// What the look refuses, sign aside: characters that make no number, a second
// point, a point in a whole number, more integer digits than the kind holds
// (whatever the separators). nullopt: the number is to be read.
std::optional<TPasteRefusal> refusedAtSight(const TNumberKind& k, const TLook& l)
{
    if (l.otherCharacter || l.points > 1)
        return TPasteRefusal::NoNumber;
    if (l.points == 1 && k.decimals == 0)
        return TPasteRefusal::Point;
    if (l.integerDigits > k.integerDigits)
        return TPasteRefusal::TooLarge;
    return std::nullopt;
}

// Why a text that passed refusedAtSight is no number of the kind: its
// separators, or its size (above the maximum, or rounded up beyond its digits).
TPasteRefusal whyNoNumber(const TNumberKind& k, const QString& text)
{
    TNumberKind unbounded = k;
    unbounded.integerDigits = std::numeric_limits<int>::max();
    unbounded.maxInteger = -1;
    unbounded.sign = true;
    return ParseNumber(unbounded, text) ? TPasteRefusal::TooLarge : TPasteRefusal::NoNumber;
}

QString joined(QStringView left, QStringView middle, QStringView right)
{
    QString t;
    t.reserve(left.size() + middle.size() + right.size());
    t.append(left).append(middle).append(right);
    return t;
}

TPastedNumber refused(TPasteRefusal why)
{
    TPastedNumber r;
    r.refusal = why;
    return r;
}

// An edit that holds its text as typed: the cell goes in as typed characters
// would, and the text is then read by the kind's rule.
TPastedNumber pasteTyped(const TNumberKind& k, const QString& text, int from, int length, QStringView cell)
{
    QString result = joined(QStringView(text).left(from), cell, QStringView(text).mid(from + length));
    int cursor = from + int(cell.size());
    const TLook look = lookAt(result);
    if (look.separator)
        return refused(TPasteRefusal::SeveralCells);
    if (look.misplacedSign)
        return refused(TPasteRefusal::MisplacedSign);
    if (look.sign == u'+') { // says no more than that the number is positive
        result.remove(0, 1);
        --cursor;
    }
    if (look.sign == u'-' && !k.sign)
        return refused(TPasteRefusal::Negative);
    if (const std::optional<TPasteRefusal> why = refusedAtSight(k, look))
        return refused(*why);
    if (!ParseNumber(k, result))
        return refused(whyNoNumber(k, result));
    TPastedNumber r;
    r.text = result;
    r.cursor = cursor;
    return r;
}

// The caret `k` characters other than separators from the end of the text,
// left of a separator that stands there.
int caretFromEnd(const QString& text, int k)
{
    int at = int(text.size());
    while (at > 0 && k > 0) {
        --at;
        if (text.at(at) != u',')
            --k;
    }
    while (at > 0 && text.at(at - 1) == u',')
        --at;
    return at;
}

// The currency edit: the sign is the whole number's, the separators and the
// zero of no number are the field's own, and where the pasted number brings
// its point the field's decimals right of the caret give way to its own.
TPastedNumber pasteFormatted(const TNumberKind& k, const QString& text, int from, int length, QStringView cell)
{
    QString body = text;
    bool negative = text.startsWith(u'-');
    // In front of the field's sign the sign stays in the text, behind what is
    // pasted, where it is no number's sign.
    if (negative && (from > 0 || length > 0)) {
        body.remove(0, 1);
        if (from == 0) { // the sign is selected: the paste replaces it too
            negative = false;
            --length;
        } else {
            --from;
        }
    }
    QString left = body.left(from);
    QString right = body.mid(from + length);
    left.remove(u',');
    right.remove(u',');
    if (std::all_of(left.cbegin(), left.cend(), [](QChar c) { return c == u'0'; }))
        left.clear();

    if (right.startsWith(u'.') && cell.contains(u'.'))
        right.clear();
    QString number = joined(left, cell, right);
    const TLook look = lookAt(number);
    if (look.separator)
        return refused(TPasteRefusal::SeveralCells);
    if (look.misplacedSign)
        return refused(TPasteRefusal::MisplacedSign);
    if (!look.sign.isNull()) { // the number's own sign, in place of the field's
        negative = look.sign == u'-';
        number.remove(0, 1);
    }
    if (const std::optional<TPasteRefusal> why = refusedAtSight(k, look))
        return refused(*why);
    const QString signedNumber = negative ? u'-' + number : number;
    TNumberKind exact = k;
    exact.decimals = std::max(k.decimals, 64);
    const std::optional<QString> d = ParseNumber(exact, signedNumber);
    if (!d)
        return refused(whyNoNumber(k, signedNumber));
    const qsizetype dot = d->indexOf(u'.');
    if (dot >= 0 && d->size() - dot - 1 > k.decimals)
        return refused(TPasteRefusal::Decimals);

    TPastedNumber r;
    r.text = FormatNumber(k, *d);
    // What stood right of the pasted number stays right of the caret, and so
    // do the decimals the field fills in.
    const qsizetype point = number.indexOf(u'.');
    const int written = point < 0 ? -1 : int(number.size() - point - 1);
    const int filled = k.decimals == 0 ? 0 : written < 0 ? k.decimals + 1 : k.decimals - written;
    r.cursor = caretFromEnd(r.text, int(right.size()) + filled);
    return r;
}

} // namespace

TPasteTarget TPasteTarget::currency(int decimals, bool thousands, int mostCharacters)
{
    const int integerDigits = decimals > 0 ? mostCharacters - decimals - 1 : mostCharacters;
    return {AmountKind(decimals, thousands, std::max(integerDigits, 0)), true};
}

// U+0000 to U+001F and U+007F to U+009F (a tab, a line break), U+2028, U+2029.
bool SeparatesCells(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

TPastedNumber PasteNumber(const TPasteTarget& target, const QString& text, int from, int length, const QString& pasted)
{
    from = std::clamp(from, 0, int(text.size()));
    length = std::clamp(length, 0, int(text.size()) - from);
    const QStringView cell = cellValue(pasted);
    if (cell.isEmpty())
        return refused(TPasteRefusal::Empty);
    return target.formatted ? pasteFormatted(target.kind, text, from, length, cell)
                            : pasteTyped(target.kind, text, from, length, cell);
}
