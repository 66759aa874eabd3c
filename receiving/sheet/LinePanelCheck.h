// The checks of a line typed into the item-input panel (one-line mode) before
// it is committed and saved at once. Plain code: the form hands over the
// panel's values and shows the message with the caption "입력오류" in the
// field named.
#pragma once
#include "receiving/sheet/SheetNumbers.h"
#include "receiving/datamodule/udmIpHa.h"

#include <QString>
#include <optional>

// The field a failed check points at.
enum class TPanelField {
    None, MjKb, Chul, Chul_V, Item, Norm, PoJa, Dunk, Weit, DanWi, Size, Qnty, HaCa, UnIm,
};

// The panel's line as the clerk left it (texts as shown, codes as resolved,
// numbers as their column reads them: nullopt for a text that is no such number).
struct TPanelLine {
    QString mjKb, shipCd, shipNm;
    QString item, norm;
    std::optional<TWeight> weight = TWeight{};
    QString unit, unitCode, pack, packCode, size, sizeCode, qual, qualCode;
    std::optional<qint32> qty = 0, unload = 0, freight = 0;
    bool autoUnload = false;
    QString stdFlag;
    QString lineNo; // txtSerl as shown
    // The grid's first row: line number, unloading fee, freight (no rows: firstLineNo 0).
    int firstLineNo = 0;
    qint32 firstUnload = 0, firstFreight = 0;
};

struct TPanelCheck {
    TPanelField field = TPanelField::None; // None: the line may be committed
    QString message;
    bool ok() const { return field == TPanelField::None; }
};

TPanelCheck CheckPanelLine(const TPanelLine& l, const TDeniedInfos& denied);
