// A text pasted into a number field of the registration form (the currency
// edit of the header's amounts, the grid's and the item-input panel's number
// edits), as plain code: it is taken whole or refused whole, never in part.
// The text is one spreadsheet cell, trimmed of blanks and line breaks; it
// replaces the field's selection (or goes in at the caret), and the field then
// takes it only when its text is a number the field holds: within its digits
// and maximum, with a sign only where the field takes one and only in front of
// the digits, and with no more decimals than it holds. Anything else leaves
// the field as it was, and the reason is told to the clerk once.
#pragma once
#include "receiving/sheet/SheetNumbers.h"

#include <QString>

// How a number field holds its text.
struct TPasteTarget {
    TNumberKind kind;
    // The currency edit: its text is always its number as the kind shows it
    // (separators, a zero for no number, all its decimals), a sign is the
    // whole number's, and decimals beyond the kind's are no number it holds.
    // Otherwise the field holds its text as typed, read by the kind's rule
    // (surplus decimals rounded where the number is taken).
    bool formatted = false;

    // An edit that holds what is typed into it, read as a number of the kind.
    static TPasteTarget typed(const TNumberKind& k) { return {k, false}; }
    // The currency edit: n decimals, separators or not, and at most
    // `mostCharacters` digits and points (its CurrMaxLength).
    static TPasteTarget currency(int decimals, bool thousands, int mostCharacters);
};

// Why a paste is refused.
enum class TPasteRefusal {
    None,          // taken
    Empty,         // nothing but blanks and line breaks arrived: nothing to take, nothing to tell
    SeveralCells,  // a tab or a line break stands between values (a row or a column of cells)
    MisplacedSign, // a sign that is not the number's: behind or among digits, two signs, a lone sign
    Negative,      // a negative number where the field holds none
    Point,         // a point where the field holds whole numbers
    Decimals,      // more decimals than the field holds
    TooLarge,      // more digits than the field holds, or above its maximum
    NoNumber,      // anything else: letters, an exponent, brackets, another minus sign, misplaced separators
};

struct TPastedNumber {
    TPasteRefusal refusal = TPasteRefusal::None;
    QString text;    // taken: the field's whole text with the paste in it
    int cursor = 0;  // taken: the caret, right after what was pasted
    bool taken() const { return refusal == TPasteRefusal::None; }
};

// The field holds `text`, with `length` characters selected from `from` (the
// caret at `from` when length is 0); `pasted` arrives at it. The pasted text
// is one spreadsheet cell's value once the blanks and line breaks around it
// (a copied cell ends in CR LF, LF or CR) go; a tab, a line break or another
// control character still in it stands between values, and a number field
// never joins cells: "1,500\t2,000" is no 15002000.
TPastedNumber PasteNumber(const TPasteTarget& target, const QString& text, int from, int length, const QString& pasted);

// A character that stands between the cells of a spreadsheet's copy: a control
// character (a tab, a line break), the line or the paragraph separator.
bool SeparatesCells(char32_t c);
