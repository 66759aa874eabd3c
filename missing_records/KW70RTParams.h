// What the missing-record library takes from the 140-byte block TCallParams
// (common/uTypes.h): the modal entry's year-month and market preset, and the
// label and caption of a window opened for an outside host.
#pragma once
#include "common/uTypes.h"

#include <QString>

// A field of the block as text (code page 949 decoded), up to its first zero
// byte or over its whole width.
QString BlockText(const TCallParams& block, TCallParams::Field field);

struct TModalPreset {
    QString YearMonth;     // the first 6 characters of WorkDate
    int PlaceIndex = 0;    // 0 "전체", 1 "과일", 2 "야채"
    bool PlaceEnabled = true;  // only "전체" leaves the market open
};
// PlaceCd counts only when CallerId, upper-cased, is "EIPHA".
TModalPreset ModalPreset(const TCallParams& block);

struct THostTitles {
    QString Label;    // ScreenTitle trimmed
    QString Caption;  // ScreenTitle without blanks, then "[" CallerId trimmed "]"
};
THostTitles HostTitles(const TCallParams& block);
