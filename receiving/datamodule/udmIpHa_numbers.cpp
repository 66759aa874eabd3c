// Arrival numbers, sheet numbers and line numbers.
//
// An arrival number is the largest of the market and day plus one. Desks that
// share one database reserve inside a write transaction that holds a lock on
// "SBBINWAT/<place>/<date>" (BEGIN IMMEDIATE on SQLite, an advisory transaction
// lock on PostgreSQL) from reading the maximum until the placeholder row is
// committed, so no two desks ever read the same maximum; the primary key of
// SBBINWAT stays the backstop.
#include "receiving/datamodule/udmIpHa_p.h"
#include "receiving/datamodule/udmIpHa_arrivals.h"

#include "common/FailureText.h"
#include "db/ColumnList.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/SqlValues.h"
#include "db/Transaction.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using vln::db::Query;
using vln::db::Transaction;

namespace {

constexpr int kMaxOrderSeqStep = 50;
constexpr int kMaxOrderSeq = 999;

QString numberLockKey(const QString& placeCd, const QString& date)
{
    return QStringLiteral("SBBINWAT/%1/%2").arg(placeCd, date);
}

constexpr qint64 kMaxNumber = std::numeric_limits<qint64>::max();

// A column value as a whole 64-bit number (numbers arrive as doubles or
// integers, a text only when it is all digits); nullopt for anything else.
std::optional<qint64> wholeNumber(const QVariant& v)
{
    bool ok = false;
    switch (v.metaType().id()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        return qint64(d);
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const qint64 x = v.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(x) : std::nullopt;
    }
    default: {
        const qint64 x = v.toLongLong(&ok);
        return ok ? std::optional<qint64>(x) : std::nullopt;
    }
    }
}

TArrivalKey keyOf(const TGiveBack& g)
{
    return TArrivalKey{g.placeCd, g.date, g.inWareNo};
}

// The day's largest arrival number plus one, read as a 64-bit number; 0 when
// the largest is no whole number (never taken as 0).
qint64 nextInWareNo(vln::db::Database& db, const QString& placeCd, const QString& date)
{
    Query next(db, QStringLiteral("SELECT MAX(IN_WARE_NO) FROM SBBINWAT "
                                  "WHERE PLACE_CD = :PLACE_CD AND DT_IN_WARE = :DT_IN_WARE"));
    next.bindText(QStringLiteral(":PLACE_CD"), placeCd).bindDate(QStringLiteral(":DT_IN_WARE"), date);
    const QVariant largest = next.scalar();
    if (largest.isNull())
        return 1;
    if (const std::optional<qint64> m = wholeNumber(largest); m && *m >= 0 && *m < kMaxNumber)
        return *m + 1;
    return 0;
}

// The day counter SAAWARET: SEQ is the arrival number that would come next.
const vln::db::ColumnList& dayCounter()
{
    using vln::db::Column;
    static const vln::db::ColumnList counter(QStringLiteral("SAAWARET"), {{"PLACE_CD", ":PLACE_CD", Column::Key},
                                                                         {"DT_WORK", ":DT_WORK", Column::Key},
                                                                         {"SEQ", ":SEQ"}});
    return counter;
}

QString threeDigits(int n)
{
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

QString TdmIpHa::SheetNoFor(const QString& date, int n) const
{
    if (n < 1)
        return {};
    if (n < 1000)
        return date + PlaceCode + threeDigits(n);
    // Fruit takes the odd digits 3, 5, 7, 9, vegetables the even ones 4, 6, 8.
    const int digit = 2 * (n / 1000) + PlaceNo;
    if (digit > 9)
        return {};
    return date + QString::number(digit) + threeDigits(n % 1000);
}

TdmIpHa::TReservation TdmIpHa::ReserveInWareNo(const QString& date, TCMResult& r)
{
    r = TCMResult{};
    PendingInWareNo = 0;
    PendingSheetNo.clear();
    PendingToken.clear();
    GiveBackPending();
    TGiveBack mine{PlaceCd(), date, QString(), newReservationToken(), 0};
    QString lostCommit;
    int lostTold = 0;
    try {
        Transaction tx(d->db);
        tx.lock(numberLockKey(mine.placeCd, date));
        const qint64 n = nextInWareNo(d->db, mine.placeCd, date);
        if (n < 1) {
            r.Code = CM_ERROR;
            r.Message = QString::fromUtf8("입하번호 생성 오류!!!");
            return {};
        }
        mine.sheetNo = n <= std::numeric_limits<int>::max() ? SheetNoFor(date, int(n)) : QString();
        if (mine.sheetNo.isEmpty()) {
            r.Message = QString::fromUtf8("입하번호가 너무 큽니다: %1").arg(n);
            return {};
        }
        mine.inWareNo = int(n);
        // The placeholder carries the reservation's mark in CAR_NO (the save
        // writes the vehicle number over it): a lost answer to the COMMIT, and
        // every give-back, find exactly this reservation's row by it.
        TArrivalRows(d->db).InsertPlaceholder(keyOf(mine), mine.token, RegSabun());
        tx.commit();
    } catch (const vln::db::CommitUnknown& e) {
        lostCommit = e.mark();
        const vln::db::CommitFate fate = foundAfterLostCommit(mine, e, r);
        lostTold = fate == vln::db::CommitFate::Committed ? 1 : fate == vln::db::CommitFate::NotCommitted ? 0 : -1;
        if (lostTold != 1)
            return TReservation{0, QString(), lostCommit, lostTold};
    } catch (const std::exception& e) {
        // The transaction guard has rolled back: no placeholder is left behind.
        r.Code = CM_ERROR;
        r.Message = vln::db::errorText(e);
        d->db.closeIfBroken();
        return {};
    }
    PendingInWareNo = mine.inWareNo;
    PendingSheetNo = mine.sheetNo;
    PendingToken = mine.token;
    r.Code = CM_OK;
    return TReservation{mine.inWareNo, mine.sheetNo, lostCommit, lostTold};
}

vln::db::CommitFate TdmIpHa::foundAfterLostCommit(const TGiveBack& mine, const vln::db::CommitUnknown& e, TCMResult& r)
{
    const vln::db::CommitFate fate = SettleCommit(e.mark(), mine.sheetNo + QStringLiteral(" reservation"));
    if (fate == vln::db::CommitFate::Committed)
        return fate;
    if (fate == vln::db::CommitFate::Unknown)
        d->giveBacks.push_back(mine); // whichever it was: the mark finds only this reservation
    r.Code = CM_ERROR;
    r.Message = vln::db::errorText(e);
    return fate;
}

QString TdmIpHa::newReservationToken()
{
    // "#" and 16 hexadecimal digits of a random 64-bit number: fits CAR_NO and
    // is no vehicle number.
    return QStringLiteral("#%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

void TdmIpHa::RollbackInWareNo()
{
    if (PendingInWareNo <= 0 || PendingSheetNo.size() != 12)
        return;
    const QString tag = QStringLiteral("ROLLBACK_NEXT_IN_WARE_NO: ");
    WriteLog(tag + PendingSheetNo);
    const TGiveBack mine{PlaceCd(), PendingSheetNo.left(8), PendingSheetNo, PendingToken, PendingInWareNo};
    auto sameAsMine = [&](const TGiveBack& g) {
        return g.placeCd == mine.placeCd && g.date == mine.date && g.inWareNo == mine.inWareNo && g.token == mine.token;
    };
    try {
        try {
            if (!d->db.isOpen())
                udm::openConnection(d->db, d->openOptions, ConnStr, m_connName, m_programDir);
            TArrivalRows(d->db).DeletePlaceholder(keyOf(mine), mine.token);
        } catch (const std::exception&) {
            // A connection lost meanwhile (server restarted): connect again, once.
            d->db.closeIfBroken();
            if (d->db.isOpen() || d->db.inTransaction())
                throw;
            udm::openConnection(d->db, d->openOptions, ConnStr, m_connName, m_programDir);
            TArrivalRows(d->db).DeletePlaceholder(keyOf(mine), mine.token);
        }
        PendingInWareNo = 0;
        std::erase_if(d->giveBacks, sameAsMine);
    } catch (const std::exception& e) {
        WriteLog(tag + udm::oneLine(vln::db::errorText(e)));
        // Kept for GiveBackPending: given back as soon as the database answers.
        if (std::none_of(d->giveBacks.begin(), d->giveBacks.end(), sameAsMine))
            d->giveBacks.push_back(mine);
    }
}

void TdmIpHa::GiveBackPending()
{
    if (d->giveBacks.empty() || d->givingBack || d->db.inTransaction())
        return;
    d->givingBack = true;
    const QString tag = QStringLiteral("ROLLBACK_NEXT_IN_WARE_NO: ");
    try {
        if (!d->db.isOpen())
            udm::openConnection(d->db, d->openOptions, ConnStr, m_connName, m_programDir);
        while (!d->giveBacks.empty()) {
            const TGiveBack g = d->giveBacks.front();
            TArrivalRows(d->db).DeletePlaceholder(keyOf(g), g.token);
            WriteLog(tag + g.sheetNo);
            d->giveBacks.erase(d->giveBacks.begin());
            if (PendingInWareNo == g.inWareNo && PendingToken == g.token && PendingSheetNo == g.sheetNo)
                PendingInWareNo = 0;
        }
    } catch (const std::exception&) {
        // Still unreachable: the next connect, reservation or save tries again.
        d->db.closeIfBroken();
    }
    d->givingBack = false;
}

int TdmIpHa::PendingGiveBacks() const
{
    return int(d->giveBacks.size());
}

vln::db::CommitFate TdmIpHa::SettleCommit(const QString& mark, const QString& what)
{
    const vln::db::CommitFate fate = vln::db::settleCommit(d->db, mark, d->commitCheckMs);
    WriteLog(QStringLiteral("COMMIT_UNKNOWN: ") + what + QLatin1Char(' ') +
             (fate == vln::db::CommitFate::Committed      ? QStringLiteral("committed")
              : fate == vln::db::CommitFate::NotCommitted ? QStringLiteral("not committed")
                                                          : QStringLiteral("unreachable")));
    return fate;
}

void TdmIpHa::UpdateWareCounter(const QString& date, const QString& sheetNo, const QString& inWareNo, TCMResult& r)
{
    r = TCMResult{};
    if (sheetNo.isEmpty())
        return;
    // SEQ holds the arrival number that would come next. One statement creates the
    // row or raises it, never lowers it, whether or not the row existed before.
    const qint64 seq = inWareNo.trimmed().toLongLong() + 1;
    try {
        Query q(d->db, dayCounter().upsert(QStringLiteral("SAAWARET.SEQ IS NULL OR SAAWARET.SEQ < excluded.SEQ")));
        q.bindText(QStringLiteral(":PLACE_CD"), PlaceCd())
            .bindDate(QStringLiteral(":DT_WORK"), date)
            .bindInt(QStringLiteral(":SEQ"), seq);
        q.exec();
        r.Code = CM_OK;
    } catch (const std::exception& e) {
        r.Code = CM_ERROR;
        r.Message = vln::db::errorText(e);
    }
}

QString FixOutcomeUnknownText(const QString& lost)
{
    return vln::outcomeUnknownText(QString::fromUtf8("입하번호정리 결과를 확인하지 못했습니다."),
                                   QString::fromUtf8("정리하는 중에 서버와의 연결이 끊어져 입하번호가 정리되었는지 알 수 없습니다."),
                                   QString::fromUtf8("서버에 다시 연결되면 [입하번호정리] 버튼을 다시 클릭하십시오."), lost);
}

bool TdmIpHa::FixInWareNumbers(const QString& placeCd, const QString& date)
{
    if (!ConnectDatabase(ConnStr))
        return false;
    auto fail = [](const std::exception& e) {
        ShowError(JoinStrings({QString::fromUtf8("처리 중 장애가 발생하였습니다."), vln::db::errorText(e)},
                              QStringLiteral("\r\n")));
        return false;
    };
    // A COMMIT whose answer was lost is settled by the transaction's own
    // identity: committed, the step is done; not committed, it failed as any
    // other failure; not found out in time, the clerk is told so (the repair
    // can run again) and the step counts as failed.
    auto commitSettled = [&](Transaction& tx, const QString& what) {
        try {
            tx.commit();
        } catch (const vln::db::CommitUnknown& e) {
            switch (SettleCommit(e.mark(), what)) {
            case vln::db::CommitFate::Committed:
                return true;
            case vln::db::CommitFate::NotCommitted:
                throw;
            case vln::db::CommitFate::Unknown:
                break;
            }
            ShowError(FixOutcomeUnknownText(vln::db::errorText(e)));
            return false;
        }
        return true;
    };
    // The day's sheets: the numbers that begin with the date, as one key range.
    const QString sheetFrom = date, sheetTo = vln::db::prefixEnd(date);

    // 1. The counter, raised past the largest number of SBBINWAT and SBBSHEET.
    bool counterOk = true;
    try {
        Transaction tx(d->db);
        tx.lock(numberLockKey(placeCd, date));
        qint64 xno[3] = {0, 0, 0}; // 0 counter, 1 SBBINWAT, 2 SBBSHEET
        Query q(d->db, QStringLiteral(
            "SELECT 1 AS FLAG, COALESCE(MAX(IN_WARE_NO), 0) AS XNO FROM SBBINWAT "
            "WHERE PLACE_CD = :PLACE_CD1 AND DT_IN_WARE = :DT_IN_WARE "
            "UNION ALL SELECT 2 AS FLAG, COALESCE(MAX(IN_WARE_NO), 0) AS XNO FROM SBBSHEET "
            "WHERE PLACE_CD = :PLACE_CD2 AND SHEET_NO >= :SHEET_FROM AND SHEET_NO < :SHEET_TO "
            "UNION ALL SELECT 0 AS FLAG, SEQ AS XNO FROM SAAWARET WHERE PLACE_CD = :PLACE_CD0 AND DT_WORK = :DT_WORK"));
        q.bindText(QStringLiteral(":PLACE_CD1"), placeCd)
            .bindDate(QStringLiteral(":DT_IN_WARE"), date)
            .bindText(QStringLiteral(":PLACE_CD2"), placeCd)
            .bindText(QStringLiteral(":SHEET_FROM"), sheetFrom)
            .bindText(QStringLiteral(":SHEET_TO"), sheetTo)
            .bindText(QStringLiteral(":PLACE_CD0"), placeCd)
            .bindDate(QStringLiteral(":DT_WORK"), date);
        q.exec();
        while (q.next()) {
            const qint64 flag = q.integer(0);
            if (flag >= 0 && flag <= 2)
                xno[flag] = q.integer(1);
        }
        q.finish();
        const qint64 m = std::max(xno[1], xno[2]);
        if (m >= xno[0]) {
            // A day without a counter row gets none here; the next save creates it.
            Query u(d->db, dayCounter().update(QStringLiteral("SEQ < :SEQ2")));
            u.bindInt(QStringLiteral(":SEQ"), m + 1)
                .bindText(QStringLiteral(":PLACE_CD"), placeCd)
                .bindDate(QStringLiteral(":DT_WORK"), date)
                .bindInt(QStringLiteral(":SEQ2"), m + 1);
            u.exec();
        }
        counterOk = commitSettled(tx, date + QStringLiteral(" number repair counter"));
    } catch (const std::exception& e) {
        counterOk = fail(e);
    }

    // 2. The arrival rows that sheets of the day have and SBBINWAT lacks.
    bool rowsOk = true;
    try {
        Transaction tx(d->db);
        tx.lock(numberLockKey(placeCd, date));
        TArrivalRows(d->db).InsertMissing(placeCd, sheetFrom, sheetTo);
        rowsOk = commitSettled(tx, date + QStringLiteral(" number repair arrival rows"));
    } catch (const std::exception& e) {
        rowsOk = fail(e);
    }
    // Success only when both steps succeeded.
    return counterOk && rowsOk;
}

int TdmIpHa::OrderSeqLimit() const
{
    // A step not read yet (or read as 0) counts as 1.
    return std::min(13 * std::max(OrderSeqStep, 1) + 1, kMaxOrderSeq);
}

int TdmIpHa::NextOrderSeq(const QString& sheetNo, bool showMessage)
{
    if (!ConnectDatabase(ConnStr))
        return 0;
    const QString sheet = sheetNo.trimmed();
    if (sheet.isEmpty())
        return 1;
    try {
        ReadOrderSeqStep();
        const int next = OrderSeqAfter(LargestOrderSeq(sheet));
        if (next <= OrderSeqLimit())
            return next;
        if (showMessage)
            udm::showAppError(QString::fromUtf8("원장을 추가하여 입력 하십시오."));
        return 0;
    } catch (const std::exception& e) {
        udm::showAppError(vln::db::errorText(e));
        d->db.closeIfBroken();
        return 0;
    }
}

int TdmIpHa::ReadOrderSeqStep()
{
    if (OrderSeqStep > 0)
        return OrderSeqStep;
    Query q(d->db, QStringLiteral("SELECT MAX(x.EX_NM1) FROM SAAEXCDT x WHERE x.EX_CD = :EX_CD AND x.BOL_CD = :BOL_CD"));
    q.bindText(QStringLiteral(":EX_CD"), QStringLiteral("25")).bindText(QStringLiteral(":BOL_CD"), QStringLiteral("01"));
    const QVariant v = q.scalar();
    bool ok = false;
    int step = v.isNull() ? 1 : v.toString().trimmed().toInt(&ok);
    if (!v.isNull() && !ok)
        step = 1;
    OrderSeqStep = std::min(step, kMaxOrderSeqStep);
    return OrderSeqStep;
}

int TdmIpHa::LargestOrderSeq(const QString& sheetNo)
{
    Query q(d->db, QStringLiteral("SELECT COALESCE(MAX(T.ORDER_SEQ), 0) FROM SBBSHETT T WHERE T.SHEET_NO = :SHEET_NO"));
    q.bindText(QStringLiteral(":SHEET_NO"), sheetNo.trimmed());
    return int(q.scalar().toLongLong());
}

int TdmIpHa::OrderSeqAfter(int largest) const
{
    return largest > 0 ? largest + std::max(OrderSeqStep, 1) : 1;
}
