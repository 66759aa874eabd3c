#include "receiving/sheet/SingleLineSave.h"

TSaveOutcome SaveSingleLine(TSheetSave& saver, const THeaderValues& h, const std::vector<TRecBuff>& lines, int row)
{
    std::vector<TRecBuff> one{lines.at(size_t(row))};
    one.front().Edited = true; // written whether stored before or not
    // Only the line the panel took is updated; a new line gets its number in the save.
    saver.storedLinesMustExist = true;
    // The header is written on every commit, the line with it.
    TSaveOutcome o = saver.run(h, one, TResultVal{1, 1, QString()});
    for (auto& [r, n] : o.lineNumbers)
        r = row;
    for (int& r : o.writtenRows)
        r = row;
    return o;
}
