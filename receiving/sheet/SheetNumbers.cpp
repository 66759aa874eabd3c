/*
 * Reads, rounds and shows form numbers purely as decimal text. split takes a typed text apart into
 * a sign, integer digits and fraction digits. rounded rounds half-up by carrying through the digit
 * string. withinLimits checks a kind's digit count and integer ceiling, and shown formats the
 * result. The public routines combine these per TNumberKind, and CountOf and WeightOf turn the
 * parsed text into a 32-bit count or a weight in hundredths.
 */
#include "receiving/sheet/SheetNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

// No decimals, no sign and ten integer digits, capped at the qint32 maximum, so "2147483648" has
// few enough digits but fails the ceiling.
const TNumberKind CountKind{0, false, false, true, 10, std::numeric_limits<qint32>::max()};
// Weights take no sign and are limited only by their seven integer digits.
const TNumberKind WeightKind{2, false, false, true, 7, -1};
const TNumberKind PanelWeightKind{1, false, false, true, 7, -1};

TNumberKind AmountKind(int decimals, bool thousands, int integerDigits)
{
    // Amounts are the only kinds here that take a sign and show fixed decimals.
    return TNumberKind{decimals, true, true, thousands, integerDigits, -1};
}

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A number text taken apart: sign, integer digits (separators dropped, leading
// zeros kept) and decimal digits.
struct Parts {
    bool negative = false;
    QString integer, fraction;
    bool point = false;
};

// nullopt when the text is no plain decimal text. With `partial` a text that
// may still become one is taken too: "", "-", "12.", "1,".
std::optional<Parts> split(QStringView text, bool sign, bool point, bool partial)
{
    Parts p;
    QStringView t = text.trimmed();
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        if (!sign)
            return std::nullopt;
        p.negative = t.front() == u'-';
        t = t.mid(1);
    }
    bool lastComma = false;
    for (const QChar c : t) {
        if (isDigit(c)) {
            (p.point ? p.fraction : p.integer) += c;
            lastComma = false;
        } else if (c == u',' && !p.point && !p.integer.isEmpty() && !lastComma) {
            lastComma = true;
        } else if (c == u'.' && point && !p.point && !lastComma) {
            p.point = true;
        } else {
            return std::nullopt;
        }
    }
    // Only partial mode lets a text end in a comma or hold no digit, so "." passes partial and
    // fails otherwise.
    if (!partial && (lastComma || (p.integer.isEmpty() && p.fraction.isEmpty())))
        return std::nullopt;
    return p;
}

// The parts rounded half-up to `decimals` on their digits, as a decimal text.
QString rounded(const Parts& p, int decimals)
{
    QString integer = p.integer.isEmpty() ? QStringLiteral("0") : p.integer;
    QString fraction = p.fraction;
    // Example: "12.35" with 1 decimal rounds up, since the digit after the kept one is '5'. The
    // fraction becomes "3", the digits "123" become "124", and the result is "12.4".
    const bool up = fraction.size() > decimals && fraction.at(decimals) >= u'5';
    fraction = fraction.left(decimals).leftJustified(decimals, u'0');
    QString digits = integer + fraction;
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // A carry through all nines adds a leading digit: "9.96" with 1 decimal turns the digits
        // "99" into "00", then into "100", which gives "10".
        if (i < 0)
            digits.prepend(u'1');
    }
    integer = digits.left(digits.size() - decimals);
    fraction = digits.right(decimals);
    while (integer.size() > 1 && integer.startsWith(u'0'))
        integer.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    QString out = fraction.isEmpty() ? integer : integer + u'.' + fraction;
    // A value that rounds to zero drops its sign: "-0.04" with 1 decimal gives "0", not "-0".
    if (p.negative && out != u"0")
        out.prepend(u'-');
    return out;
}

bool withinLimits(const TNumberKind& k, const QString& decimal)
{
    QStringView integer = decimal;
    if (integer.startsWith(u'-'))
        integer = integer.mid(1);
    const qsizetype dot = integer.indexOf(u'.');
    if (dot >= 0)
        integer = integer.left(dot);
    // The check runs on the rounded text, so rounding up can push a value past the digit limit.
    if (integer.size() > k.integerDigits)
        return false;
    if (k.maxInteger >= 0) {
        bool ok = false;
        const qint64 v = integer.toLongLong(&ok);
        if (!ok || v > k.maxInteger)
            return false;
    }
    return true;
}

QString group(QString integer)
{
    const qsizetype start = integer.startsWith(u'-') ? 1 : 0;
    // Inserts commas from the right, stopping before any sign: "-1234567" becomes "-1,234,567".
    for (qsizetype i = integer.size() - 3; i > start; i -= 3)
        integer.insert(i, u',');
    return integer;
}

QString shown(const TNumberKind& k, const QString& decimal, bool thousands)
{
    const std::optional<Parts> p = split(decimal, true, true, false);
    // A text that split refuses is shown unchanged.
    if (!p)
        return decimal;
    const QString r = rounded(*p, k.decimals);
    const qsizetype dot = r.indexOf(u'.');
    QString integer = dot < 0 ? r : r.left(dot);
    QString fraction = dot < 0 ? QString() : r.mid(dot + 1);
    // Fixed kinds pad their decimals: "12.5" with 2 decimals shows as "12.50".
    if (k.fixedDecimals)
        fraction = fraction.leftJustified(k.decimals, u'0');
    if (thousands)
        integer = group(integer);
    return fraction.isEmpty() ? integer : integer + u'.' + fraction;
}

} // namespace

std::optional<QString> ParseNumber(const TNumberKind& k, QStringView text)
{
    const std::optional<Parts> p = split(text, k.sign, k.decimals > 0, false);
    if (!p)
        return std::nullopt;
    QString r = rounded(*p, k.decimals);
    if (!withinLimits(k, r))
        return std::nullopt;
    return r;
}

bool CanBecomeNumber(const TNumberKind& k, QStringView text)
{
    const std::optional<Parts> p = split(text, k.sign, k.decimals > 0, true);
    if (!p)
        return false;
    if (p->integer.isEmpty() && p->fraction.isEmpty())
        return true; // nothing yet, a sign or a point
    Parts whole = *p;
    if (whole.integer.isEmpty())
        whole.integer = QStringLiteral("0");
    return withinLimits(k, rounded(whole, k.decimals));
}

QString FormatNumber(const TNumberKind& k, const QString& decimal)
{
    return shown(k, decimal, k.thousands);
}

QString EditNumber(const TNumberKind& k, const QString& decimal)
{
    return shown(k, decimal, false);
}

QString RoundDecimalText(const QString& text, int decimals)
{
    const std::optional<Parts> p = split(text, true, true, false);
    return p ? rounded(*p, decimals) : QStringLiteral("0");
}

QString DecimalTextOf(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    char buf[400];
    // Without a precision, fixed to_chars writes the shortest text that reads back as v. Rounding
    // to its own length cannot cut any digit and only normalises trailing zeros.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc())
        return QStringLiteral("0");
    const QString s = QString::fromLatin1(buf, int(r.ptr - buf));
    return RoundDecimalText(s, int(s.size()));
}

double DecimalValue(const QString& decimal)
{
    return decimal.toDouble();
}

QString TWeight::text() const
{
    // Works on the absolute value and adds the sign once. For 250 hundredths, f is 50, the text
    // "50" loses its trailing zero, and the result is "2.5".
    const qint64 a = hundredths < 0 ? -hundredths : hundredths;
    QString s = QString::number(a / 100);
    const qint64 f = a % 100;
    if (f != 0) {
        QString frac = QStringLiteral("%1").arg(f, 2, 10, QLatin1Char('0'));
        if (frac.endsWith(u'0'))
            frac.chop(1);
        s += u'.' + frac;
    }
    return hundredths < 0 ? u'-' + s : s;
}

std::optional<qint32> CountOf(QStringView text)
{
    const std::optional<QString> d = ParseNumber(CountKind, text);
    if (!d)
        return std::nullopt;
    // ParseNumber has already capped the value at the qint32 maximum, so this cast cannot wrap.
    return qint32(d->toLongLong());
}

std::optional<TWeight> WeightOf(QStringView text)
{
    const std::optional<QString> d = ParseNumber(WeightKind, text);
    if (!d)
        return std::nullopt;
    const qsizetype dot = d->indexOf(u'.');
    const qint64 whole = (dot < 0 ? *d : d->left(dot)).toLongLong();
    // The fraction is padded to hundredths: "2.5" gives 2*100 + 50 = 250.
    const qint64 frac = dot < 0 ? 0 : d->mid(dot + 1).leftJustified(2, u'0').toLongLong();
    return TWeight{whole * 100 + frac};
}
