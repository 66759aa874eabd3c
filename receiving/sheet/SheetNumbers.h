// The numbers of the registration form, one rule per kind of value: how a typed
// text is read, rounded and shown. The grid's cells and editors, the item-input
// panel, the currency edit, the verification and the save all go through these
// routines, so the screen, the header totals and the stored rows hold the same
// number. A number is read from its decimal text and rounded half-up on those
// digits (never through binary floating point), once, where it is entered.
#pragma once
#include <QString>
#include <QStringView>

#include <optional>

struct TNumberKind {
    int decimals = 0;            // decimals kept: a value typed with more is rounded half-up
    bool fixedDecimals = false;  // shown with exactly `decimals` decimals ("0.00"), else with at most
    bool sign = false;           // a leading '-' may be typed
    bool thousands = true;       // shown with ',' between the thousands
    int integerDigits = 10;      // most digits before the point
    qint64 maxInteger = -1;      // largest value of the integer part, -1: only the digit count limits
};

// Quantity, unloading fee and freight of a line: whole numbers from 0 to the
// 32-bit limit, shown "#,##0".
extern const TNumberKind CountKind;
// Weight per package in the grid: at most two decimals, shown "#,##0.##".
extern const TNumberKind WeightKind;
// Weight typed into the item-input panel: one decimal, shown "#,##0.#".
extern const TNumberKind PanelWeightKind;
// An amount of the currency edit: its decimals, separators and digit limit.
TNumberKind AmountKind(int decimals, bool thousands, int integerDigits);

// The exact decimal text of what was typed, rounded half-up to the kind's
// decimals: "0", "-12.5", "1234.05" (no leading zeros, no trailing zeros after
// the point). Blanks around it and ',' between the integer digits are allowed;
// nullopt for anything that is no number of the kind: letters, an exponent, a
// sign the kind does not take, a point in a whole number, a second point, too
// many digits or a value above the kind's limit. An empty text is no number.
std::optional<QString> ParseNumber(const TNumberKind& k, QStringView text);
// Whether a text being typed is a number of the kind or can still become one
// ("", "-", "12." while typing): what an editor of the kind lets the clerk type.
bool CanBecomeNumber(const TNumberKind& k, QStringView text);
// A decimal text (as ParseNumber gives it) as the kind shows it: rounded to its
// decimals, with separators and, when fixed, all its decimals.
QString FormatNumber(const TNumberKind& k, const QString& decimal);
// The same without separators, for editing: "1234.5".
QString EditNumber(const TNumberKind& k, const QString& decimal);

// The decimal text of any number text, rounded half-up to the given decimals on
// its digits: "12.35", 1 -> "12.4"; "-0.05", 1 -> "-0.1". Separators are
// dropped; a text that is no number gives "0".
QString RoundDecimalText(const QString& text, int decimals);
// The shortest decimal text that reads back as v ("2.675", "1e-07" never).
QString DecimalTextOf(double v);
double DecimalValue(const QString& decimal);

// A weight in hundredths: exactly the number the grid shows and the save stores.
struct TWeight {
    qint64 hundredths = 0;
    double value() const { return double(hundredths) / 100.0; }
    QString text() const; // the decimal text: "2.68", "10"
    bool operator==(const TWeight& o) const { return hundredths == o.hundredths; }
};

// A cell's text read as its column's number; nullopt when it is none.
std::optional<qint32> CountOf(QStringView text);
std::optional<TWeight> WeightOf(QStringView text);
