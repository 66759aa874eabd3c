/*
 * Holds the entry grid's column table and moves sheet lines between grid cells and records. append
 * fills a new row from the design defaults and InitGridLine sets what a line takes from the
 * header. LineOf reads a row into a TRecBuff, with numbers going through SheetNumbers so an
 * invalid one reads 0, and PutLine writes a record back. MstPartOf converts the form header into
 * stored currency units.
 */
#include "receiving/sheet/SheetRecords.h"

#include <cmath>
#include <utility>

// Entries are indexed by TGridCol number, so their order must match that enum. The fields are
// header, width, visible, read-only, default and an optional data width (16 when absent).
const std::array<TGridColumn, GridColumnCount> GridColumns{{
    {"순번", 44, true, true, ""},
    {"품목코드", 84, true, false, "", 6},
    {"품목명", 191, true, false, "", 30},
    {"중량", 74, true, false, "0"},
    {"단위", 72, true, false, ""},
    {"포장", 74, true, false, ""},
    {"크기", 72, true, false, ""},
    {"품질", 74, true, false, ""},
    {"수량", 72, true, false, "0"},
    {"하역비", 73, true, false, "0"},
    {"운임", 74, true, false, "0"},
    {"규격", 106, true, false, ""},
    {"단위코드", 64, false, true, ""},
    {"포장코드", 64, false, true, ""},
    {"크기코드", 64, false, true, ""},
    {"품질코드", 64, false, true, ""},
    {"지역코드", 64, false, true, ""},
    {"수수료", 64, false, true, ""},
    {"판매여부", 94, false, true, "0"},
    {"생산자", 100, false, true, ""},
    {"출하자번호", 99, false, true, ""},
    {"저장여부", 64, false, false, "9"},
    {"법인부담", 64, false, false, "0"},
    {"표준규격", 64, false, false, "0"},
    {"섹터", 64, false, false, ""},
}};

QString StdTextOf(bool standard)
{
    return QString::fromUtf8(standard ? "규격" : "비규격");
}

bool TypedAsStandard(const QString& typed)
{
    const QString t = typed.trimmed();
    // An empty text counts as standard.
    return t.isEmpty() || t == QLatin1String("1") || t == StdTextOf(true);
}

double NumberOfText(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    // Unlike ParseNumber, this drops every comma wherever it stands, so "1,2.5" gives 12.5.
    // Non-numbers, infinities and NaN give 0.
    return ok && std::isfinite(v) ? v : 0.0;
}

bool TSheetRows::numberValid(int r, int c) const
{
    const QString t = text(r, c);
    // A blank cell counts as valid. The weight column is checked with WeightOf and every other
    // column as a count.
    if (t.trimmed().isEmpty())
        return true;
    return c == colWeight ? WeightOf(t).has_value() : CountOf(t).has_value();
}

qint64 TSheetRows::sum(int c) const
{
    // Each cell is at most the qint32 maximum, and the total is accumulated in qint64 so it does
    // not wrap.
    qint64 total = 0;
    for (int r = 0; r < count(); ++r)
        total += count(r, c);
    return total;
}

int TSheetRows::append()
{
    TGridRow row;
    // A column without a design default starts null.
    for (int c = 0; c < GridColumnCount; ++c)
        if (*GridColumns[size_t(c)].defaultValue)
            row.cells[size_t(c)] = QString::fromUtf8(GridColumns[size_t(c)].defaultValue);
    m_rows.push_back(row);
    return count() - 1;
}

void InitGridLine(TSheetRows& rows, int r, const TLineDefaults& d)
{
    // Line number "0" marks the line as not yet numbered, and saved "0" replaces the design
    // default "9".
    rows.setText(r, colOrderSeq, QStringLiteral("0"));
    rows.setText(r, colProdPlace, d.prodPlace);
    rows.setText(r, colFeeRate, d.feeRate);
    rows.setText(r, colSaleFlag, QStringLiteral("0"));
    rows.setText(r, colProdName, d.producer);
    rows.setText(r, colDeclNo, d.declNo);
    rows.setText(r, colSaved, QStringLiteral("0"));
    rows.setText(r, colSect, d.sector);
}

TMstPart MstPartOf(const THeaderValues& h)
{
    TMstPart m;
    m.ShipCode = h.shipCode;
    m.ProducerName = h.producerName;
    m.TotalUnloading = CurrencyUnits(h.totalUnloading);
    m.TotalFreight = CurrencyUnits(h.totalFreight);
    m.OtherDeduction = CurrencyUnits(h.otherDeduction);
    // The quantity rounds to the nearest whole number. Amounts become 1/10000 units, so 12.34567
    // gives 123457.
    m.TotalQuantity = int(std::llround(h.totalQuantity));
    m.PayMethodIndex = h.payIndex;
    m.Sector = h.sector;
    m.DeclarationNo = h.declNo;
    m.CarNo = h.carNo;
    return m;
}

TRecBuff LineOf(const TSheetRows& rows, int r)
{
    TRecBuff b;
    auto t = [&](int c) { return rows.trimmed(r, c); };
    // toInt gives 0 for a text that is not a number, which reads as an unnumbered line.
    b.LineNo = t(colOrderSeq).toInt();
    b.ProducerName = t(colProdName);
    b.ItemCode = t(colGoodS);
    b.ItemName = t(colGoodName);
    b.StdText = t(colStdText);
    b.Weight = rows.weight(r);
    b.UnitName = t(colUnit);
    b.PackageName = t(colPackage);
    b.SizeName = t(colSize);
    b.QualityName = t(colQuality);
    b.Quantity = rows.count(r, colQty);
    b.UnloadingFee = rows.count(r, colUnload);
    b.Freight = rows.count(r, colFreight);
    b.UnitCode = t(colUnitCd);
    b.PackageCode = t(colPackCd);
    b.SizeCode = t(colSizeCd);
    b.QualityCode = t(colQualCd);
    b.ProdPlaceCode = t(colProdPlace);
    b.FeeRate = t(colFeeRate);
    b.DeclarationNo = t(colDeclNo);
    b.SaleFlag = t(colSaleFlag);
    b.SavedFlag = t(colSaved).toInt();
    // Only the exact text "1" turns either flag on.
    b.AutoUnloading = t(colAutoUnload) == QLatin1String("1");
    b.Standard = t(colStdFlag) == QLatin1String("1");
    b.Sector = t(colSect);
    b.Edited = rows.edited(r);
    return b;
}

std::vector<TRecBuff> LinesOf(const TSheetRows& rows)
{
    std::vector<TRecBuff> out;
    out.reserve(size_t(rows.count()));
    for (int r = 0; r < rows.count(); ++r)
        out.push_back(LineOf(rows, r));
    return out;
}

void PutLine(TSheetRows& rows, int r, const TRecBuff& l)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // All 25 columns are written as text, so no cell of the row stays null. Numbers carry no
    // separators: quantity 1234 becomes "1234".
    const std::pair<int, QString> cells[] = {
        {colOrderSeq, QString::number(l.LineNo)}, {colGoodS, l.ItemCode}, {colGoodName, l.ItemName},
        {colWeight, l.Weight.text()}, {colUnit, l.UnitName}, {colPackage, l.PackageName}, {colSize, l.SizeName},
        {colQuality, l.QualityName}, {colQty, QString::number(l.Quantity)},
        {colUnload, QString::number(l.UnloadingFee)}, {colFreight, QString::number(l.Freight)},
        {colStdText, l.StdText}, {colUnitCd, l.UnitCode}, {colPackCd, l.PackageCode}, {colSizeCd, l.SizeCode},
        {colQualCd, l.QualityCode}, {colProdPlace, l.ProdPlaceCode}, {colFeeRate, l.FeeRate},
        {colSaleFlag, l.SaleFlag}, {colProdName, l.ProducerName}, {colDeclNo, l.DeclarationNo},
        {colSaved, QString::number(l.SavedFlag)}, {colAutoUnload, flag(l.AutoUnloading)},
        {colStdFlag, flag(l.Standard)}, {colSect, l.Sector}};
    for (const auto& [c, v] : cells)
        rows.setText(r, c, v);
    rows.setEdited(r, l.Edited);
}
