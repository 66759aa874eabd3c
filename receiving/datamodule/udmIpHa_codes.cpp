// Base-code caches and the small reads of the data module that serve the
// registration form: server date, an item's fee rate, a shipper's producers.
#include "receiving/datamodule/udmIpHa_p.h"

#include "db/Query.h"

#include <QDate>
#include <QSqlRecord>

using vln::db::Query;

namespace {

// Loads one cache: every row of the statement through rowOf. An empty result
// shows the cache's box and leaves the cache as it was.
template <class Cache, class RowOf>
bool loadCache(Cache& cache, Query& q, const char* emptyMessage, RowOf rowOf)
{
    q.exec();
    std::vector<typename std::decay_t<decltype(cache.rows())>::value_type> rows;
    while (q.next())
        rows.push_back(rowOf(q));
    q.finish();
    if (rows.empty()) {
        udm::showAppError(QString::fromUtf8(emptyMessage));
        return false;
    }
    cache.assign(std::move(rows));
    return true;
}

QString trimmedText(const Query& q, int column)
{
    return q.text(column).trimmed();
}

// All columns of the current row, by lower-case column name.
QVariantMap allColumns(Query& q)
{
    QVariantMap m;
    const QSqlRecord rec = q.sqlQuery().record();
    for (int i = 0; i < rec.count(); ++i)
        m.insert(rec.fieldName(i).toLower(), q.value(i));
    return m;
}

QString todayOnPC()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

bool TdmIpHa::LoadBaseCodes()
{
    if (!ConnectDatabase(ConnStr))
        return false;
    if (!LoadGoods(WorkDate))
        return false;

    vln::db::Database& db = d->db;
    {
        Query q(db, QStringLiteral("SELECT t.QUAL_CD, t.QUAL_NM FROM SAAQUALT t WHERE t.DT_DEL IS NULL ORDER BY t.QUAL_CD"));
        if (!loadCache(RS_DUNK, q, "기초자료 : 품질코드 로드 오류",
                       [](const Query& q) { return TGradeRow{trimmedText(q, 0), trimmedText(q, 1)}; }))
            return false;
    }
    {
        Query q(db, QStringLiteral("SELECT t.PROD_PLACE, t.PROD_PLACE_NM, t.ZONE, t.ADMN_PLACE FROM SAAPLACT t "
                                   "ORDER BY t.PROD_PLACE"));
        if (!loadCache(RS_JIUK, q, "기초자료 : 산지코드 로드 오류", [](const Query& q) {
                return TPlaceRow{trimmedText(q, 0), trimmedText(q, 1), trimmedText(q, 2), trimmedText(q, 3)};
            }))
            return false;
    }
    {
        Query q(db, QStringLiteral("SELECT t.PACG_CD, t.PACG_NM FROM SAAPACGT t WHERE t.DT_DEL IS NULL ORDER BY t.PACG_CD"));
        if (!loadCache(RS_POJA, q, "기초자료 : 포장코드 로드 오류",
                       [](const Query& q) { return TPackageRow{trimmedText(q, 0), trimmedText(q, 1)}; }))
            return false;
    }
    if (!LoadFeeRate(todayOnPC()))
        return false;
    {
        Query q(db, QStringLiteral("SELECT v.* FROM V_SAASIZEX v ORDER BY v.SIZE_CD"));
        if (!loadCache(RS_SIZE, q, "기초자료 : 크기 로드 오류", [](Query& q) {
                TSizeRow r;
                r.Columns = allColumns(q);
                r.SizeCd = q.text(QStringLiteral("SIZE_CD")).trimmed();
                r.SizeNm = q.text(QStringLiteral("SIZE_NM")).trimmed();
                r.SizeEx = q.text(QStringLiteral("SIZE_EX")).trimmed();
                return r;
            }))
            return false;
    }
    {
        // Unit "2" first, then "1", then "3", then the others, each group by code.
        Query q(db, QStringLiteral("SELECT t.SPEC_CD, t.SPEC_NM FROM SAASPECT t "
                                   "WHERE t.SPEC_CD <> :NONE AND t.DT_DEL IS NULL "
                                   "ORDER BY CASE t.SPEC_CD WHEN :FIRST THEN 1 WHEN :SECOND THEN 2 "
                                   "WHEN :THIRD THEN 3 ELSE 9 END, t.SPEC_CD"));
        q.bindText(QStringLiteral(":NONE"), QStringLiteral("0"))
            .bindText(QStringLiteral(":FIRST"), QStringLiteral("2"))
            .bindText(QStringLiteral(":SECOND"), QStringLiteral("1"))
            .bindText(QStringLiteral(":THIRD"), QStringLiteral("3"));
        if (!loadCache(RS_DANWI, q, "기초자료 : 단위 로드 오류",
                       [](const Query& q) { return TUnitRow{trimmedText(q, 0), trimmedText(q, 1)}; }))
            return false;
    }
    {
        Query q(db, QStringLiteral("SELECT t.* FROM SAAUNLDT t"));
        if (!loadCache(RS_AUTOHA, q, "기초자료 : 자동하역비 계산 자료가 없습니다.",
                       [](Query& q) { return TAutoUnloadRow{allColumns(q)}; }))
            return false;
    }
    return true;
}

bool TdmIpHa::LoadGoods(const QString& date)
{
    // An item is cached when it is not deleted before the date, was registered by
    // the date, and belongs to an item class ('07') other than the header row '00'.
    const QString day = IsValidYYYYMMDD(date) ? DigitsOnly(date) : d->db.serverDate();
    Query q(d->db, QStringLiteral("SELECT g.GOOD_S, g.GOOD_S_NM1, g.GOOD_S_NM2, g.GOOD_S_UN "
                                  "FROM SAAGOOST g, SAAEXCDT b "
                                  "WHERE COALESCE(g.DT_DEL, :DEL_DAY) >= :DAY "
                                  "AND g.DT_REG <= :REG_DAY "
                                  "AND g.GOOD_L = b.BOL_CD AND b.EX_CD = :EX_CD AND b.BOL_CD <> :HEADER "
                                  "ORDER BY g.GOOD_S"));
    q.bindText(QStringLiteral(":DEL_DAY"), day)
        .bindText(QStringLiteral(":DAY"), day)
        .bindDate(QStringLiteral(":REG_DAY"), day)
        .bindText(QStringLiteral(":EX_CD"), QStringLiteral("07"))
        .bindText(QStringLiteral(":HEADER"), QStringLiteral("00"));
    return loadCache(RS_ITEM, q, "기초자료 : 품종코드 로드 오류", [](const Query& q) {
        return TItemRow{trimmedText(q, 0), trimmedText(q, 1), trimmedText(q, 2), trimmedText(q, 3)};
    });
}

bool TdmIpHa::LoadFeeRate(const QString& date)
{
    Query q(d->db, QStringLiteral("SELECT t.PRM_GU, t.BASE_RATE, t.GOOD_RATE FROM SAARATET t "
                                  "WHERE t.PRM_GU = :PRM_GU AND t.DT_APPL <= :DT_APPL "
                                  "ORDER BY t.DT_APPL DESC"));
    q.bindText(QStringLiteral(":PRM_GU"), QStringLiteral("2")).bindDate(QStringLiteral(":DT_APPL"), DigitsOnly(date));
    if (!loadCache(RS_FEE, q, "기초자료 : 수수료 로드 오류",
                   [](const Query& q) { return TFeeRow{trimmedText(q, 0), q.number(1), q.number(2)}; }))
        return false;
    DefaultBaseRate = RS_FEE.rows().front().BaseRate;
    return true;
}

void TdmIpHa::GetWorkDate(bool fromPC, QString& date)
{
    if (fromPC) {
        date = todayOnPC();
        return;
    }
    date = d->db.serverDate();
    if (date.isEmpty())
        date = todayOnPC();
}

double TdmIpHa::GetGoodRate(const QString& goodS, double def)
{
    Query q(d->db, QStringLiteral("SELECT g.GOOD_RATE FROM SAAGOOST g WHERE g.GOOD_S = :GOOD_S AND g.GOOD_RATE > 0"));
    q.bindText(QStringLiteral(":GOOD_S"), goodS);
    q.exec();
    return q.next() ? q.number(0) : def;
}

void TdmIpHa::LoadProducersOfShipper(const QString& shipCd)
{
    if (shipCd.trimmed().isEmpty())
        return;
    RS_CHULHAJAID.close();
    Query q(d->db, QStringLiteral("SELECT t.PROD_NM, t.PROD_CD, t.CHULHAJA_ID, t.TEL1, t.TEL2 FROM SAASHITT t "
                                  "WHERE t.SHIP_CD = :SHIP_CD AND t.DT_DEL IS NULL ORDER BY t.PROD_NM"));
    q.bindText(QStringLiteral(":SHIP_CD"), shipCd);
    q.exec();
    std::vector<TProducerRow> rows;
    while (q.next()) {
        // The second telephone number, or the first when the second is blank.
        const QString tel2 = q.text(4);
        rows.push_back(TProducerRow{trimmedText(q, 0), trimmedText(q, 1), trimmedText(q, 2),
                                    tel2.trimmed().isEmpty() ? q.text(3) : tel2});
    }
    if (!rows.empty())
        RS_CHULHAJAID.open(std::move(rows));
}
