#include "receiving/sheet/SheetSave.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "receiving/sheet/SheetStamp.h"
#include "receiving/datamodule/udmIpHa_p.h"
#include "platform/Utf8.h"

#include <cmath>
#include <set>
#include <memory>

using vln::db::Backend;
using vln::db::CommitUnknown;
using vln::db::DbError;
using vln::db::Query;
using vln::db::Transaction;

const QString SaveHeadlineMaster = QString::fromUtf8("원장 마스터 저장 중 에러가 발생했습니다.");
const QString SaveHeadlineDetail = QString::fromUtf8("원장 디테일 저장 중 에러가 발생했습니다.");

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDashes = QString(50, QLatin1Char('-'));
const QString kRefused = QString::fromUtf8("☞");

using vln::u;

// One line of the save, numbered.
struct LineWrite {
    int row = 0, n = 0;
    QString decl;
};

// A refusal that saving again cannot mend (no hint).
struct Refusal {
    int code;
    QString detail;
};

} // namespace

QString SheetChangedText()
{
    return kRefused + QStringLiteral("\r") + u("다른 자리에서 이 원장을 먼저 저장하였습니다.") + QStringLiteral("\r") +
           u("원장을 다시 조회(F2)하여 바뀐 내용을 확인한 뒤 고쳐서 저장하십시오.");
}

QString OutcomeUnknownText(const QString& sheetNo, const QString& error)
{
    return u("원장 저장 결과를 확인하지 못했습니다.") + kCrLf + u("저장하는 중에 서버와의 연결이 끊어져 원장번호 ") + sheetNo +
           u(" 이(가) 저장되었는지 알 수 없습니다.") + kCrLf + u("서버에 다시 연결되면 원장번호를 조회(F2)하여 저장 여부를 확인하십시오.") +
           kCrLf + kDashes + kCrLf + error + kCrLf;
}

QString SaveFailureText(const QString& headline, const QString& detail, bool forceHint)
{
    QString hint;
    if (forceHint || !detail.contains(kRefused))
        hint = u("다시 저장 버튼(F1 또는 F5)을 클릭해 주십시오.") + kCrLf + kDashes + kCrLf + u("동일한 문제가 계속 되면,") +
               kCrLf + u("[입하번호정리] 버튼을 클릭하십시오.") + kCrLf;
    return headline + kCrLf + u("저장이 취소 되었습니다.") + kCrLf + hint + kCrLf + kDashes + kCrLf + detail + kCrLf;
}

void ApplySaveOutcome(TSheetRows& rows, const TSaveOutcome& o)
{
    for (const auto& [r, n] : o.lineNumbers)
        rows.setText(r, colOrderSeq, QString::number(n));
    for (int r : o.writtenRows)
        rows.setText(r, colSaved, QStringLiteral("1"));
    for (int r = 0; r < rows.count(); ++r)
        rows.setEdited(r, false);
}

void TSheetSave::step(const QString& table)
{
    ++m_index;
    if (beforeStatement)
        beforeStatement(m_index, table);
}

TSaveOutcome TSheetSave::run(const THeaderValues& h, const std::vector<TRecBuff>& lines, const TResultVal& changes)
{
    TSaveOutcome out;
    stats = TSaveStats{};
    m_index = 0;
    if (changes.Code <= 0 && changes.Detail <= 0) {
        out.result = TCMResult{CM_UNCHANGED, u("변경된 내역이 없습니다.")};
        return out;
    }
    vln::db::Database& db = m_dm.Db();
    const QString date = h.date;
    const QString placeCd = m_dm.PlaceCd();
    const QString regSabun = m_dm.RegSabun();
    const QString carNo = h.carNo.trimmed().isEmpty() ? QStringLiteral("0000") : h.carNo;
    const bool isNew = h.sheetNo.trimmed().size() != 12;
    QString sheetNo = h.sheetNo.trimmed();
    int inWareNo = h.inWareNo.trimmed().toInt();
    // Reservations that could not be given back while the database was out of
    // reach go back first.
    m_dm.GiveBackPending();
    m_dm.PendingInWareNo = 0;

    if (isNew) {
        TCMResult res;
        try {
            step(QStringLiteral("SBBINWAT"));
            m_dm.ReserveInWareNo(date, res);
        } catch (const std::exception& e) {
            res = TCMResult{CM_ERROR, udm::exceptionText(e)};
        }
        // Its lock (PostgreSQL), the largest number and the placeholder row.
        const int reservation = db.backend() == Backend::PostgreSQL ? 3 : 2;
        stats.statements += reservation;
        stats.prepares += reservation;
        if (res.Code != CM_OK) {
            out.result = TCMResult{CM_NONE, SaveFailureText(SaveHeadlineMaster, res.Message, true)};
            out.numbersGivenBack = true;
            return out;
        }
        ++stats.commits;
        sheetNo = m_dm.PendingSheetNo;
        inWareNo = m_dm.PendingInWareNo;
    }
    const QString inWareText = QStringLiteral("%1").arg(inWareNo, 3, 10, QLatin1Char('0'));

    QString detail;      // the step's own text
    bool master = true;  // which headline a failure takes
    std::vector<std::pair<int, int>> numbers;
    std::vector<int> written;
    bool failed = true;
    bool sheetFull = false;
    TSheetStamp before;   // the stored sheet when this save locked it
    TSheetStamp expected; // the stored sheet as this save leaves it
    bool merged = false;  // another desk changed lines this save keeps
    std::set<int> writtenNos;
    QString lost;        // the error of a COMMIT whose answer was lost
    // The line-number step is read once per run, before any transaction.
    if (changes.Detail > 0 && m_dm.OrderSeqStep <= 0)
        m_dm.NextOrderSeq(isNew ? sheetNo : h.sheetNo.trimmed(), false);
    try {
        Transaction tx(db);
        auto prepared = [&](const QString& sql) {
            ++stats.prepares;
            return std::make_unique<Query>(db, sql);
        };
        auto exec = [&](Query& q, const QString& table) {
            detail = QStringLiteral("Table: %1 ").arg(table);
            step(table);
            ++stats.statements;
            q.exec();
        };

        // ---- the sheet as this desk last saw it (existing sheets): locked, and
        // written only while nobody has changed it since
        if (!isNew) {
            detail = QStringLiteral("Table: SBBSHEET ");
            step(QStringLiteral("SBBSHEET"));
            // PostgreSQL takes the sheet's lock in a statement of its own.
            const int reads = db.backend() == Backend::PostgreSQL ? 2 : 1;
            stats.statements += reads;
            stats.prepares += reads;
            const TSheetStampRead now = ReadSheetStamp(db, sheetNo, true);
            if (!now.exists())
                throw Refusal{CM_SHEET_GONE, kRefused + QStringLiteral("\r") + u("찾는 입하번호가 없습니다.")};
            if (now.uptCnt > 0 || now.auctionedLines > 0)
                throw Refusal{CM_AUCTION_STARTED, kRefused + QStringLiteral("\r") + u("경매가 진행된 원장번호 입니다.")};
            before = now.stamp;
            merged = !(before == loadedStamp);
            if (merged) {
                // Refused when the header, or a line this save writes, is not
                // as this desk saw it.
                if (before.header != loadedStamp.header)
                    throw Refusal{CM_SHEET_CHANGED, SheetChangedText()};
                for (const TRecBuff& l : lines) {
                    const int n = l.LineNo;
                    if (changes.Detail <= 0 || n <= 0 || l.SaleFlag != QLatin1String("0") ||
                        (!l.Edited && l.SavedFlag != 0 && changes.Detail < 2))
                        continue;
                    const auto stored = before.lines.find(n), seen = loadedStamp.lines.find(n);
                    if (stored == before.lines.end() && seen == loadedStamp.lines.end())
                        continue;
                    if (stored == before.lines.end() && storedLinesMustExist)
                        continue; // refused below as a line that is no longer there
                    if (stored == before.lines.end() || seen == loadedStamp.lines.end() || stored->second != seen->second)
                        throw Refusal{CM_SHEET_CHANGED, SheetChangedText()};
                }
            }
        }

        // ---- header step
        if (isNew) {
            TCMResult counter;
            detail = QStringLiteral("Table: SAAWARET ");
            step(QStringLiteral("SAAWARET"));
            ++stats.statements;
            ++stats.prepares;
            m_dm.UpdateWareCounter(date, sheetNo, inWareText, counter);
            if (counter.Code != CM_OK)
                throw DbError(counter.Message);
        }
        {
            auto q = prepared(isNew
                ? QStringLiteral(
                      "INSERT INTO SBBSHEET (SHEET_NO, PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_NO, TOT_IN_QTY, TOT_SA_QTY, "
                      "TOT_SA_AMT, TOT_TR_AMT, TOT_DSTR_AMT, TOT_UNLOAD_AMT, TOT_COMP_AMT, ETC_DED, CAR_NO, DS_AUCT, "
                      "DS_HOLD, DS_EXCT, DS_EXG, UPT_CNT, DT_REG, REG_SABUN) VALUES (:SHEET_NO, :PLACE_CD, :DT_IN_WARE, "
                      ":IN_WARE_NO, :SHIP_NO, :TOT_IN_QTY, 0, 0, 0, :TOT_DSTR_AMT, :TOT_UNLOAD_AMT, 0, :ETC_DED, "
                      ":CAR_NO, :DS_AUCT, NULL, NULL, 'Y', 0, SYSDATE(), :REG_SABUN)")
                : QStringLiteral(
                      "UPDATE SBBSHEET SET PLACE_CD = :PLACE_CD, DT_IN_WARE = :DT_IN_WARE, IN_WARE_NO = :IN_WARE_NO, "
                      "SHIP_NO = :SHIP_NO, TOT_IN_QTY = :TOT_IN_QTY, TOT_SA_QTY = 0, TOT_SA_AMT = 0, TOT_TR_AMT = 0, "
                      "TOT_DSTR_AMT = :TOT_DSTR_AMT, TOT_UNLOAD_AMT = :TOT_UNLOAD_AMT, TOT_COMP_AMT = 0, "
                      "ETC_DED = :ETC_DED, CAR_NO = :CAR_NO, DS_AUCT = :DS_AUCT, DS_HOLD = NULL, DS_EXCT = NULL, "
                      "DS_EXG = 'Y', DT_REG = SYSDATE(), REG_SABUN = :REG_SABUN WHERE SHEET_NO = :SHEET_NO "
                      // The first statement of the transaction locks the sheet's row, and only
                      // a sheet that still waits for its auction is written.
                      "AND UPT_CNT = 0 AND NOT EXISTS (SELECT 1 FROM SBBSALEFLAG f WHERE f.SHEET_NO = :FLAG_SHEET "
                      "AND f.NOTS <> '0')"));
            q->bindText(QStringLiteral(":SHEET_NO"), sheetNo)
                .bindText(QStringLiteral(":PLACE_CD"), placeCd)
                .bindDate(QStringLiteral(":DT_IN_WARE"), date)
                .bindInt(QStringLiteral(":IN_WARE_NO"), inWareNo)
                .bindText(QStringLiteral(":SHIP_NO"), h.shipCode.trimmed())
                .bindDouble(QStringLiteral(":TOT_IN_QTY"), h.totalQuantity)
                .bindDouble(QStringLiteral(":TOT_DSTR_AMT"), h.totalFreight)
                .bindDouble(QStringLiteral(":TOT_UNLOAD_AMT"), h.totalUnloading)
                .bindDouble(QStringLiteral(":ETC_DED"), h.otherDeduction)
                .bindText(QStringLiteral(":CAR_NO"), carNo)
                .bindText(QStringLiteral(":DS_AUCT"), QStringLiteral("1"))
                .bindText(QStringLiteral(":REG_SABUN"), regSabun);
            if (!isNew)
                q->bindText(QStringLiteral(":FLAG_SHEET"), sheetNo);
            exec(*q, QStringLiteral("SBBSHEET"));
            if (q->rowsAffected() != 1) {
                if (isNew)
                    throw DbError(u("원장번호 %1 의 헤더를 쓰지 못했습니다.").arg(sheetNo));
                // Why not: deleted, or its auction has begun on another desk.
                auto why = prepared(QStringLiteral("SELECT h.UPT_CNT FROM SBBSHEET h WHERE h.SHEET_NO = :SHEET_NO"));
                why->bindText(QStringLiteral(":SHEET_NO"), sheetNo);
                exec(*why, QStringLiteral("SBBSHEET"));
                if (!why->next())
                    throw Refusal{CM_SHEET_GONE, kRefused + QStringLiteral("\r") + u("찾는 입하번호가 없습니다.")};
                throw Refusal{CM_AUCTION_STARTED, kRefused + QStringLiteral("\r") + u("경매가 진행된 원장번호 입니다.")};
            }
        }
        {
            // A new sheet turns its own reservation row into the arrival row; an
            // existing sheet updates its row, or writes it again when it is gone.
            auto q = prepared(QStringLiteral(
                "UPDATE SBBINWAT SET SHIP_CD = :SHIP_CD, TOT_IN_QTY = :TOT_IN_QTY, CAR_NO = :CAR_NO, "
                "DSTR_AMT = :DSTR_AMT, DT_DSTR = :DT_DSTR, REG_SABUN = :REG_SABUN WHERE PLACE_CD = :PLACE_CD "
                "AND DT_IN_WARE = :DT_IN_WARE AND IN_WARE_NO = :IN_WARE_NO") +
                (isNew ? QStringLiteral(" AND SHIP_CD = '000000'") : QString()));
            auto bindArrival = [&](Query& a) {
                a.bindText(QStringLiteral(":SHIP_CD"), h.shipCode.trimmed())
                    .bindDouble(QStringLiteral(":TOT_IN_QTY"), h.totalQuantity)
                    .bindText(QStringLiteral(":CAR_NO"), carNo)
                    .bindDouble(QStringLiteral(":DSTR_AMT"), h.totalFreight)
                    .bindDate(QStringLiteral(":DT_DSTR"), date)
                    .bindText(QStringLiteral(":REG_SABUN"), regSabun)
                    .bindText(QStringLiteral(":PLACE_CD"), placeCd)
                    .bindDate(QStringLiteral(":DT_IN_WARE"), date)
                    .bindInt(QStringLiteral(":IN_WARE_NO"), inWareNo);
            };
            bindArrival(*q);
            exec(*q, QStringLiteral("SBBINWAT"));
            if (q->rowsAffected() != 1) {
                if (isNew)
                    throw DbError(u("입하번호 %1 의 예약이 없습니다.").arg(inWareNo));
                auto ins = prepared(QStringLiteral(
                    "INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD, TOT_IN_QTY, CAR_NO, DSTR_AMT, "
                    "DT_DSTR, REG_SABUN) VALUES (:PLACE_CD, :DT_IN_WARE, :IN_WARE_NO, :SHIP_CD, :TOT_IN_QTY, :CAR_NO, "
                    ":DSTR_AMT, :DT_DSTR, :REG_SABUN)"));
                bindArrival(*ins);
                exec(*ins, QStringLiteral("SBBINWAT"));
            }
        }
        {
            detail = QStringLiteral("Table: SHEET_GONGJE ");
            if (!isNew) {
                auto del = prepared(QStringLiteral("DELETE FROM SHEET_GONGJE WHERE SHEET_NO = :SHEET_NO"));
                del->bindText(QStringLiteral(":SHEET_NO"), sheetNo);
                exec(*del, QStringLiteral("SHEET_GONGJE"));
            }
            if (h.totalUnloading > 0 || h.totalFreight > 0) {
                auto ins = prepared(QStringLiteral(
                    "INSERT INTO SHEET_GONGJE (SHEET_NO, UNL_VAL, FRE_VAL, ETC_VAL, UNL_IND, FRE_IND, ETC_IND, REG_USER) "
                    "VALUES (:SHEET_NO, :UNL_VAL, :FRE_VAL, -1, -1, -1, -1, :REG_USER)"));
                ins->bindText(QStringLiteral(":SHEET_NO"), sheetNo)
                    .bindDouble(QStringLiteral(":UNL_VAL"), h.totalUnloading > 0 ? h.totalUnloading : -1)
                    .bindDouble(QStringLiteral(":FRE_VAL"), h.totalFreight > 0 ? h.totalFreight : -1)
                    .bindText(QStringLiteral(":REG_USER"), regSabun);
                exec(*ins, QStringLiteral("SHEET_GONGJE"));
            }
        }
        detail.clear();

        // ---- lines: numbered first, then written with one statement per table
        master = false;
        if (changes.Detail > 0) {
            std::vector<LineWrite> writes;
            int lastNo = 0;
            for (int r = 0; r < int(lines.size()); ++r) {
                const TRecBuff& l = lines[size_t(r)];
                if (l.SaleFlag != QLatin1String("0"))
                    continue;
                int n = l.LineNo;
                if (!isNew && !l.Edited && l.SavedFlag != 0 && changes.Detail < 2 && n > 0)
                    continue;
                if (storedLinesMustExist && !isNew && l.SavedFlag != 0 && n > 0) {
                    // The stored line is written again only while it is there.
                    auto there = prepared(QStringLiteral(
                        "SELECT COUNT(*) FROM SBBSHETT T WHERE T.SHEET_NO = :SHEET_NO AND T.SEQ = 0 "
                        "AND T.ORDER_SEQ = :ORDER_SEQ"));
                    there->bindText(QStringLiteral(":SHEET_NO"), sheetNo).bindInt(QStringLiteral(":ORDER_SEQ"), n);
                    exec(*there, QStringLiteral("SBBSHETT"));
                    if (!there->next() || there->integer(0) == 0)
                        throw Refusal{CM_ERROR, kRefused + QStringLiteral("\r") + u("아직 저장되지 않은 데이터이거나") +
                                                    QStringLiteral("\r") + u("존재하지 않는 데이터 입니다.")};
                }
                if (n <= 0) {
                    // The sheet's largest line number plus the step.
                    const int stepSize = std::max(m_dm.OrderSeqStep, 1);
                    if (lastNo > 0) {
                        n = lastNo + stepSize;
                    } else if (isNew) {
                        n = 1; // a new sheet has no line yet
                    } else {
                        auto max = prepared(QStringLiteral(
                            "SELECT COALESCE(MAX(T.ORDER_SEQ), 0) FROM SBBSHETT T WHERE T.SHEET_NO = :SHEET_NO"));
                        max->bindText(QStringLiteral(":SHEET_NO"), sheetNo);
                        exec(*max, QStringLiteral("SBBSHETT"));
                        const int x = max->next() ? int(max->integer(0)) : 0;
                        n = x > 0 ? x + stepSize : 1;
                    }
                    if (n > m_dm.OrderSeqLimit()) {
                        sheetFull = true;
                        throw Refusal{CM_ERROR, u("순번부여시 장애가 발생하였습니다.")};
                    }
                    lastNo = n;
                    numbers.emplace_back(r, n);
                }
                LineWrite w;
                w.row = r;
                w.n = n;
                w.decl = l.DeclarationNo.isEmpty() ? QStringLiteral("0") : l.DeclarationNo;
                writes.push_back(w);
                writtenNos.insert(w.n);
            }
            if (!writes.empty()) {
                const QString prod = h.producerName.trimmed().left(5);
                const int k = int(writes.size());
                // The goods columns that the sheet line and the arrival line share.
                auto bindGoods = [&](Query& q, const TRecBuff& l, const QString& i) {
                    q.bindText(QStringLiteral(":PROD_NM") + i, prod)
                        .bindText(QStringLiteral(":GOOD_S") + i, l.ItemCode)
                        .bindText(QStringLiteral(":SPEC_CD") + i, l.UnitCode)
                        .bindText(QStringLiteral(":PACG_CD") + i, l.PackageCode)
                        .bindText(QStringLiteral(":SIZE_CD") + i, l.SizeCode)
                        .bindText(QStringLiteral(":QUAL_CD") + i, l.QualityCode)
                        .bindText(QStringLiteral(":PROD_PLACE") + i, l.ProdPlaceCode)
                        .bindDouble(QStringLiteral(":WEIGHT") + i, l.Weight.value())
                        .bindInt(QStringLiteral(":CART") + i, l.Quantity);
                };
                auto line = prepared(vln::db::multiRowStatement(
                    QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, PROD_NM, GOOD_S, SPEC_CD, PACG_CD, "
                                   "SIZE_CD, QUAL_CD, PROD_PLACE, PACK_CD, YN_TESTI, YN_PALLET, WEIGHT, CART, CONTR_PR, "
                                   "SA_AMT, DSTR_AMT, TR_AMT, UNLOAD_AMT, COMP_AMT, ETC_DED, TR_RATE, TRUST_AMT, BRO_CD, "
                                   "DS_HOLD, DT_SALE, DS_AUCT, DS_SEND, KYU_CHECK, CHULHAJA_ID) VALUES "),
                    QStringLiteral("(:SHEET_NO, 0, :ORDER_SEQ, :PROD_NM, :GOOD_S, :SPEC_CD, :PACG_CD, :SIZE_CD, "
                                   ":QUAL_CD, :PROD_PLACE, NULL, 'N', 'N', :WEIGHT, :CART, 0, 0, :DSTR_AMT, 0, "
                                   ":UNLOAD_AMT, 0, 0, COALESCE((SELECT MAX(g.GOOD_RATE) FROM SAAGOOST g "
                                   "WHERE g.GOOD_S = :RATE_GOOD AND g.GOOD_RATE > 0), :DEF_RATE), 0, NULL, NULL, "
                                   ":DT_SALE, :DS_AUCT, :DS_SEND, :KYU_CHECK, :CHULHAJA_ID)"),
                    k,
                    isNew ? QString()
                          : QStringLiteral(
                                " ON CONFLICT (SHEET_NO, SEQ, ORDER_SEQ) DO UPDATE SET PROD_NM = excluded.PROD_NM, "
                                "GOOD_S = excluded.GOOD_S, SPEC_CD = excluded.SPEC_CD, PACG_CD = excluded.PACG_CD, "
                                "SIZE_CD = excluded.SIZE_CD, QUAL_CD = excluded.QUAL_CD, "
                                "PROD_PLACE = excluded.PROD_PLACE, PACK_CD = NULL, YN_TESTI = 'N', YN_PALLET = 'N', "
                                "WEIGHT = excluded.WEIGHT, CART = excluded.CART, CONTR_PR = 0, SA_AMT = 0, "
                                "DSTR_AMT = excluded.DSTR_AMT, TR_AMT = 0, UNLOAD_AMT = excluded.UNLOAD_AMT, "
                                "COMP_AMT = 0, ETC_DED = 0, TR_RATE = excluded.TR_RATE, TRUST_AMT = 0, BRO_CD = NULL, "
                                "DS_HOLD = NULL, DT_SALE = excluded.DT_SALE, DS_AUCT = excluded.DS_AUCT, "
                                "DS_SEND = excluded.DS_SEND, KYU_CHECK = excluded.KYU_CHECK, "
                                "CHULHAJA_ID = excluded.CHULHAJA_ID")));
                auto flag = prepared(vln::db::multiRowStatement(
                    QStringLiteral("INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, SECT, NOTS) VALUES "),
                    QStringLiteral("(:SHEET_NO, :ORDER_SEQ, :SECT, '0')"), k,
                    isNew ? QString()
                          : QStringLiteral(" ON CONFLICT (SHEET_NO, ORDER_SEQ) DO UPDATE SET SECT = excluded.SECT, "
                                           "NOTS = '0'")));
                auto arrival = prepared(vln::db::multiRowStatement(
                    QStringLiteral("INSERT INTO SBBINWTT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SEQ, PROD_NM, GOOD_S, "
                                   "SPEC_CD, PACG_CD, SIZE_CD, QUAL_CD, PROD_PLACE, WEIGHT, CART, PACK_CD, YN_TESTI, "
                                   "YN_PALLET) VALUES "),
                    QStringLiteral("(:PLACE_CD, :DT_IN_WARE, :IN_WARE_NO, :SEQ, :PROD_NM, :GOOD_S, :SPEC_CD, "
                                   ":PACG_CD, :SIZE_CD, :QUAL_CD, :PROD_PLACE, :WEIGHT, :CART, NULL, 'N', 'N')"),
                    k,
                    isNew ? QString()
                          : QStringLiteral(
                                " ON CONFLICT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SEQ) DO UPDATE SET "
                                "PROD_NM = excluded.PROD_NM, GOOD_S = excluded.GOOD_S, SPEC_CD = excluded.SPEC_CD, "
                                "PACG_CD = excluded.PACG_CD, SIZE_CD = excluded.SIZE_CD, QUAL_CD = excluded.QUAL_CD, "
                                "PROD_PLACE = excluded.PROD_PLACE, WEIGHT = excluded.WEIGHT, CART = excluded.CART, "
                                "PACK_CD = NULL, YN_TESTI = 'N', YN_PALLET = 'N'")));
                for (int j = 0; j < k; ++j) {
                    const LineWrite& w = writes[size_t(j)];
                    const TRecBuff& l = lines[size_t(w.row)];
                    const QString i = QStringLiteral("_%1").arg(j);
                    line->bindText(QStringLiteral(":SHEET_NO") + i, sheetNo)
                        .bindInt(QStringLiteral(":ORDER_SEQ") + i, w.n)
                        .bindInt(QStringLiteral(":DSTR_AMT") + i, l.Freight)
                        .bindInt(QStringLiteral(":UNLOAD_AMT") + i, l.UnloadingFee)
                        .bindText(QStringLiteral(":RATE_GOOD") + i, l.ItemCode)
                        .bindDouble(QStringLiteral(":DEF_RATE") + i, h.feeRate)
                        .bindDate(QStringLiteral(":DT_SALE") + i, sheetNo.left(8))
                        .bindText(QStringLiteral(":DS_AUCT") + i, QStringLiteral("1"))
                        .bindText(QStringLiteral(":DS_SEND") + i, h.payCode)
                        .bindText(QStringLiteral(":KYU_CHECK") + i, l.Standard ? QStringLiteral("1") : QStringLiteral("0"))
                        .bindText(QStringLiteral(":CHULHAJA_ID") + i, w.decl);
                    bindGoods(*line, l, i);
                    flag->bindText(QStringLiteral(":SHEET_NO") + i, sheetNo)
                        .bindInt(QStringLiteral(":ORDER_SEQ") + i, w.n)
                        .bindText(QStringLiteral(":SECT") + i, h.sector.trimmed());
                    arrival->bindText(QStringLiteral(":PLACE_CD") + i, placeCd)
                        .bindDate(QStringLiteral(":DT_IN_WARE") + i, date)
                        .bindInt(QStringLiteral(":IN_WARE_NO") + i, inWareNo)
                        .bindInt(QStringLiteral(":SEQ") + i, w.n);
                    bindGoods(*arrival, l, i);
                    written.push_back(w.row);
                }
                exec(*line, QStringLiteral("SBBSHETT"));
                exec(*flag, QStringLiteral("SBBSALEFLAG"));
                exec(*arrival, QStringLiteral("SBBINWTT"));
            }
        }
        // Lines of another desk kept: the header's totals follow the stored lines.
        if (merged)
            WriteTotalsFromLines(db, sheetNo, regSabun, [&](const QString& table) {
                detail = QStringLiteral("Table: %1 ").arg(table);
                step(table);
                ++stats.statements;
            });
        // What the stored sheet will be once this transaction commits.
        detail = QStringLiteral("Table: SBBSHETT ");
        step(QStringLiteral("SBBSHETT"));
        ++stats.statements;
        ++stats.prepares;
        expected = ReadSheetStamp(db, sheetNo).stamp;
        detail = QStringLiteral("COMMIT ");
        step(QStringLiteral("COMMIT"));
        try {
            tx.commit();
        } catch (const CommitUnknown& e) {
            lost = udm::exceptionText(e);
        }
        ++stats.commits;
        failed = false;
    } catch (const Refusal& f) {
        out.result.Code = f.code;
        out.result.Message = f.code == CM_ERROR && !f.detail.contains(kRefused)
                                 ? f.detail // the line-number failure stands alone
                                 : SaveFailureText(f.code == CM_AUCTION_STARTED ? SaveHeadlineDetail : SaveHeadlineMaster,
                                                   f.detail);
    } catch (const std::exception& e) {
        out.result.Code = CM_ERROR;
        out.result.Message = SaveFailureText(master ? SaveHeadlineMaster : SaveHeadlineDetail,
                                             detail + QStringLiteral("\r") + udm::exceptionText(e));
    }
    if (failed) {
        // Failed: the transaction guard has rolled back; the reservation goes back.
        // Boxes only now: no window message runs while a transaction is open.
        if (sheetFull)
            udm::showAppError(u("원장을 추가하여 입력 하십시오."));
        if (isNew) {
            m_dm.RollbackInWareNo();
            out.numbersGivenBack = true;
        }
        return out;
    }
    if (!lost.isEmpty()) {
        // Did the COMMIT go through? Connect again and compare the stored sheet
        // with what this save wrote. A new sheet exists only if it went through
        // (nobody else can hold its reserved number); an existing one carries
        // this save's stamp, or still the stamp it had before.
        enum { Saved, NotSaved, ChangedMeanwhile } found = NotSaved;
        const bool answered = udm::retryReconnecting(db, m_dm.CommitCheckMs(), [&] {
            const TSheetStampRead now = ReadSheetStamp(db, sheetNo);
            if (isNew)
                found = now.exists() ? Saved : NotSaved;
            else
                found = now.stamp == expected ? Saved : now.stamp == before ? NotSaved : ChangedMeanwhile;
        });
        m_dm.WriteLog(QStringLiteral("COMMIT_UNKNOWN: ") + sheetNo + QLatin1Char(' ') +
                      (!answered ? QStringLiteral("unreachable")
                                 : found == Saved ? QStringLiteral("saved") : QStringLiteral("not saved")));
        if (!answered) {
            // Nothing is given back now: the sheet may hold its number. A
            // placeholder still marked as this reservation's (so no sheet has
            // it) goes back once the database answers.
            if (isNew) {
                m_dm.RollbackInWareNo();
                m_dm.PendingInWareNo = 0;
            }
            out.result = TCMResult{CM_OUTCOME_UNKNOWN, OutcomeUnknownText(sheetNo, lost)};
            out.sheetNo = sheetNo;
            out.inWareNo = isNew ? inWareText : h.inWareNo;
            return out;
        }
        if (found != Saved) {
            if (found == ChangedMeanwhile)
                out.result = TCMResult{CM_SHEET_CHANGED, SaveFailureText(SaveHeadlineMaster, SheetChangedText())};
            else
                out.result = TCMResult{CM_ERROR, SaveFailureText(SaveHeadlineDetail, QStringLiteral("COMMIT \r") + lost)};
            if (isNew) {
                m_dm.RollbackInWareNo();
                out.numbersGivenBack = true;
            }
            return out;
        }
    }
    m_dm.PendingInWareNo = 0;
    out.result = TCMResult{CM_OK, QString()};
    out.stamp = expected;
    if (merged) {
        // What this desk has not seen stays unseen: a line another desk
        // changed, added or deleted keeps this desk's old view in the stamp,
        // so that writing it later is refused.
        std::set<int> all;
        for (const auto& [n, d] : before.lines)
            all.insert(n);
        for (const auto& [n, d] : loadedStamp.lines)
            all.insert(n);
        for (int n : all) {
            const auto b = before.lines.find(n), l = loadedStamp.lines.find(n);
            const bool unchanged = b != before.lines.end() && l != loadedStamp.lines.end() && b->second == l->second;
            if (unchanged || writtenNos.count(n))
                continue;
            if (l != loadedStamp.lines.end())
                out.stamp.lines[n] = l->second;
            else
                out.stamp.lines.erase(n);
        }
    }
    out.sheetNo = sheetNo;
    // A saved sheet keeps the arrival number as the screen shows it (as loaded).
    out.inWareNo = isNew ? inWareText : h.inWareNo;
    out.lineNumbers = std::move(numbers);
    out.writtenRows = std::move(written);
    return out;
}
