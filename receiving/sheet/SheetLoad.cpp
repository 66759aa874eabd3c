#include "receiving/sheet/SheetLoad.h"

#include "db/Query.h"

using vln::db::Query;

std::optional<TSheetHeaderRow> LoadSheetHeader(TdmIpHa& dm, const QString& sheetNo)
{
    Query q(dm.Db(), QStringLiteral(
        "SELECT h.SHIP_NO, h.SHEET_NO, h.IN_WARE_NO, h.TOT_UNLOAD_AMT, h.TOT_DSTR_AMT, h.ETC_DED, h.CAR_NO, "
        "h.TOT_IN_QTY, h.UPT_CNT, (SELECT COUNT(*) FROM SBBSALEFLAG t WHERE t.SHEET_NO = h.SHEET_NO "
        "AND t.NOTS <> '0') FROM SBBSHEET h WHERE h.SHEET_NO = :SHEET_NO"));
    q.bindText(QStringLiteral(":SHEET_NO"), sheetNo);
    q.exec();
    if (!q.next())
        return std::nullopt;
    TSheetHeaderRow h;
    h.shipNo = q.text(0).trimmed();
    h.sheetNo = q.text(1).trimmed();
    h.inWareNo = (QStringLiteral("0000") + q.text(2).trimmed()).right(4);
    h.totalUnloading = q.number(3);
    h.totalFreight = q.number(4);
    h.otherDeduction = q.number(5);
    h.carNo = q.text(6).trimmed();
    if (h.carNo.isEmpty())
        h.carNo = QStringLiteral("0000");
    h.totalQuantity = q.number(7);
    h.uptCnt = int(q.integer(8));
    h.auctionedLines = int(q.integer(9));
    return h;
}

std::optional<TSheetLinesHead> LoadSheetLines(TdmIpHa& dm, const QString& sheetNo, TSheetRows& rows)
{
    const QString sheet = sheetNo.trimmed();
    if (sheet.isEmpty())
        return std::nullopt;
    Query q(dm.Db(), QStringLiteral(
        "SELECT t.ORDER_SEQ, t.PROD_NM, t.GOOD_S, t.KYU_CHECK, t.WEIGHT, t.SPEC_CD, t.PACG_CD, t.SIZE_CD, "
        "t.QUAL_CD, t.PROD_PLACE, t.CART, t.UNLOAD_AMT, t.DSTR_AMT, t.TR_RATE, f.NOTS, t.CHULHAJA_ID, f.SECT, "
        "t.DS_SEND "
        "FROM SBBSHETT t JOIN SBBSHEET h ON h.SHEET_NO = t.SHEET_NO AND t.SEQ = COALESCE(h.UPT_CNT, 0) "
        "LEFT JOIN SBBSALEFLAG f ON f.SHEET_NO = t.SHEET_NO AND f.ORDER_SEQ = t.ORDER_SEQ "
        "WHERE t.SHEET_NO = :SHEET_NO ORDER BY t.ORDER_SEQ"));
    q.bindText(QStringLiteral(":SHEET_NO"), sheet);
    q.exec();
    std::optional<TSheetLinesHead> head;
    int i = 0;
    while (q.next()) {
        if (!head)
            head = TSheetLinesHead{q.text(16).trimmed(), q.text(17).trimmed(), q.text(1).trimmed(),
                                   q.text(15).trimmed()};
        const int r = i++; // row 0 is the empty row the cleared grid holds
        if (rows.count() < r + 1)
            rows.append();
        auto put = [&](int c, const QString& v) { rows.setText(r, c, v); };
        put(colOrderSeq, q.text(0).trimmed());
        put(colProdName, q.text(1).trimmed());
        const QString good = q.text(2).trimmed();
        put(colGoodS, good);
        const TItemRow* item = dm.RS_ITEM.byCode(good);
        put(colGoodName, item ? item->GoodSNm2 : QString());
        put(colAutoUnload, item ? item->GoodSUn : QStringLiteral("0"));
        const bool std = q.text(3).trimmed() == QLatin1String("1");
        put(colStdText, StdTextOf(std));
        put(colStdFlag, std ? QStringLiteral("1") : QStringLiteral("0"));
        // Numbers as their columns hold them; a stored value that is none
        // (a fee with decimals) stays as it is, for the verification to refuse.
        const QString weight = q.text(4).trimmed();
        const std::optional<TWeight> w = WeightOf(weight);
        put(colWeight, w ? w->text() : weight);
        const QString unitCd = q.text(5).trimmed(), pacg = q.text(6).trimmed(), size = q.text(7).trimmed(),
                      qual = q.text(8).trimmed();
        const TUnitRow* unit = dm.RS_DANWI.byCode(unitCd);
        const TPackageRow* pack = dm.RS_POJA.byCode(pacg);
        const TSizeRow* sz = dm.RS_SIZE.byCode(size);
        const TGradeRow* grade = dm.RS_DUNK.byCode(qual);
        put(colUnit, unit ? unit->SpecNm : QString());
        put(colPackage, pack ? pack->PacgNm : QString());
        put(colSize, sz ? sz->SizeNm : QString());
        put(colQuality, grade ? grade->QualNm : QString());
        put(colQty, QString::number(q.integer(10)));
        put(colUnload, RoundDecimalText(q.text(11), 4));
        put(colFreight, RoundDecimalText(q.text(12), 4));
        put(colUnitCd, unitCd);
        put(colPackCd, pacg);
        put(colSizeCd, size);
        put(colQualCd, qual);
        put(colProdPlace, q.text(9).trimmed());
        put(colFeeRate, q.text(13).trimmed());
        const QString nots = q.text(14).trimmed();
        put(colSaleFlag, nots.isEmpty() ? QStringLiteral("0") : nots);
        put(colDeclNo, q.text(15).trimmed());
        put(colSaved, QStringLiteral("1"));
        put(colSect, q.text(16).trimmed());
        rows.setEdited(r, false);
    }
    return head;
}

std::optional<TShipperRow> LoadShipperRow(TdmIpHa& dm, const QString& shipCd, const QString& date)
{
    Query q(dm.Db(), QStringLiteral(
        "SELECT t.SHIP_CD, t.SHIP_NM, t.TELL_NO1, t.DS_SHIP, t.BASE_RATE, t.RB_RATE, "
        "GET_MAPPING_PLACE_POINTOF(:DT, GET_DEF_CHULA_SANJI(t.ZIP_CODE2)) AS ZIP_CODE2 "
        "FROM SAASHIPT t WHERE t.SHIP_CD = :SHIP_CD"));
    q.bindText(QStringLiteral(":DT"), date).bindText(QStringLiteral(":SHIP_CD"), shipCd);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return TShipperRow{q.text(0).trimmed(), q.text(1).trimmed(), q.text(2).trimmed(), q.text(3).trimmed(),
                       q.text(6).trimmed(), q.number(4), q.number(5)};
}
