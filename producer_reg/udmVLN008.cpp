#include "producer_reg/udmVLN008.h"

#include "common/Base64.h"
#include "common/DbSettings.h"
#include "common/GpLib.h"
#include "common/ProducerName.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "common/FailureText.h"

#include <algorithm>
#include <type_traits>

using vln::db::Query;

namespace {

const QString& CRLF = vln::kCrLf;
using vln::kDashes50;
const QString kLowSuffix = QStringLiteral("000");
const QString kHighSuffix = QStringLiteral("Z99");

QString selectProducerColumns(const QString& alias)
{
    QStringList cols;
    for (int c = 0; c < kProdColumnCount; ++c)
        cols << alias + QLatin1Char('.') + ProdColumnName(c);
    return cols.join(QStringLiteral(", "));
}

// A LIKE pattern "contains text", for "LIKE :X ESCAPE '!'": the text's '%' and
// '_' stay wildcards, every other character (a backslash too, which
// PostgreSQL would otherwise take as its escape) matches itself.
QString like(const QString& text)
{
    QString t = text;
    t.replace(u'!', QStringLiteral("!!"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}
const QString kLikeEscape = QStringLiteral(" ESCAPE '!'");

// "Live" written so that no index of the live producers serves it: a search
// that reads the whole table anyway reads it in the table's order (SQLite
// otherwise walks such an index in name order and looks up every live row
// apart, ten times slower).
QString liveUnindexed(const QString& alias)
{
    return QStringLiteral("CASE WHEN %1.DT_DEL IS NULL THEN 1 ELSE 0 END = 1").arg(alias);
}

// The name as the list orders it: no name before every name. Indexes of the
// same expression (sql/indexes.sql) serve the name orders.
const QString kNameKey = QStringLiteral("COALESCE(A.PROD_NM, '')");

// The rows of a view of the producer list: live, of its shipper, passing its
// filter ("(f = v) or (f LIKE '%v%')", the value's wildcards kept). A filtered
// view is read in the table's order (liveUnindexed: 400 ms instead of 60 on
// SQLite).
QString viewCondition(const TProducerView& v)
{
    const bool filtered = v.filterColumn >= 0 && v.filterColumn < kGridColumnCount;
    QString sql = filtered ? QStringLiteral(" WHERE ") + liveUnindexed(QStringLiteral("A"))
                           : QStringLiteral(" WHERE A.DT_DEL IS NULL");
    if (!v.shipCd.isEmpty())
        sql += QStringLiteral(" AND A.SHIP_CD = :SHIP_CD");
    if (filtered) {
        const QString col = QStringLiteral("A.") + ProdColumnName(v.filterColumn);
        sql += QStringLiteral(" AND (%1 = :FILTER_VALUE OR %1 LIKE :FILTER_PATTERN%2)").arg(col, kLikeEscape);
    }
    return sql;
}

void bindView(Query& q, const TProducerView& v)
{
    if (!v.shipCd.isEmpty())
        q.bindText(QStringLiteral(":SHIP_CD"), v.shipCd);
    if (v.filterColumn >= 0 && v.filterColumn < kGridColumnCount)
        q.bindText(QStringLiteral(":FILTER_VALUE"), v.filterValue).bindText(QStringLiteral(":FILTER_PATTERN"), like(v.filterValue));
}

// The view's order, or (reversed) the same read from its end.
QString viewOrder(TProducerView::Order o, bool reversed)
{
    const QString up = QStringLiteral(" ASC"), down = QStringLiteral(" DESC");
    switch (o) {
    case TProducerView::Order::ByNameAsc:
        return kNameKey + (reversed ? down : up) + QStringLiteral(", A.PROD_CD") + (reversed ? down : up);
    case TProducerView::Order::ByNameDesc:
        return kNameKey + (reversed ? up : down) + QStringLiteral(", A.PROD_CD") + (reversed ? down : up);
    case TProducerView::Order::ByCode:
        break;
    }
    return QStringLiteral("A.PROD_CD") + (reversed ? down : up);
}

// The rows of the view after (or before) the key row (:KEY_NAME, :KEY_CODE)
// in the view's order. Written with a range on the order's first column, so
// that an index of that order seeks to the key instead of walking to it.
QString keyCondition(TProducerView::Order o, bool after)
{
    const QString code = QStringLiteral("A.PROD_CD %1 :KEY_CODE").arg(after ? QStringLiteral(">") : QStringLiteral("<"));
    if (o == TProducerView::Order::ByCode)
        return code;
    // Names ascending and read forward, or descending and read backward: names from the key's on.
    const bool upward = (o == TProducerView::Order::ByNameAsc) == after;
    const QString name = QStringLiteral("COALESCE(:KEY_NAME, '')");
    return QStringLiteral("%1 %2= %3 AND (%1 %2 %3 OR %4)").arg(kNameKey, upward ? QStringLiteral(">") : QStringLiteral("<"), name, code);
}

void bindKey(Query& q, TProducerView::Order o, const QString& code, const QString& name)
{
    q.bindText(QStringLiteral(":KEY_CODE"), code);
    if (o != TProducerView::Order::ByCode)
        q.bindText(QStringLiteral(":KEY_NAME"), name);
}

// "[생산자:name(code), 출하처:name(code)]" lines under the head of the
// same-person lists.
QString sameIdList(Query& q)
{
    QString result;
    while (q.next()) {
        if (result.isEmpty())
            result = QString::fromUtf8("동일한 실명번호가 존재합니다.") + CRLF + QString::fromUtf8("관련자 내역") + CRLF + kDashes50;
        result += CRLF
            + QString::fromUtf8("[생산자:%1(%2), 출하처:%3(%4)]")
                  .arg(q.text(0).trimmed(), q.text(1).trimmed(), q.text(3).trimmed(), q.text(2).trimmed());
    }
    return result;
}

} // namespace

QString NextProdSuffix(const QString& s)
{
    if (s.size() != 3)
        return QStringLiteral("001");
    const QString u = s.toUpper();
    QChar head = u.at(0);
    bool ok = false;
    int n = u.mid(1, 2).toInt(&ok);
    if (!ok || !u.at(1).isDigit() || !u.at(2).isDigit())
        n = 0;
    n += 1;
    if (n > 99) {
        n = 0;
        const char16_t h = head.unicode();
        if (h >= u'0' && h <= u'8')
            head = QChar(char16_t(h + 1));
        else if (h == u'9')
            head = QLatin1Char('A');
        else if (h >= u'A' && h <= u'Y')
            head = QChar(char16_t(h + 1));
        else if (h == u'Z')
            head = QLatin1Char('0');
    }
    return head + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

TSaveOutcomeUnknown::TSaveOutcomeUnknown(const QString& prodCd, const QString& lost)
    : DbError(vln::outcomeUnknownText(
          QString::fromUtf8("생산자 저장 결과를 확인하지 못했습니다."),
          QString::fromUtf8("저장하는 중에 서버와의 연결이 끊어져 생산자코드 %1 이(가) 저장되었는지 알 수 없습니다.").arg(prodCd),
          QString::fromUtf8("서버에 다시 연결되면 생산자 목록에서 저장 여부를 확인하십시오."), lost))
{
}

QString ProducerDeleteUnknownText(const QString& prodCd, const QString& lost)
{
    return vln::outcomeUnknownText(
        QString::fromUtf8("생산자 삭제 결과를 확인하지 못했습니다."),
        QString::fromUtf8("삭제하는 중에 서버와의 연결이 끊어져 생산자코드 %1 이(가) 삭제되었는지 알 수 없습니다.").arg(prodCd),
        QString::fromUtf8("서버에 다시 연결되면 생산자 목록에서 삭제 여부를 확인하십시오."), lost);
}

QString ProducerConnectionLostText(const QString& serverText)
{
    return vln::failureText(QString::fromUtf8("서버와의 연결이 끊어져 생산자를 저장하지 못했습니다."), serverText);
}

TCodesExhausted::TCodesExhausted(const QString& shipCd)
    : vln::db::DbError(QString::fromUtf8("출하처(%1)의 생산자코드가 모두 사용되었습니다.").arg(shipCd) + CRLF
                       + QString::fromUtf8("(%1%2까지 부여됨)").arg(shipCd, kHighSuffix))
{
}

QString ReadFailureText(const TdmVLN008& dm, const std::exception& e)
{
    const QString detail = vln::db::errorText(e);
    if (!dm.IsConnected())
        return DbConnectFailureText(detail, 30);
    return vln::failureText(QString::fromUtf8("조회 중 장애가 발생하였습니다."), detail, CRLF, 30);
}

TdmVLN008::TdmVLN008() : TdmVLN008(Options{}) {}

TdmVLN008::TdmVLN008(const Options& options)
    : m_iniPath(options.iniPath.isEmpty() ? vln::gpIniPath() : options.iniPath),
      m_programDir(options.programDir.isEmpty() ? vln::hostProgramDir() : options.programDir),
      m_connName(vln::db::Database::uniqueConnectionName(QStringLiteral("dmVLN008"))),
      m_commitCheckMs(options.commitCheckMs)
{
}

TdmVLN008::~TdmVLN008()
{
    m_db.close();
}

QString TdmVLN008::GetConnectionString()
{
    return ReadConnectionString(m_iniPath, &m_settingsError);
}

bool TdmVLN008::ConnectDatabase(const QString& s, QWidget* parent)
{
    return ConnectLibraryDatabase(m_db, s, m_settingsError, m_connName, m_programDir, parent, 30);
}

void TdmVLN008::ReconnectIfLost()
{
    if (m_db.isOpen())
        m_db.closeIfBroken();
    if (!m_db.isOpen())
        m_db.reopen();
}

template <typename F>
auto TdmVLN008::reading(F&& read)
{
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        vln::db::readReconnecting(m_db, read);
    } else {
        std::optional<R> result;
        vln::db::readReconnecting(m_db, [&] { result.emplace(read()); });
        return std::move(*result);
    }
}

void TdmVLN008::FindShipper(const QString& text, QString& code, QString& name)
{
    reading([&] {
        code.clear();
        name.clear();
        Query q(m_db, QStringLiteral("SELECT SHIP_CD, SHIP_NM FROM SAASHIPT "
                                     "WHERE (SHIP_CD LIKE :SHIP_NM ESCAPE '!' OR SHIP_NM LIKE :SHIP_NM ESCAPE '!') AND DT_DEL IS NULL"));
        q.bindText(QStringLiteral(":SHIP_NM"), like(text));
        q.exec();
        int rows = 0;
        while (q.next() && rows < 2) {
            if (++rows == 1) {
                code = q.text(0).trimmed();
                name = q.text(1).trimmed();
            }
        }
        if (rows > 1) {
            code = QStringLiteral("-1");
            name.clear();
        }
    });
}

QString TdmVLN008::nextProdCode(const QString& shipCd)
{
    // The highest code in the range, read backwards along the key's index
    // (the shipper is compared as an expression, so that no planner walks the
    // shipper's index and sorts all of its producers instead).
    Query q(m_db, QStringLiteral("SELECT PROD_CD FROM SAASHITT "
                                 "WHERE PROD_CD BETWEEN :LOW_CD AND :HIGH_CD AND COALESCE(SHIP_CD, '-') = :SHIP_CD "
                                 "ORDER BY PROD_CD DESC LIMIT 1"));
    q.bindText(QStringLiteral(":SHIP_CD"), shipCd);
    q.bindText(QStringLiteral(":LOW_CD"), shipCd + kLowSuffix);
    q.bindText(QStringLiteral(":HIGH_CD"), shipCd + kHighSuffix);
    QString highest = q.scalar().toString().trimmed();
    if (highest.isEmpty())
        highest = shipCd + kLowSuffix;
    const QString suffix = highest.mid(shipCd.size(), 3).toUpper();
    if (suffix == kHighSuffix)
        throw TCodesExhausted(shipCd);
    return shipCd + NextProdSuffix(suffix);
}

QString TdmVLN008::NextProdCode(const QString& shipCd)
{
    return reading([&]() -> QString {
        return nextProdCode(shipCd);
    });
}

QString TdmVLN008::ListDeclConflicts(const QString& oldDeclNo, const QString& newDeclNo, const QString& front,
                                     const QString& back, const QString& oldIdNo, const QString&, const QString&)
{
    return reading([&]() -> QString {
        // Registrations of another person under the new number, and of this person
        // under a third number. An old value the producer does not have yet (a new
        // registration) excludes nothing.
        QString sql = QStringLiteral("SELECT t.PROD_CD, t.PROD_NM FROM SAASHITT t "
                                     "WHERE t.CHULHAJA_ID = :CHULHAJA_ID_1 AND t.ID_NO <> :ID_NO_1");
        if (!oldIdNo.isEmpty())
            sql += QStringLiteral(" AND t.ID_NO <> :ID_NO_2");
        sql += QStringLiteral(" UNION ALL SELECT t.PROD_CD, t.PROD_NM FROM SAASHITT t "
                              "WHERE t.CHULHAJA_ID <> :CHULHAJA_ID_1 AND t.CHULHAJA_ID <> '0' AND t.ID_NO = :ID_NO_1");
        if (!oldDeclNo.isEmpty())
            sql += QStringLiteral(" AND t.CHULHAJA_ID <> :CHULHAJA_ID_2");
        Query q(m_db, sql);
        q.bindText(QStringLiteral(":CHULHAJA_ID_1"), newDeclNo);
        q.bindText(QStringLiteral(":ID_NO_1"), front + QLatin1Char('-') + back);
        if (!oldIdNo.isEmpty())
            q.bindText(QStringLiteral(":ID_NO_2"), oldIdNo);
        if (!oldDeclNo.isEmpty())
            q.bindText(QStringLiteral(":CHULHAJA_ID_2"), oldDeclNo);
        q.exec();
        QString result;
        while (q.next()) {
            if (result.isEmpty())
                result = QString::fromUtf8("동일한 실명번호에") + CRLF + QString::fromUtf8("출하자신고번호가 다른 생산자가 존재하거나,")
                    + CRLF + CRLF + QString::fromUtf8("이미 해당 출하처에 등록된 생산자이거나,") + CRLF + CRLF
                    + QString::fromUtf8("또는 다른 실명번호에 동일한 출하자신고번호로") + CRLF
                    + QString::fromUtf8("등록된 자료가 존재합니다.") + CRLF + CRLF + QString::fromUtf8("관련자 내역") + CRLF
                    + kDashes50 + CRLF;
            else
                result += CRLF;
            result += QStringLiteral("[%1: %2]").arg(q.text(0), 10).arg(q.text(1), 10);
        }
        return result;
    });
}

QString TdmVLN008::CheckDeclNoChange(const QString& oldDeclNo, const QString& newDeclNo)
{
    return reading([&]() -> QString {
        if (oldDeclNo == QLatin1String("0") || oldDeclNo == newDeclNo || oldDeclNo.isEmpty())
            return {};
        Query q(m_db, QStringLiteral("SELECT COUNT(*) FROM SBBSHETT T WHERE T.SHEET_NO > :FROM_SHEET AND T.CHULHAJA_ID = :CHULHAJA_ID"));
        q.bindText(QStringLiteral(":FROM_SHEET"), QStringLiteral("200906010000"));
        q.bindText(QStringLiteral(":CHULHAJA_ID"), oldDeclNo);
        if (q.scalar().toLongLong() > 0)
            return QString::fromUtf8("판매자료에 이력이 존재하는") + CRLF + QString::fromUtf8("출하자(생산자)신고번호는 변경할 수 없습니다.");
        return {};
    });
}

QString TdmVLN008::GetProdDeclNo(const QString& prodCd)
{
    return reading([&]() -> QString {
        Query q(m_db, QStringLiteral("SELECT T.CHULHAJA_ID FROM SAASHITT T WHERE T.PROD_CD = :PROD_CD"));
        q.bindText(QStringLiteral(":PROD_CD"), prodCd.trimmed());
        q.exec();
        return q.next() ? q.text(0).trimmed() : QStringLiteral("X");
    });
}

bool TdmVLN008::ShipperExists(const QString& shipCd, const QString& shipNm)
{
    return reading([&]() -> bool {
        Query q(m_db, QStringLiteral("SELECT SHIP_CD FROM SAASHIPT "
                                     "WHERE SHIP_CD = :SHIP_CD AND RTRIM(SHIP_NM) = :SHIP_NM AND DT_DEL IS NULL"));
        q.bindText(QStringLiteral(":SHIP_CD"), shipCd);
        q.bindText(QStringLiteral(":SHIP_NM"), shipNm.trimmed());
        q.exec();
        return q.next();
    });
}

QString TdmVLN008::ListSameIdOtherName(const QString& prodNm, const QString& front, const QString& back)
{
    return reading([&]() -> QString {
        if (front.size() + back.size() != 13)
            return {};
        Query q(m_db, QStringLiteral("SELECT DISTINCT t.PROD_NM, t.PROD_CD, t.SHIP_CD, t.SHIP_NM FROM SAASHITT t "
                                     "WHERE RTRIM(t.PROD_NM) <> :PROD_NM AND t.ID_NO = :ID ORDER BY t.PROD_NM, t.PROD_CD"));
        q.bindText(QStringLiteral(":PROD_NM"), prodNm.trimmed());
        q.bindText(QStringLiteral(":ID"), front.trimmed() + QLatin1Char('-') + back.trimmed());
        q.exec();
        return sameIdList(q);
    });
}

QString TdmVLN008::ListSameIdOtherDecl(const QString& shipCd, const QString& prodCd, const QString& oldName,
                                       const QString& newName, const QString& front, const QString& back,
                                       const QString& oldDeclNo, const QString& newDeclNo)
{
    QString result;
    if (front.size() + back.size() == 13 && !newDeclNo.isEmpty()) {
        // The person's registrations under a third number. An empty new number
        // (the clerk gives none) is compared with nothing, so that such a
        // registration passes; "0" is compared like any other number. An old
        // number that a new registration does not have excludes nothing.
        QString sql = QStringLiteral("SELECT DISTINCT t.PROD_NM, t.PROD_CD, t.SHIP_CD, t.SHIP_NM FROM SAASHITT t "
                                     "WHERE t.CHULHAJA_ID <> :CHULHAJA_ID_2 AND t.CHULHAJA_ID <> '0' AND t.ID_NO = :ID_NO");
        if (!oldDeclNo.isEmpty())
            sql += QStringLiteral(" AND t.CHULHAJA_ID <> :CHULHAJA_ID_1");
        sql += QStringLiteral(" ORDER BY t.PROD_NM, t.PROD_CD");
        result = reading([&] {
            Query q(m_db, sql);
            q.bindText(QStringLiteral(":CHULHAJA_ID_2"), newDeclNo);
            q.bindText(QStringLiteral(":ID_NO"), front.trimmed() + QLatin1Char('-') + back.trimmed());
            if (!oldDeclNo.isEmpty())
                q.bindText(QStringLiteral(":CHULHAJA_ID_1"), oldDeclNo);
            q.exec();
            return sameIdList(q);
        });
    }
    if (result.isEmpty() && !prodCd.trimmed().isEmpty() && !oldName.trimmed().isEmpty()
        && oldName.trimmed() != newName.trimmed())
        result = CheckProdNameChange(shipCd, oldName.trimmed());
    return result;
}

QString TdmVLN008::CheckProdNameChange(const QString& shipCd, const QString& prodNm)
{
    return reading([&]() -> QString {
        // Sheet lines keep the first five characters of the name: compare those.
        Query q(m_db, QStringLiteral("SELECT COUNT(M.SHEET_NO) FROM SBBSHEET M, "
                                     "(SELECT DISTINCT T.SHEET_NO FROM SBBSHETT T "
                                     "WHERE T.DT_SALE > :FROM_DATE AND T.PROD_NM = :PROD_NM) T "
                                     "WHERE M.SHEET_NO = T.SHEET_NO AND M.SHIP_NO = :SHIP_NO"));
        q.bindDate(QStringLiteral(":FROM_DATE"), QStringLiteral("20000101"));
        q.bindText(QStringLiteral(":PROD_NM"), StoredProducerName(prodNm));
        q.bindText(QStringLiteral(":SHIP_NO"), shipCd);
        if (q.scalar().toLongLong() > 0)
            return QString::fromUtf8("판매자료에 이력이 존재하는") + CRLF + QString::fromUtf8("생산자명는 변경할 수 없습니다.");
        return {};
    });
}

QString TdmVLN008::GetProdName(const QString&, const QString& prodCd)
{
    return reading([&]() -> QString {
        Query q(m_db, QStringLiteral("SELECT DISTINCT t.PROD_NM FROM SAASHITT t WHERE t.PROD_CD = :PROD_CD AND t.DT_DEL IS NULL"));
        q.bindText(QStringLiteral(":PROD_CD"), prodCd);
        q.exec();
        return q.next() ? q.text(0).trimmed() : QString();
    });
}

QStringList TdmVLN008::BankItems()
{
    return reading([&]() -> QStringList {
        Query q(m_db, QStringLiteral("SELECT BOL_CD, EX_NM2 FROM SAAEXCDT WHERE EX_CD = '01' AND BOL_CD <> '00' ORDER BY 1"));
        q.exec();
        QStringList items;
        while (q.next())
            items << q.text(0) + QLatin1Char(':') + q.text(1);
        return items;
    });
}

TProducer TdmVLN008::readProducer(Query& q)
{
    TProducer p;
    for (int c = 0; c < kProdColumnCount; ++c)
        p[c] = q.text(c);
    return p;
}

std::vector<TProducer> TdmVLN008::LoadProducers(const QString& shipCd)
{
    return reading([&]() -> std::vector<TProducer> {
        QString sql = QStringLiteral("SELECT ") + selectProducerColumns(QStringLiteral("A"))
            + QStringLiteral(" FROM SAASHITT A WHERE A.DT_DEL IS NULL");
        if (!shipCd.isEmpty())
            sql += QStringLiteral(" AND A.SHIP_CD = :SHIP_CD");
        sql += QStringLiteral(" ORDER BY A.PROD_CD");
        Query q(m_db, sql);
        if (!shipCd.isEmpty())
            q.bindText(QStringLiteral(":SHIP_CD"), shipCd);
        q.exec();
        std::vector<TProducer> rows;
        while (q.next())
            rows.push_back(readProducer(q));
        return rows;
    });
}

int TdmVLN008::CountProducers(const TProducerView& view)
{
    return reading([&]() -> int {
        Query q(m_db, QStringLiteral("SELECT COUNT(*) FROM SAASHITT A") + viewCondition(view));
        bindView(q, view);
        return int(q.scalar().toLongLong());
    });
}

std::vector<TProducer> TdmVLN008::LoadProducerPage(const TProducerView& view, int offset, int limit, bool fromEnd,
                                                   int* total)
{
    return reading([&]() -> std::vector<TProducer> {
        Query q(m_db, QStringLiteral("SELECT ") + selectProducerColumns(QStringLiteral("A"))
                          + (total ? QStringLiteral(", COUNT(*) OVER () AS VIEW_ROWS") : QString())
                          + QStringLiteral(" FROM SAASHITT A") + viewCondition(view) + QStringLiteral(" ORDER BY ")
                          + viewOrder(view.order, fromEnd) + QStringLiteral(" LIMIT :ROW_LIMIT OFFSET :ROW_OFFSET"));
        bindView(q, view);
        q.bindInt(QStringLiteral(":ROW_LIMIT"), limit).bindInt(QStringLiteral(":ROW_OFFSET"), offset);
        q.exec();
        std::vector<TProducer> rows;
        if (total)
            *total = 0;
        while (q.next()) {
            rows.push_back(readProducer(q));
            if (total)
                *total = int(q.integer(kProdColumnCount));
        }
        if (fromEnd)
            std::reverse(rows.begin(), rows.end());
        return rows;
    });
}

std::vector<TProducer> TdmVLN008::LoadProducersBeside(const TProducerView& view, const TProducer& key, bool before,
                                                      int limit)
{
    return reading([&]() -> std::vector<TProducer> {
        Query q(m_db, QStringLiteral("SELECT ") + selectProducerColumns(QStringLiteral("A")) + QStringLiteral(" FROM SAASHITT A")
                          + viewCondition(view) + QStringLiteral(" AND ") + keyCondition(view.order, !before)
                          + QStringLiteral(" ORDER BY ") + viewOrder(view.order, before) + QStringLiteral(" LIMIT :ROW_LIMIT"));
        bindView(q, view);
        bindKey(q, view.order, key[PC_PROD_CD], key[PC_PROD_NM]);
        q.bindInt(QStringLiteral(":ROW_LIMIT"), limit);
        q.exec();
        std::vector<TProducer> rows;
        while (q.next())
            rows.push_back(readProducer(q));
        if (before)
            std::reverse(rows.begin(), rows.end());
        return rows;
    });
}

void TdmVLN008::ReadProducers(const TProducerView& view, const std::function<void(TProducer&)>& row)
{
    Query q(m_db, QStringLiteral("SELECT ") + selectProducerColumns(QStringLiteral("A")) + QStringLiteral(" FROM SAASHITT A")
                      + viewCondition(view) + QStringLiteral(" ORDER BY ") + viewOrder(view.order, false));
    bindView(q, view);
    q.exec();
    TProducer p;
    while (q.next()) {
        for (int c = 0; c < kProdColumnCount; ++c)
            p[c] = q.text(c);
        row(p);
    }
}

int TdmVLN008::ProducerPosition(const TProducerView& view, const QString& code)
{
    return reading([&]() -> int {
        // The stored code and name of the producer, when the view holds it; the
        // code compared as typed first, then without regard to case.
        QString storedCode, name;
        for (const QString& match : {QStringLiteral("A.PROD_CD = :CODE"), QStringLiteral("UPPER(A.PROD_CD) = UPPER(:CODE)")}) {
            Query q(m_db, QStringLiteral("SELECT A.PROD_CD, %1 FROM SAASHITT A").arg(kNameKey) + viewCondition(view)
                              + QStringLiteral(" AND ") + match + QStringLiteral(" ORDER BY A.PROD_CD"));
            bindView(q, view);
            q.bindText(QStringLiteral(":CODE"), code);
            q.exec();
            if (q.next()) {
                storedCode = q.text(0);
                name = q.text(1);
                break;
            }
        }
        if (storedCode.isEmpty())
            return -1;
        // Its row: the rows of the view before it in the view's order.
        Query q(m_db, QStringLiteral("SELECT COUNT(*) FROM SAASHITT A") + viewCondition(view) + QStringLiteral(" AND ")
                          + keyCondition(view.order, false));
        bindView(q, view);
        bindKey(q, view.order, storedCode, name);
        return int(q.scalar().toLongLong());
    });
}

std::vector<TShipperRow> TdmVLN008::SearchShippers(const QString& text)
{
    return reading([&]() -> std::vector<TShipperRow> {
        Query q(m_db, QStringLiteral("SELECT a.SHIP_CD, a.SHIP_NM FROM SAASHIPT a "
                                     "WHERE a.SHIP_NM LIKE :SHIP_NM ESCAPE '!' AND a.DT_DEL IS NULL ORDER BY a.SHIP_NM, a.SHIP_CD"));
        q.bindText(QStringLiteral(":SHIP_NM"), like(text));
        q.exec();
        std::vector<TShipperRow> rows;
        while (q.next())
            rows.push_back({q.text(0), q.text(1)});
        return rows;
    });
}

std::vector<TProducer> TdmVLN008::SearchProducers(const QString& text)
{
    return reading([&]() -> std::vector<TProducer> {
        // A part of a name anywhere in it: no order of the names helps, so the
        // names are matched where they are narrowest. PostgreSQL finds them by
        // their trigrams (sql/pg_indexes.sql). SQLite matches the names in an
        // index that holds them beside the row ids (IX_SAASHITT_SHIP_CD, a sixth
        // of the table) and reads only the rows it finds.
        const QString match = m_db.backend() == vln::db::Backend::PostgreSQL
            ? QStringLiteral("a.PROD_NM LIKE :PROD_NM") + kLikeEscape
            : QStringLiteral("a.rowid IN (SELECT b.rowid FROM SAASHITT b WHERE b.PROD_NM LIKE :PROD_NM") + kLikeEscape
                + QStringLiteral(")");
        Query q(m_db, QStringLiteral("SELECT ") + selectProducerColumns(QStringLiteral("a"))
                          + QStringLiteral(" FROM SAASHITT a WHERE ") + match + QStringLiteral(" AND ")
                          + liveUnindexed(QStringLiteral("a")) + QStringLiteral(" ORDER BY a.PROD_NM, a.PROD_CD"));
        q.bindText(QStringLiteral(":PROD_NM"), like(text));
        q.exec();
        std::vector<TProducer> rows;
        while (q.next())
            rows.push_back(readProducer(q));
        return rows;
    });
}

std::vector<TZipRow> TdmVLN008::SearchZip(const QString& text)
{
    return reading([&]() -> std::vector<TZipRow> {
        Query q(m_db, QStringLiteral("SELECT ZIPCODE, SIDO, DONG FROM SAAPLACT_VELAN WHERE DONG LIKE :DONG ESCAPE '!' ORDER BY ZIPCODE, DONG"));
        q.bindText(QStringLiteral(":DONG"), like(text));
        q.exec();
        std::vector<TZipRow> rows;
        while (q.next())
            rows.push_back({q.text(0), q.text(1), q.text(2)});
        return rows;
    });
}

void TdmVLN008::step(const char* statement)
{
    if (beforeWrite)
        beforeWrite(statement);
}

QString TdmVLN008::SaveProducer(const TSaveRequest& request, const std::function<bool(TSaveRequest&)>& checkUnderLock,
                                QString* issuedCode)
{
    TSaveRequest checked = request;
    TProducer& row = checked.row;
    vln::db::Transaction tx(m_db);
    // The identity locks, in one order on every desk: the resident and
    // declaration numbers the save reads and writes, and the shipper's code
    // range (codes are "largest plus one"). Two desks registering one person,
    // or one number, check and write one after the other.
    QStringList keys{QStringLiteral("SAASHITT/") + row[PC_SHIP_CD]};
    for (const QString& id : {row[PC_ID_NO], request.oldIdNo})
        if (!id.trimmed().isEmpty())
            keys << QStringLiteral("SAASHITT/ID/") + id.trimmed();
    for (const QString& decl : {row[PC_CHULHAJA_ID], request.oldDeclNo})
        if (!decl.trimmed().isEmpty() && decl.trimmed() != QLatin1String("0"))
            keys << QStringLiteral("SAASHITT/DECL/") + decl.trimmed();
    keys.sort();
    keys.removeDuplicates();
    for (const QString& key : keys)
        tx.lock(key);
    if (checkUnderLock && !checkUnderLock(checked))
        return {};
    if (checked.isNew) {
        row[PC_PROD_CD] = nextProdCode(row[PC_SHIP_CD]);
        if (issuedCode)
            *issuedCode = row[PC_PROD_CD];
    }
    {
        const QString sql = checked.isNew ? ProducerInsertSql() : ProducerUpdateSql();
        step("main");
        Query q(m_db, sql);
        for (int c = 0; c <= PC_REG_SABUN; ++c)
            q.bindText(QLatin1Char(':') + ProdColumnName(c), row[c]);
        q.exec();
        if (!checked.isNew && q.rowsAffected() == 0)
            throw vln::db::DbError(QString::fromUtf8("생산자코드 %1 자료가 없습니다.").arg(row[PC_PROD_CD]));
    }
    if (checked.pair) {
        step("pair");
        Query q(m_db, QStringLiteral("UPDATE SAASHITT SET CHULHAJA_ID = :CHULHAJA_ID, ID_NO = :ID_NO "
                                     "WHERE ID_NO = :OLD_ID_NO AND CHULHAJA_ID = :OLD_CHULHAJA_ID"));
        q.bindText(QStringLiteral(":CHULHAJA_ID"), row[PC_CHULHAJA_ID]);
        q.bindText(QStringLiteral(":ID_NO"), row[PC_ID_NO]);
        q.bindText(QStringLiteral(":OLD_ID_NO"), checked.oldIdNo);
        q.bindText(QStringLiteral(":OLD_CHULHAJA_ID"), checked.oldDeclNo);
        q.exec();
    }
    if (checked.copyDenied) {
        // One live, unexpired row of the same person under another code, with
        // its TAG1, unless the saved code has such a row already.
        step("copy");
        const QString today = m_db.serverDate();
        Query q(m_db, QStringLiteral(
            "INSERT INTO SAADENYGOODS (PROD_CD, GOOD_S, TAG1, DT_BEGIN, DT_END, CHULHAJA_ID, DT_DEL, REMK1, REMK2, REG_SABUN, REG_DATE) "
            "SELECT :PROD_CD, T.GOOD_S, T.TAG1, T.DT_BEGIN, T.DT_END, T.CHULHAJA_ID, T.DT_DEL, T.REMK1, :REMK2, :REG_SABUN, SYSDATE() "
            "FROM SAADENYGOODS T "
            "WHERE NVL(T.DT_DEL, '0') = '0' AND T.CHULHAJA_ID = :CHULHAJA_ID AND T.PROD_CD <> :PROD_CD AND T.DT_END >= :TODAY "
            "AND NOT EXISTS (SELECT U.PROD_CD FROM SAADENYGOODS U WHERE NVL(U.DT_DEL, '0') = '0' "
            "AND U.CHULHAJA_ID = :CHULHAJA_ID AND U.PROD_CD = :PROD_CD AND U.DT_END >= :TODAY) "
            "ORDER BY T.DT_END DESC, T.GOOD_S LIMIT 1"));
        q.bindText(QStringLiteral(":PROD_CD"), row[PC_PROD_CD]);
        q.bindText(QStringLiteral(":REMK2"), QString::fromUtf8("생산자신규"));
        q.bindText(QStringLiteral(":REG_SABUN"), checked.regSabun);
        q.bindText(QStringLiteral(":CHULHAJA_ID"), row[PC_CHULHAJA_ID]);
        q.bindText(QStringLiteral(":TODAY"), today);
        q.exec();
    }
    step("commit");
    try {
        tx.commit();
    } catch (const vln::db::CommitUnknown& e) {
        if (!committed(row, e.mark(), vln::db::errorText(e)))
            throw vln::db::DbError(ProducerConnectionLostText(e.message()), e.nativeCode());
    }
    return row[PC_PROD_CD];
}

std::optional<TProducer> TdmVLN008::SettleUnknownSave()
{
    if (m_unsettled) {
        const TProducer row = *m_unsettled;
        const bool stored = committed(row, m_unsettledCommit, m_unsettledError);
        m_unsettled.reset();
        // A save onto a producer found stored before that turned out not
        // stored leaves that producer as it was.
        if (stored)
            m_settledStored = row;
    }
    return m_settledStored;
}

// Did the COMMIT whose answer was lost go through? The transaction's own
// identity tells (on PostgreSQL once the lost session has ended, a COMMIT in
// flight included), whatever another desk wrote to the producer since.
// Throws TSaveOutcomeUnknown when the database does not answer within the
// time allowed.
bool TdmVLN008::committed(const TProducer& row, const QString& commit, const QString& lost)
{
    switch (vln::db::settleCommit(m_db, commit, m_commitCheckMs)) {
    case vln::db::CommitFate::Committed:
        return true;
    case vln::db::CommitFate::NotCommitted:
        return false;
    case vln::db::CommitFate::Unknown:
        break;
    }
    m_unsettled = row;
    m_unsettledCommit = commit;
    m_unsettledError = lost;
    throw TSaveOutcomeUnknown(row[PC_PROD_CD], lost);
}

void TdmVLN008::DeleteProducer(const QString& prodCd)
{
    vln::db::Transaction tx(m_db);
    const QString today = m_db.serverDate();
    step("delete");
    Query q(m_db, QStringLiteral("UPDATE SAASHITT SET DT_DEL = :DT_DEL WHERE PROD_CD = :PROD_CD"));
    q.bindText(QStringLiteral(":DT_DEL"), today);
    q.bindText(QStringLiteral(":PROD_CD"), prodCd.trimmed());
    q.exec();
    step("commit");
    try {
        tx.commit();
    } catch (const vln::db::CommitUnknown& e) {
        // Settled by the transaction's own identity, as a save is.
        switch (vln::db::settleCommit(m_db, e.mark(), m_commitCheckMs)) {
        case vln::db::CommitFate::Committed:
            return;
        case vln::db::CommitFate::NotCommitted:
            throw vln::db::DbError(vln::db::errorText(e), e.nativeCode());
        case vln::db::CommitFate::Unknown:
            break;
        }
        throw vln::db::DbError(ProducerDeleteUnknownText(prodCd.trimmed(), vln::db::errorText(e)), e.nativeCode());
    }
}
