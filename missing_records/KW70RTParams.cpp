/*
 * Turns fields of the call block into the modal entry's preset and into the label and caption of a
 * host window. Every field is read as decoded text through BlockText.
 */
#include "missing_records/KW70RTParams.h"

#include "common/GpLib.h"
#include "platform/Cp949.h"

QString BlockText(const TCallParams& block, TCallParams::Field field)
{
    return vln::fromCp949(block.get(field));
}

TModalPreset ModalPreset(const TCallParams& block)
{
    TModalPreset p;
    p.YearMonth = BlockText(block, TCallParams::WorkDate).left(6);
    int n = 0;
    // PlaceCd is read only for this caller, in any case. Any other caller, or a non-number, leaves
    // 0.
    if (BlockText(block, TCallParams::CallerId).toUpper() == QLatin1String("EIPHA")) {
        bool ok = false;
        n = BlockText(block, TCallParams::PlaceCd).toInt(&ok);
        if (!ok)
            n = 0;
    }
    // Only 1 or 2 are kept, so "3" gives 0, which leaves the market choice enabled.
    p.PlaceIndex = (n == 1 || n == 2) ? n : 0;
    p.PlaceEnabled = p.PlaceIndex == 0;
    return p;
}

THostTitles HostTitles(const TCallParams& block)
{
    const QString title = BlockText(block, TCallParams::ScreenTitle).trimmed();
    // For example, a title " A B " with CallerId " X " gives the label "A B" and the caption
    // "AB[X]".
    return {title, QStringLiteral("%1[%2]").arg(RemoveBlanks(title), BlockText(block, TCallParams::CallerId).trimmed())};
}
