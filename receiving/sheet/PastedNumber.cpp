#include "receiving/sheet/PastedNumber.h"

#include <algorithm>
#include <limits>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isSign(QChar c) { return c == u'-' || c == u'+'; }

// A blank or a line break around a cell's value; a tab is neither: it stands
// between two cells.
bool aroundValue(QChar c) { return c.isSpace() && c != u'\t'; }

// A digit or a point stands at `at`: a sign in front of it is a number's.
bool numberAt(const QString& t, qsizetype at) { return at < t.size() && (isDigit(t.at(at)) || t.at(at) == u'.'); }

// A sign stands, if anywhere, only in front of the number: first, and
// followed by a digit or a point.
bool signOnlyInFront(const QString& t)
{
    for (qsizetype i = 0; i < t.size(); ++i)
        if (isSign(t.at(i)) && !(i == 0 && numberAt(t, 1)))
            return false;
    return true;
}

// Why a text without a misplaced sign is no number of the kind: its
// characters, its separators and points, or its size.
TPasteRefusal whyNoNumber(const TNumberKind& k, const QString& text)
{
    QStringView t = text;
    if (t.startsWith(u'-') || t.startsWith(u'+'))
        t = t.mid(1);
    if (!std::all_of(t.begin(), t.end(), [](QChar c) { return isDigit(c) || c == u',' || c == u'.'; }))
        return TPasteRefusal::NoNumber;
    const qsizetype points = t.count(u'.');
    if (points > 1)
        return TPasteRefusal::NoNumber;
    if (points == 1 && k.decimals == 0)
        return TPasteRefusal::Point;
    TNumberKind unbounded = k;
    unbounded.integerDigits = std::numeric_limits<int>::max();
    unbounded.maxInteger = -1;
    unbounded.sign = true;
    return ParseNumber(unbounded, t) ? TPasteRefusal::TooLarge : TPasteRefusal::NoNumber;
}

TPastedNumber refused(TPasteRefusal why)
{
    TPastedNumber r;
    r.refusal = why;
    return r;
}

// An edit that holds its text as typed: the cell goes in as typed characters
// would, and the text is then read by the kind's rule.
TPastedNumber pasteTyped(const TNumberKind& k, const QString& text, int from, int length, const QString& cell)
{
    QString result = text.left(from) + cell + text.mid(from + length);
    int cursor = from + int(cell.size());
    if (!signOnlyInFront(result))
        return refused(TPasteRefusal::MisplacedSign);
    if (result.startsWith(u'+')) { // says no more than that the number is positive
        result.remove(0, 1);
        --cursor;
    }
    if (result.startsWith(u'-') && !k.sign)
        return refused(TPasteRefusal::Negative);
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
TPastedNumber pasteFormatted(const TNumberKind& k, const QString& text, int from, int length, const QString& cell)
{
    QString body = text;
    bool negative = text.startsWith(u'-');
    if (negative) {
        if (from == 0 && length == 0) // in front of the field's sign
            return refused(TPasteRefusal::MisplacedSign);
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

    if (cell.contains(u'.') && right.startsWith(u'.'))
        right.clear();
    QString number = left + cell + right;
    if (!signOnlyInFront(number))
        return refused(TPasteRefusal::MisplacedSign);
    if (isSign(number.at(0))) { // the number's own sign, in place of the field's
        negative = number.at(0) == u'-';
        number.remove(0, 1);
    }
    const QString signedNumber = negative ? u'-' + number : number;

    TNumberKind exact = k;
    exact.decimals = std::max(k.decimals, 64);
    const std::optional<QString> d = ParseNumber(exact, signedNumber);
    if (!d || (k.decimals == 0 && number.contains(u'.')))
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

std::optional<QString> SingleCellText(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && aroundValue(text.at(from)))
        ++from;
    while (to > from && aroundValue(text.at(to - 1)))
        --to;
    const QString cell = text.mid(from, to - from);
    // Every such character lies in the first plane.
    if (std::any_of(cell.cbegin(), cell.cend(), [](QChar c) { return SeparatesCells(c.unicode()); }))
        return std::nullopt;
    return cell;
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
    const std::optional<QString> cell = SingleCellText(pasted);
    if (!cell)
        return refused(TPasteRefusal::SeveralCells);
    if (cell->isEmpty())
        return refused(TPasteRefusal::Empty);
    return target.formatted ? pasteFormatted(target.kind, text, from, length, *cell)
                            : pasteTyped(target.kind, text, from, length, *cell);
}
