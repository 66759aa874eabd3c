/*
 * Keeps the receiving grid's column design and the helpers around its rows. The column table seeds
 * each new row's cells. Numeric cells are read leniently. Rows are given line defaults or copied
 * into per-line record buffers, and the header's values become the master part. Rounding works on
 * the decimal text itself rather than on a double.
 */
#include "receiving/SheetRecords.h"

#include <cmath>

// Each entry holds a name, a width, two flags and a default text. A column's position in the table
// is the index append uses, and an empty default leaves that cell null.
const std::array<TGridColumn, GridColumnCount> GridColumns{{
    {"순번", 44, true, true, ""},
    {"품목코드", 84, true, false, ""},
    {"품목명", 191, true, false, ""},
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

// Thousands separators are dropped before parsing. Text that is not a number, or that parses to
// infinity or NaN, reads as 0, so "1,250" gives 1250 and "abc" gives 0.
double NumberOfText(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Rounds half up on the magnitude, digit by digit, and gives "0" for unparsable text or for any
// exponent, inf or nan spelling. With decimals 2, "1,234.565" gives "1234.57". Trailing zeros are
// removed, so "2.50" gives "2.5".
QString RoundDecimalText(const QString& text, int decimals)
{
    QString t = text;
    t.remove(QLatin1Char(','));
    t = t.trimmed();
    bool ok = false;
    t.toDouble(&ok);
    if (!ok || t.contains(QLatin1Char('e'), Qt::CaseInsensitive) || t.contains(QLatin1String("inf"), Qt::CaseInsensitive)
        || t.contains(QLatin1String("nan"), Qt::CaseInsensitive))
        return QStringLiteral("0");
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? t : t.left(dot);
    QString frac = dot < 0 ? QString() : t.mid(dot + 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    // Only the first dropped digit decides: 5 or more rounds the kept digits up.
    const bool roundUp = frac.size() > decimals && frac.at(decimals) >= QLatin1Char('5');
    frac = frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    // Digits without the point, then add one unit of the last place.
    QString digits = intPart + frac;
    // The carry runs leftwards through the nines, and a carry out of every digit adds a leading 1.
    // For example, "9.99" at one decimal gives digits "100", which reads back as "10".
    if (roundUp) {
        int i = int(digits.size()) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
    }
    // The fraction is counted from the right, so a carry that lengthened the digits lands in the
    // integer part.
    intPart = digits.left(digits.size() - decimals);
    frac = digits.right(decimals);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = frac.isEmpty() ? intPart : intPart + QLatin1Char('.') + frac;
    // A result of zero loses its sign, so "-0.004" at two decimals gives "0".
    if (negative && out != QLatin1String("0"))
        out.prepend(QLatin1Char('-'));
    return out;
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
    // llround rounds halves away from zero, so a total of 12.5 is stored as 13.
    m.TotalQuantity = int(std::llround(h.totalQuantity));
    m.PayMethodIndex = h.payIndex;
    m.Sector = h.sector;
    m.DeclarationNo = h.declNo;
    m.CarNo = h.carNo;
    return m;
}

std::vector<TRecBuff> TakeRowSnapshot(const TSheetRows& rows)
{
    // The vector is sized first, so buffer r belongs to row r. Code and text cells are trimmed,
    // while quantity and money cells go through number().
    std::vector<TRecBuff> out(size_t(rows.count()));
    for (int r = 0; r < rows.count(); ++r) {
        TRecBuff& b = out[size_t(r)];
        b.LineNo = rows.trimmed(r, colOrderSeq);
        b.ItemCode = rows.trimmed(r, colGoodS);
        b.StdText = rows.trimmed(r, colStdText);
        b.WeightText = rows.trimmed(r, colWeight);
        b.Quantity = rows.number(r, colQty);
        b.UnloadingFee = rows.number(r, colUnload);
        b.Freight = rows.number(r, colFreight);
        b.UnitCode = rows.trimmed(r, colUnitCd);
        b.PackageCode = rows.trimmed(r, colPackCd);
        b.SizeCode = rows.trimmed(r, colSizeCd);
        b.QualityCode = rows.trimmed(r, colQualCd);
        b.ProdPlaceCode = rows.trimmed(r, colProdPlace);
    }
    return out;
}
