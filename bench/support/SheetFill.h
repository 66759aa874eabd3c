// A verified sheet as the registration form's grid holds it, for the
// benchmarks that save sheets: every line the same apple box, quantities 1, 2,
// 3, ...
#pragma once

#include "platform/Utf8.h"
#include "receiving/sheet/SheetRecords.h"
#include "receiving/sheet/SheetVerify.h"

#include <QString>

#include <utility>

namespace vln::bench {

struct SheetOwner {
    QString shipCode, producerName, declNo;
};

inline void fillSheet(TSheetRows& rows, THeaderValues& h, const QString& date, int lines, const SheetOwner& owner)
{
    rows.clear();
    const TLineDefaults d{QStringLiteral("742800"), QStringLiteral("5"), owner.producerName, owner.declNo,
                          QStringLiteral("01")};
    for (int i = 0; i < lines; ++i) {
        const int r = rows.append();
        InitGridLine(rows, r, d);
        const std::pair<int, QString> cells[] = {
            {colGoodS, QStringLiteral("110101")}, {colGoodName, u("사과(부사)")}, {colWeight, QStringLiteral("10")},
            {colUnit, QStringLiteral("kg")}, {colUnitCd, QStringLiteral("2")}, {colPackage, u("상자")},
            {colPackCd, QStringLiteral("01")}, {colSize, u("대")}, {colSizeCd, QStringLiteral("02")},
            {colQuality, u("특")}, {colQualCd, QStringLiteral("01")}, {colQty, QString::number(i + 1)}};
        for (const auto& [c, v] : cells)
            rows.setText(r, c, v);
    }
    VerifySheet(rows, TVerifyContext{d, nullptr});
    h = THeaderValues{};
    h.date = date;
    h.shipCode = owner.shipCode;
    h.producerName = owner.producerName;
    h.declNo = owner.declNo;
    h.carNo = QStringLiteral("0000");
    h.payIndex = 4;
    h.payCode = QStringLiteral("5");
    h.sector = QStringLiteral("01");
    h.feeRate = 5;
    for (int r = 0; r < rows.count(); ++r)
        h.totalQuantity += rows.count(r, colQty);
}

} // namespace vln::bench
