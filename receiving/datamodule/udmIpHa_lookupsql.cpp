#include "receiving/datamodule/udmIpHa_lookupsql.h"

#include "common/GpLib.h"
#include "common/ProducerName.h"
#include "db/Database.h"
#include "db/Query.h"

#include <QSqlRecord>

using vln::db::Query;

QString TLookupRows::value(int r, const QString& field) const
{
    const int c = int(fields.indexOf(field));
    if (r < 0 || r >= count() || c < 0)
        return {};
    return rows[size_t(r)].value(c);
}

namespace {

TLookupRows readAll(Query& q)
{
    q.exec();
    TLookupRows out;
    const QSqlRecord rec = q.sqlQuery().record();
    for (int i = 0; i < rec.count(); ++i)
        out.fields << rec.fieldName(i).toUpper();
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < rec.count(); ++i)
            row << q.text(i);
        out.rows.push_back(row);
    }
    q.finish();
    return out;
}

// The day's ranges as one key range, from the first range's start to the last
// one's end, narrowed to the ranges' sheet-number digits and three-character
// serials: the sheets of "(range 1) OR (range 2) OR ...", in a condition that an
// index serves with one range search (SQLite searches OR'ed ranges of a column
// by scanning the whole index).
QString rangesCondition(const QString& column, size_t rangeCount)
{
    QStringList digits;
    for (size_t i = 0; i < rangeCount; ++i)
        digits << QStringLiteral(":DIGIT%1").arg(i);
    return QStringLiteral("(%1 BETWEEN :LO AND :HI AND SUBSTR(%1, 9, 1) IN (%2) AND SUBSTR(%1, 10) BETWEEN '000' AND '999')")
        .arg(column, digits.join(QStringLiteral(", ")));
}

void bindRanges(Query& q, const std::vector<std::pair<QString, QString>>& ranges)
{
    q.bindText(QStringLiteral(":LO"), ranges.front().first);
    q.bindText(QStringLiteral(":HI"), ranges.back().second);
    for (size_t i = 0; i < ranges.size(); ++i)
        q.bindText(QStringLiteral(":DIGIT%1").arg(i), ranges[i].first.mid(8, 1));
}

} // namespace

std::vector<std::pair<QString, QString>> DaySheetRanges(const TdmIpHa& dm, const QString& date)
{
    std::vector<std::pair<QString, QString>> ranges;
    for (int thousand = 0;; ++thousand) {
        const QString first = dm.SheetNoFor(date, thousand == 0 ? 1 : thousand * 1000);
        if (first.isEmpty())
            break;
        const QString prefix = first.left(first.size() - 3);
        ranges.emplace_back(prefix + QStringLiteral("000"), prefix + QStringLiteral("999"));
    }
    return ranges;
}

QStringList TypedSheetNumbers(const TdmIpHa& dm, const QString& date, const QString& typed, QString* fieldText)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    if (t.size() == 4)
        return {date + t};
    if (t.size() == 12) {
        if (t.left(8) == date)
            return {t};
        const QString n = date + t.right(4);
        if (fieldText)
            *fieldText = n;
        return {n};
    }
    const QString serial = (QStringLiteral("000") + t).right(3);
    QStringList numbers;
    for (const auto& range : DaySheetRanges(dm, date))
        numbers << range.first.left(range.first.size() - 3) + serial;
    return numbers;
}

TLookupRows LookupShippers(TdmIpHa& dm, const QString& name, int shipperClass)
{
    QString sql = QStringLiteral(
        "SELECT a.SHIP_CD, a.SHIP_NM, a.TELL_NO1, a.TELL_NO2, CONCAT(a.ADDR1, a.ADDR11) AS ADDR, a.ACCOUNT_NO "
        "FROM SAASHIPT a WHERE a.SHIP_NM LIKE :SHIP_NM");
    if (shipperClass > 0)
        sql += QStringLiteral(" AND a.SHIP_CD >= :SHIP_CD1 AND a.SHIP_CD < :SHIP_CD2");
    sql += QStringLiteral(" AND a.DT_DEL IS NULL ORDER BY a.SHIP_NM");
    Query q(dm.Db(), sql);
    q.bindText(QStringLiteral(":SHIP_NM"), u'%' + name.trimmed() + u'%');
    if (shipperClass > 0) {
        q.bindText(QStringLiteral(":SHIP_CD1"), QString::number(shipperClass) + QStringLiteral("0000"));
        q.bindText(QStringLiteral(":SHIP_CD2"), QString::number(shipperClass + 1) + QStringLiteral("0000"));
    }
    return readAll(q);
}

TLookupRows LookupProducersOfShipper(TdmIpHa& dm, const QString& shipCd, const QString& typedName)
{
    Query q(dm.Db(), QStringLiteral(
        "SELECT a.PROD_CD, a.PROD_NM, a.CHULHAJA_ID, a.SHIP_CD, a.SHIP_NM, a.ID_NO, a.TEL1, a.TEL2 "
        "FROM SAASHITT a WHERE a.SHIP_CD = :SHIP_CD AND a.PROD_NM LIKE :PROD_NM AND a.DT_DEL IS NULL "
        "ORDER BY LENGTH(a.CHULHAJA_ID) DESC NULLS LAST, a.PROD_NM"));
    q.bindText(QStringLiteral(":SHIP_CD"), shipCd.trimmed());
    q.bindText(QStringLiteral(":PROD_NM"), u'%' + typedName + u'%');
    return readAll(q);
}

TLookupRows LookupItems(TdmIpHa& dm, const QString& name, const QString& workDate)
{
    const QString date = IsValidYYYYMMDD(workDate) ? workDate : dm.Db().serverDate();
    Query q(dm.Db(), QStringLiteral(
        "SELECT g.GOOD_S, g.GOOD_S_NM1, g.GOOD_S_NM2, g.GOOD_S_UN FROM SAAGOOST g, SAAEXCDT b "
        "WHERE ((g.GOOD_S_NM2 LIKE :GOOD_S_NM2) OR (g.GOOD_S_NM1 LIKE :GOOD_S_NM1)) "
        "AND g.DT_REG <= TO_DATE(:REG_DATE, 'YYYYMMDD') AND NVL(g.DT_DEL, :DEL_DATE1) >= :DEL_DATE2 "
        "AND g.GOOD_L = b.BOL_CD AND b.EX_CD = :EX_CD AND b.BOL_CD <> :BOL_CD"));
    const QString pattern = u'%' + name.trimmed() + u'%';
    q.bindText(QStringLiteral(":GOOD_S_NM2"), pattern).bindText(QStringLiteral(":GOOD_S_NM1"), pattern);
    q.bindText(QStringLiteral(":REG_DATE"), date);
    q.bindText(QStringLiteral(":DEL_DATE1"), date).bindText(QStringLiteral(":DEL_DATE2"), date);
    q.bindText(QStringLiteral(":EX_CD"), QStringLiteral("07")).bindText(QStringLiteral(":BOL_CD"), QStringLiteral("00"));
    return readAll(q);
}

TLookupRows LookupSheetsByNumber(TdmIpHa& dm, const QString& date, const QStringList& numbers)
{
    const auto ranges = DaySheetRanges(dm, date);
    QString selection;
    if (numbers.isEmpty()) {
        selection = rangesCondition(QStringLiteral("t.SHEET_NO"), ranges.size());
    } else {
        QStringList marks;
        for (int i = 0; i < numbers.size(); ++i)
            marks << QStringLiteral(":NO%1").arg(i);
        selection = QStringLiteral("t.SHEET_NO IN (") + marks.join(u',') + u')';
    }
    Query q(dm.Db(), QStringLiteral("SELECT t.SHEET_NO, t.IN_WARE_NO, p.SHIP_NM FROM SBBSHEET t, SAASHIPT p WHERE ")
                         + selection
                         + QStringLiteral(" AND t.SHIP_NO = p.SHIP_CD ORDER BY t.SHEET_NO, t.IN_WARE_NO"));
    if (numbers.isEmpty())
        bindRanges(q, ranges);
    for (int i = 0; i < numbers.size(); ++i)
        q.bindText(QStringLiteral(":NO%1").arg(i), numbers.at(i));
    return readAll(q);
}

TLookupRows LookupSheetsByProducer(TdmIpHa& dm, const QString& date, const QString& name)
{
    const auto ranges = DaySheetRanges(dm, date);
    const QString selection = rangesCondition(QStringLiteral("t.SHEET_NO"), ranges.size());
    const QString n = name.trimmed();
    const bool byName = !n.isEmpty();
    Query q(dm.Db(), byName ? QStringLiteral("SELECT DISTINCT t.SHEET_NO, MAX(t.PROD_NM) AS PROD_NM FROM SBBSHETT t WHERE ")
                                  + selection
                                  + QStringLiteral(" AND t.PROD_NM LIKE :PROD_NM GROUP BY t.SHEET_NO, t.ORDER_SEQ")
                            : QStringLiteral("SELECT DISTINCT t.SHEET_NO, t.PROD_NM FROM SBBSHETT t WHERE ")
                                  + selection + QStringLiteral(" ORDER BY t.SHEET_NO"));
    bindRanges(q, ranges);
    if (byName)
        q.bindText(QStringLiteral(":PROD_NM"), StoredProducerName(n) + u'%');
    return readAll(q);
}

TLookupRows LookupSheetsByShipper(TdmIpHa& dm, const QString& date, bool codeOrder)
{
    const auto ranges = DaySheetRanges(dm, date);
    Query q(dm.Db(), QStringLiteral("SELECT DISTINCT A.SHIP_NO, C.SHIP_NM, A.SHEET_NO FROM SBBSHEET A, SAASHIPT C WHERE ")
                         + rangesCondition(QStringLiteral("A.SHEET_NO"), ranges.size())
                         + QStringLiteral(" AND A.SHIP_NO = C.SHIP_CD ORDER BY ")
                         + (codeOrder ? QStringLiteral("A.SHIP_NO") : QStringLiteral("C.SHIP_NM"))
                         + QStringLiteral(", A.SHEET_NO"));
    bindRanges(q, ranges);
    return readAll(q);
}
