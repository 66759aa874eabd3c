#include "receiving/SingleLineSave.h"

TSaveOutcome SaveSingleLine(TSheetSave& saver, const THeaderValues& h, const TSheetRows& rows, int row)
{
    TSheetRows one = rows;
    for (int r = one.count() - 1; r >= 0; --r)
        if (r != row)
            one.remove(r);
    one.setEdited(0, true); // written whether stored before or not
    // The header is written on every commit, the line with it.
    TSaveOutcome o = saver.run(h, one, TResultVal{1, 1, QString()});
    for (auto& [r, n] : o.lineNumbers)
        r = row;
    for (int& r : o.writtenRows)
        r = row;
    return o;
}
