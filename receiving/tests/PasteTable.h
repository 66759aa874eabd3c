// Texts pasted into the registration form's number fields, each into a field
// holding 1500 with one of four selections, and what each kind of field makes
// of it: the text it then shows, or why it refuses the paste whole. One table
// for the plain check (PasteNumber), for the form's fields offscreen and for
// the form under X11 with another program's clipboard.
#pragma once
#include "receiving/sheet/PastedNumber.h"

#include <QString>

#include <utility>

namespace pastetable {

// The kinds of number field: the currency edit of 기타공제액 and 총하차비; the
// whole numbers of 수량, 운임 and 하역비 (grid and panel); the grid's weight
// (two decimals) and the panel's (one decimal, rounded where it is taken).
enum class Kind { Amount, Count, Weight, PanelWeight };
inline const char* nameOf(Kind k)
{
    static const char* const names[] = {"amount", "count", "weight", "panel weight"};
    return names[int(k)];
}

// Over the whole 1500, over its "500", at its end, in front of it.
enum class Selection { Whole, Part, End, Front };
inline const char* nameOf(Selection s)
{
    static const char* const names[] = {"over the whole", "over \"500\"", "at the end", "in front"};
    return names[int(s)];
}

// What the field holds before the paste: the currency edit formats its number.
inline QString fieldText(Kind k) { return k == Kind::Amount ? QStringLiteral("1,500") : QStringLiteral("1500"); }

// The selection as (start, length); length 0: the caret at start.
inline std::pair<int, int> selectionOf(Kind k, Selection s)
{
    const int size = int(fieldText(k).size());
    switch (s) {
    case Selection::Whole:
        return {0, size};
    case Selection::Part:
        return {size - 3, 3};
    case Selection::End:
        return {size, 0};
    case Selection::Front:
        break;
    }
    return {0, 0};
}

inline TPasteTarget targetOf(Kind k)
{
    switch (k) {
    case Kind::Amount:
        return TPasteTarget::currency(0, true, 14); // 기타공제액, 총하차비
    case Kind::Count:
        return TPasteTarget::typed(CountKind);
    case Kind::Weight:
        return TPasteTarget::typed(WeightKind);
    case Kind::PanelWeight:
        break;
    }
    return TPasteTarget::typed(PanelWeightKind);
}

const char* const kTexts[] = {
    "123456789012345", " 300 ", "1e3", "0x10", "(300)",
    "\xE2\x88\x92" "300", // U+2212 MINUS SIGN, not the hyphen-minus
    "2.68", "3000000000", "12345678", "-", "-300", "+300", "3,000", "300\n", "--3", "3-",
};
inline QString textOf(int i) { return QString::fromUtf8(kTexts[i]); }

struct Outcome {
    const char* shown; // taken: what the field shows; nullptr: refused, the field as it was
    TPasteRefusal why;
};
constexpr Outcome T(const char* shown) { return {shown, TPasteRefusal::None}; }
constexpr Outcome R(TPasteRefusal why) { return {nullptr, why}; }

struct Row {
    int text; // index into kTexts
    Selection selection;
    Outcome amount, count, weight, panelWeight;
    const Outcome& of(Kind k) const
    {
        const Outcome* const all[] = {&amount, &count, &weight, &panelWeight};
        return *all[int(k)];
    }
};

using enum TPasteRefusal;
using enum Selection;
const Row kRows[] = {
    // text                     amount                       count                  weight                 panel weight
    {0, Whole,  R(TooLarge),                  R(TooLarge),           R(TooLarge),           R(TooLarge)},
    {0, Part,   R(TooLarge),                  R(TooLarge),           R(TooLarge),           R(TooLarge)},
    {0, End,    R(TooLarge),                  R(TooLarge),           R(TooLarge),           R(TooLarge)},
    {0, Front,  R(TooLarge),                  R(TooLarge),           R(TooLarge),           R(TooLarge)},
    // " 300 ": the blanks around a spreadsheet cell's value go
    {1, Whole,  T("300"),                     T("300"),              T("300"),              T("300")},
    {1, Part,   T("1,300"),                   T("1300"),             T("1300"),             T("1300")},
    {1, End,    T("1,500,300"),               T("1500300"),          T("1500300"),          T("1500300")},
    {1, Front,  T("3,001,500"),               T("3001500"),          T("3001500"),          T("3001500")},
    {2, Whole,  R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {2, Part,   R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {2, End,    R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {2, Front,  R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {3, Whole,  R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {3, Part,   R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {3, End,    R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {3, Front,  R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {4, Whole,  R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {4, Part,   R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {4, End,    R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {4, Front,  R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {5, Whole,  R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {5, Part,   R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {5, End,    R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    {5, Front,  R(NoNumber),                  R(NoNumber),           R(NoNumber),           R(NoNumber)},
    // "2.68": whole numbers take no point; a weight rounds where it is taken
    {6, Whole,  R(Point),                     R(Point),              T("2.68"),             T("2.68")},
    {6, Part,   R(Point),                     R(Point),              T("12.68"),            T("12.68")},
    {6, End,    R(Point),                     R(Point),              T("15002.68"),         T("15002.68")},
    {6, Front,  R(Point),                     R(Point),              T("2.681500"),         T("2.681500")},
    // "3000000000": above a count's maximum, beyond a weight's seven digits
    {7, Whole,  T("3,000,000,000"),           R(TooLarge),           R(TooLarge),           R(TooLarge)},
    {7, Part,   T("13,000,000,000"),          R(TooLarge),           R(TooLarge),           R(TooLarge)},
    {7, End,    T("15,003,000,000,000"),      R(TooLarge),           R(TooLarge),           R(TooLarge)},
    {7, Front,  T("30,000,000,001,500"),      R(TooLarge),           R(TooLarge),           R(TooLarge)},
    {8, Whole,  T("12,345,678"),              T("12345678"),         R(TooLarge),           R(TooLarge)},
    {8, Part,   T("112,345,678"),             T("112345678"),        R(TooLarge),           R(TooLarge)},
    {8, End,    T("150,012,345,678"),         R(TooLarge),           R(TooLarge),           R(TooLarge)},
    {8, Front,  T("123,456,781,500"),         R(TooLarge),           R(TooLarge),           R(TooLarge)},
    // "-": a lone sign is no number, nor a key turning the sign; in front of
    // the digits it is their sign
    {9, Whole,  R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {9, Part,   R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {9, End,    R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {9, Front,  T("-1,500"),                  R(Negative),           R(Negative),           R(Negative)},
    {10, Whole, T("-300"),                    R(Negative),           R(Negative),           R(Negative)},
    {10, Part,  R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {10, End,   R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {10, Front, T("-3,001,500"),              R(Negative),           R(Negative),           R(Negative)},
    {11, Whole, T("300"),                     T("300"),              T("300"),              T("300")},
    {11, Part,  R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {11, End,   R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {11, Front, T("3,001,500"),               T("3001500"),          T("3001500"),          T("3001500")},
    // "3,000": the separators of a pasted number are its own
    {12, Whole, T("3,000"),                   T("3,000"),            T("3,000"),            T("3,000")},
    {12, Part,  T("13,000"),                  T("13,000"),           T("13,000"),           T("13,000")},
    {12, End,   T("15,003,000"),              T("15003,000"),        R(TooLarge),           R(TooLarge)},
    {12, Front, T("30,001,500"),              T("3,0001500"),        R(TooLarge),           R(TooLarge)},
    // "300\n": a spreadsheet's cell with its line break
    {13, Whole, T("300"),                     T("300"),              T("300"),              T("300")},
    {13, Part,  T("1,300"),                   T("1300"),             T("1300"),             T("1300")},
    {13, End,   T("1,500,300"),               T("1500300"),          T("1500300"),          T("1500300")},
    {13, Front, T("3,001,500"),               T("3001500"),          T("3001500"),          T("3001500")},
    {14, Whole, R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {14, Part,  R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {14, End,   R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {14, Front, R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {15, Whole, R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {15, Part,  R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {15, End,   R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
    {15, Front, R(MisplacedSign),             R(MisplacedSign),      R(MisplacedSign),      R(MisplacedSign)},
};

} // namespace pastetable
