#include "receiving/sheet/SheetSave.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "receiving/sheet/SheetLineRows.h"
#include "receiving/sheet/SheetStamp.h"
#include "receiving/sheet/SheetVerify.h"
#include "platform/Utf8.h"
#include "common/FailureText.h"

#include <algorithm>
#include <set>

using vln::db::CommitUnknown;
using vln::db::DbError;
using vln::db::Transaction;

const QString SaveHeadlineMaster = QString::fromUtf8("원장 마스터 저장 중 에러가 발생했습니다.");
const QString SaveHeadlineDetail = QString::fromUtf8("원장 디테일 저장 중 에러가 발생했습니다.");
const QString RefusedHeadlineSave = QString::fromUtf8("원장을 저장하지 않았습니다.");
const QString RefusedHeadlineDelete = QString::fromUtf8("원장을 삭제하지 않았습니다.");

namespace {

using vln::kCrLf;
const QString& kDashes = vln::kDashes50;
const QString kRefused = QString::fromUtf8("☞");

using vln::u;

// A refusal that saving again cannot mend (no hint).
struct Refusal {
    int code;
    QString detail;
};

QString refused(const char* text)
{
    return kRefused + QStringLiteral("\r") + u(text);
}

} // namespace

QString SheetChangedText()
{
    return kRefused + QStringLiteral("\r") + u("다른 자리에서 이 원장을 먼저 저장하였습니다.") + QStringLiteral("\r") +
           u("원장을 다시 조회(F2)하여 바뀐 내용을 확인한 뒤 고쳐서 저장하십시오.");
}

QString SheetChangedRefusal(const QString& headline)
{
    return vln::failureText(headline, SheetChangedText()) + kCrLf;
}

QString OutcomeUnknownText(const QString& sheetNo, const QString& error)
{
    return vln::outcomeUnknownText(u("원장 저장 결과를 확인하지 못했습니다."),
                                   u("저장하는 중에 서버와의 연결이 끊어져 원장번호 ") + sheetNo + u(" 이(가) 저장되었는지 알 수 없습니다."),
                                   u("서버에 다시 연결되면 원장번호를 조회(F2)하여 저장 여부를 확인하십시오."), error) +
           kCrLf;
}

QString SaveFailureText(const QString& headline, const QString& detail, bool forceHint)
{
    QString hint;
    if (forceHint || !detail.contains(kRefused))
        hint = u("다시 저장 버튼(F1 또는 F5)을 클릭해 주십시오.") + kCrLf + kDashes + kCrLf + u("동일한 문제가 계속 되면,") +
               kCrLf + u("[입하번호정리] 버튼을 클릭하십시오.") + kCrLf;
    return headline + kCrLf + u("저장이 취소 되었습니다.") + kCrLf + hint + kCrLf + kDashes + kCrLf + detail + kCrLf;
}

void TUnsettledSave::rowRemoved(int r)
{
    std::erase_if(saved.lineNumbers, [r](const std::pair<int, int>& p) { return p.first == r; });
    std::erase(saved.writtenRows, r);
    for (auto& [row, n] : saved.lineNumbers)
        row -= row > r ? 1 : 0;
    for (int& row : saved.writtenRows)
        row -= row > r ? 1 : 0;
}

bool TUnsettledSave::wroteRow(int r) const
{
    return std::find(saved.writtenRows.begin(), saved.writtenRows.end(), r) != saved.writtenRows.end();
}

void ApplyStoredSave(TSheetRows& rows, const TStoredSave& s)
{
    for (const auto& [r, n] : s.lineNumbers)
        if (r < rows.count())
            rows.setText(r, colOrderSeq, QString::number(n));
    for (int r : s.writtenRows)
        if (r < rows.count())
            rows.setText(r, colSaved, QStringLiteral("1"));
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

// One run of the save: its steps in order and what they have found out.
struct TSheetSave::Run {
    Run(TSheetSave& saver, const THeaderValues& h, const std::vector<TRecBuff>& lines, const TResultVal& changes);
    TSaveOutcome go();

private:
    bool readLineStep(TSaveOutcome& out);
    bool reserve(TSaveOutcome& out);
    void write();
    void checkStamp();
    void checkOneHeaderValue();
    bool changedUnderThisSave() const;
    bool writesLine(const TRecBuff& l) const;
    void saveSheetHeader();
    void writeArrivalRow();
    std::vector<TLineWrite> numberLines();
    int nextLineNo(int lastNo);
    void saveSheetLines();
    TSaveOutcome steps();
    TSaveOutcome failed(TCMResult result);
    bool settleLostCommit(TSaveOutcome& out);
    // What the save stored, once committed; with the header and row
    // snapshots for a screen that takes it over later.
    TStoredSave stored(bool withSnapshots) const;
    TSaveOutcome saved();
    QString inWareText() const { return QStringLiteral("%1").arg(m_sheet.inWareNo, 3, 10, QLatin1Char('0')); }
    // Before each statement: its table for the failure text, and the test hook.
    void step(const QString& table);
    TStatementStep stepper() { return [this](const QString& table) { step(table); }; }

    TSheetSave& m_saver;
    TdmIpHa& m_dm;
    vln::db::Database& m_db;
    const std::vector<TRecBuff>& m_lines;
    const TResultVal m_changes;
    const bool m_isNew;
    TSheetWrite m_sheet;
    QString m_detail;      // the running step's own text
    bool m_master = true;  // which headline a failure takes
    bool m_sheetFull = false;
    std::vector<std::pair<int, int>> m_numbers;
    std::vector<int> m_written;
    std::set<int> m_writtenNos;
    TSheetStamp m_before;   // the stored sheet when this save locked it
    TSheetStamp m_expected; // the stored sheet as this save leaves it
    bool m_merged = false;  // another desk changed lines this save keeps
    bool m_answerLost = false;
    QString m_lost;         // the error of a COMMIT whose answer was lost
    TLostCommit m_reservationCommit; // its COMMIT's answer lost
    QString m_saveCommit;            // the identity of the save's COMMIT whose answer was lost
};

TSheetSave::Run::Run(TSheetSave& saver, const THeaderValues& h, const std::vector<TRecBuff>& lines,
                     const TResultVal& changes)
    : m_saver(saver), m_dm(saver.m_dm), m_db(saver.m_dm.Db()), m_lines(lines), m_changes(changes),
      m_isNew(h.sheetNo.trimmed().size() != 12)
{
    m_sheet.h = h;
    m_sheet.sheetNo = h.sheetNo.trimmed();
    m_sheet.inWareNo = h.inWareNo.trimmed().toInt();
    m_sheet.placeCd = m_dm.PlaceCd();
    m_sheet.regSabun = m_dm.RegSabun();
}

TSaveOutcome TSheetSave::run(const THeaderValues& h, const std::vector<TRecBuff>& lines, const TResultVal& changes)
{
    stats = TSaveStats{};
    m_index = 0;
    THeaderValues head = h;
    std::vector<TRecBuff> settledLines;
    TResultVal count = changes;
    std::optional<TStoredSave> earlier;
    std::vector<TLostCommit> lost; // the earlier save's COMMIT, now settled
    if (!unsettled.isEmpty()) {
        settledLines = lines;
        TSaveOutcome out;
        if (!settle(head, settledLines, count, out))
            return out;
        earlier = std::move(out.settled);
        lost = std::move(out.lostCommits);
    }
    const std::vector<TRecBuff>& toSave = settledLines.empty() ? lines : settledLines;
    if (count.Code <= 0 && count.Detail <= 0) {
        TSaveOutcome out;
        if (earlier) {
            // Stored by the earlier save, nothing typed since.
            out.result = TCMResult{CM_OK, QString()};
            out.sheetNo = earlier->sheetNo;
            out.inWareNo = earlier->inWareNo;
            out.lineNumbers = earlier->lineNumbers;
            out.writtenRows = earlier->writtenRows;
            out.stamp = earlier->stamp;
            out.merged = earlier->merged;
        } else {
            out.result = TCMResult{CM_UNCHANGED, u("변경된 내역이 없습니다.")};
        }
        out.settled = std::move(earlier);
        out.lostCommits = std::move(lost);
        return out;
    }
    const vln::db::Database::Counts start = m_dm.Db().counts();
    TSaveOutcome out = Run(*this, head, toSave, count).go();
    const vln::db::Database::Counts sent = m_dm.Db().counts() - start;
    stats = TSaveStats{int(sent.statements), int(sent.prepared), int(sent.commits), int(sent.roundTrips())};
    if (earlier && out.result.Code == CM_OK)
        out.merged = out.merged || earlier->merged;
    out.settled = std::move(earlier);
    out.lostCommits.insert(out.lostCommits.begin(), lost.begin(), lost.end());
    return out;
}

// Did the save whose outcome stayed unknown go through? Its transaction's
// identity tells, whatever other desks wrote since. Stored: the lines and
// the header take it over (its numbers, line numbers and saved flags; the
// sheet as it left it is the one this save starts from), and what the clerk
// typed since is what this save writes. Not stored: a new sheet is new again.
// False when the outcome is told in out (still unknown).
bool TSheetSave::settle(THeaderValues& h, std::vector<TRecBuff>& lines, TResultVal& changes, TSaveOutcome& out)
{
    const vln::db::CommitFate fate = m_dm.SettleCommit(unsettled.commit, unsettled.sheetNo);
    if (fate == vln::db::CommitFate::Unknown) {
        out.result = TCMResult{CM_OUTCOME_UNKNOWN,
                               OutcomeUnknownText(unsettled.sheetNo, u("DB에 접속할 수 없습니다."))};
        out.sheetNo = unsettled.sheetNo;
        out.inWareNo = h.inWareNo;
        out.unsettled = unsettled;
        return false;
    }
    out.lostCommits.push_back(TLostCommit{unsettled.commit, fate == vln::db::CommitFate::Committed ? 1 : 0});
    if (fate == vln::db::CommitFate::Committed) {
        const TStoredSave& s = unsettled.saved;
        h.sheetNo = s.sheetNo;
        h.inWareNo = s.inWareNo;
        for (const auto& [r, n] : s.lineNumbers)
            if (r < int(lines.size()))
                lines[size_t(r)].LineNo = n;
        for (int r : s.writtenRows) {
            if (r >= int(lines.size()))
                continue;
            TRecBuff& l = lines[size_t(r)];
            l.SavedFlag = 1;
            // Written by that save: a change only where it differs from what it wrote.
            const auto snap = std::find_if(s.snaps.begin(), s.snaps.end(),
                                           [&](const TRecBuff& b) { return b.LineNo == l.LineNo; });
            l.Edited = snap == s.snaps.end() || LineChangedFrom(l, *snap);
        }
        loadedStamp = s.stamp;
        if (gridMode)
            changes = CountChanges(h, s.mst, lines, s.snaps, true);
        out.settled = s;
    } else if (unsettled.isNew) {
        // Its reservation has gone back: the sheet is new again.
        h.sheetNo.clear();
        h.inWareNo.clear();
    }
    unsettled = TUnsettledSave{};
    return true;
}

TSaveOutcome TSheetSave::Run::go()
{
    TSaveOutcome out = steps();
    if (!m_reservationCommit.commit.isEmpty())
        out.lostCommits.push_back(m_reservationCommit);
    if (m_answerLost) // told as the result tells
        out.lostCommits.push_back(TLostCommit{m_saveCommit, out.result.Code == CM_OK                   ? 1
                                                            : out.result.Code == CM_OUTCOME_UNKNOWN ? -1
                                                                                                    : 0});
    return out;
}

TSaveOutcome TSheetSave::Run::steps()
{
    TSaveOutcome out;
    // Reservations that could not be given back while the database was out of
    // reach go back first.
    m_dm.GiveBackPending();
    m_dm.PendingInWareNo = 0;
    if (!readLineStep(out) || (m_isNew && !reserve(out)))
        return out;
    try {
        write();
    } catch (const Refusal& f) {
        if (f.code == CM_SHEET_CHANGED)
            return failed(TCMResult{f.code, SheetChangedRefusal(RefusedHeadlineSave)});
        return failed(TCMResult{f.code, f.code == CM_ERROR && !f.detail.contains(kRefused)
                                            ? f.detail // the line-number failure stands alone
                                            : SaveFailureText(f.code == CM_AUCTION_STARTED ? SaveHeadlineDetail
                                                                                           : SaveHeadlineMaster,
                                                              f.detail)});
    } catch (const std::exception& e) {
        return failed(TCMResult{CM_ERROR, SaveFailureText(m_master ? SaveHeadlineMaster : SaveHeadlineDetail,
                                                          m_detail + QStringLiteral("\r") + vln::db::errorText(e))});
    }
    if (m_answerLost && !settleLostCommit(out))
        return out;
    return saved();
}

void TSheetSave::Run::step(const QString& table)
{
    m_detail = QStringLiteral("Table: %1 ").arg(table);
    m_saver.step(table);
}

// The line-number step is read once per run, before any transaction.
bool TSheetSave::Run::readLineStep(TSaveOutcome& out)
{
    if (m_changes.Detail <= 0)
        return true;
    try {
        m_dm.ReadOrderSeqStep();
        return true;
    } catch (const std::exception& e) {
        out.result = TCMResult{CM_ERROR, SaveFailureText(SaveHeadlineMaster, QStringLiteral("Table: SAAEXCDT \r") +
                                                                                 vln::db::errorText(e))};
        out.numbersGivenBack = m_isNew; // none was made
        return false;
    }
}

// A new sheet's number, reserved and committed before the transaction.
bool TSheetSave::Run::reserve(TSaveOutcome& out)
{
    TCMResult res;
    TdmIpHa::TReservation got;
    try {
        m_saver.step(QStringLiteral("SBBINWAT"));
        got = m_dm.ReserveInWareNo(m_sheet.h.date, res);
        m_reservationCommit = TLostCommit{got.lostCommit, got.lostTold};
    } catch (const std::exception& e) {
        res = TCMResult{CM_ERROR, vln::db::errorText(e)};
    }
    if (res.Code != CM_OK) {
        out.result = TCMResult{CM_NONE, SaveFailureText(SaveHeadlineMaster, res.Message, true)};
        out.numbersGivenBack = true;
        return false;
    }
    m_sheet.sheetNo = got.sheetNo;
    m_sheet.inWareNo = got.inWareNo;
    return true;
}

// The transaction: everything written or nothing.
void TSheetSave::Run::write()
{
    Transaction tx(m_db);
    if (!m_isNew)
        checkStamp();
    saveSheetHeader();
    m_master = false;
    if (m_changes.Detail > 0)
        saveSheetLines();
    if (m_saver.headerValuesToStoredLines && !m_isNew) {
        if (m_merged)
            throw Refusal{CM_SHEET_CHANGED, SheetChangedText()};
        TSheetLineRows(m_db, stepper()).WriteHeaderValues(m_sheet);
    }
    // Lines of another desk kept: the sheet's lines still carry one value of
    // each header value they hold, and the header's totals follow the stored lines.
    if (m_merged && m_changes.Detail > 0)
        checkOneHeaderValue();
    if (m_merged || m_saver.totalsFromStoredLines)
        WriteTotalsFromLines(m_db, m_sheet.sheetNo, m_sheet.regSabun, stepper());
    // What the stored sheet will be once this transaction commits.
    step(QStringLiteral("SBBSHETT"));
    m_expected = ReadSheetStamp(m_db, m_sheet.sheetNo).stamp;
    m_detail = QStringLiteral("COMMIT ");
    m_saver.step(QStringLiteral("COMMIT"));
    try {
        tx.commit();
    } catch (const CommitUnknown& e) {
        m_answerLost = true;
        m_lost = vln::db::errorText(e);
        m_saveCommit = e.mark();
    }
}

// An existing sheet as this desk last saw it: locked, and written only while
// nobody has changed it since.
void TSheetSave::Run::checkStamp()
{
    step(QStringLiteral("SBBSHEET"));
    const TSheetStampRead now = ReadSheetStamp(m_db, m_sheet.sheetNo, true);
    if (!now.exists())
        throw Refusal{CM_SHEET_GONE, refused("찾는 입하번호가 없습니다.")};
    if (now.uptCnt > 0 || now.auctionedLines > 0)
        throw Refusal{CM_AUCTION_STARTED, refused("경매가 진행된 원장번호 입니다.")};
    m_before = now.stamp;
    m_merged = !(m_before == m_saver.loadedStamp);
    if (m_merged && changedUnderThisSave())
        throw Refusal{CM_SHEET_CHANGED, SheetChangedText()};
}

// Lines this save wrote beside lines of another desk that carry another
// value of the header: one sheet has one payment method, one sector and one
// producer (name and declaration number), in every line.
void TSheetSave::Run::checkOneHeaderValue()
{
    step(QStringLiteral("SBBSHETT"));
    vln::db::Query q(m_db, QStringLiteral("SELECT COUNT(DISTINCT COALESCE(t.DS_SEND, '-')), "
                                          "COUNT(DISTINCT COALESCE(f.SECT, '-')), "
                                          "COUNT(DISTINCT COALESCE(t.PROD_NM, '-')), "
                                          "COUNT(DISTINCT COALESCE(t.CHULHAJA_ID, '-')) "
                                          "FROM SBBSHETT t LEFT JOIN SBBSALEFLAG f "
                                          "ON f.SHEET_NO = t.SHEET_NO AND f.ORDER_SEQ = t.ORDER_SEQ "
                                          "WHERE t.SHEET_NO = :SHEET_NO AND t.SEQ = 0"));
    q.bindText(QStringLiteral(":SHEET_NO"), m_sheet.sheetNo);
    q.exec();
    if (!q.next())
        return;
    for (int c = 0; c < 4; ++c)
        if (q.integer(c) > 1)
            throw Refusal{CM_SHEET_CHANGED, SheetChangedText()};
}

// The header, or a line this save writes, is not as this desk saw it.
bool TSheetSave::Run::changedUnderThisSave() const
{
    const TSheetStamp& seen = m_saver.loadedStamp;
    if (m_before.header != seen.header)
        return true;
    if (m_changes.Detail <= 0)
        return false;
    for (const TRecBuff& l : m_lines) {
        const int n = l.LineNo;
        if (n <= 0 || !writesLine(l))
            continue;
        const auto stored = m_before.lines.find(n);
        const auto shown = seen.lines.find(n);
        if (stored == m_before.lines.end() && shown == seen.lines.end())
            continue;
        if (stored == m_before.lines.end() && m_saver.storedLinesMustExist)
            continue; // refused by the line step as a line that is no longer there
        if (stored == m_before.lines.end() || shown == seen.lines.end() || stored->second != shown->second)
            return true;
    }
    return false;
}

// This save writes the line: one still waiting for its auction that is new,
// edited, not yet stored, or written again with the header's values.
bool TSheetSave::Run::writesLine(const TRecBuff& l) const
{
    if (l.SaleFlag != QLatin1String("0"))
        return false;
    return m_isNew || l.Edited || l.SavedFlag == 0 || m_changes.Detail >= 2 || l.LineNo <= 0;
}

// The header step: day counter, header, arrival row, deduction row.
void TSheetSave::Run::saveSheetHeader()
{
    if (m_isNew) {
        TCMResult counter;
        step(QStringLiteral("SAAWARET"));
        m_dm.UpdateWareCounter(m_sheet.h.date, m_sheet.sheetNo, inWareText(), counter);
        if (counter.Code != CM_OK)
            throw DbError(counter.Message);
    }
    TSheetHeaderRows header(m_db, stepper());
    if (m_isNew) {
        if (!header.Insert(m_sheet))
            throw DbError(u("원장번호 %1 의 헤더를 쓰지 못했습니다.").arg(m_sheet.sheetNo));
    } else if (!header.Update(m_sheet)) {
        // Why not: deleted, or its auction has begun on another desk.
        if (!header.Exists(m_sheet.sheetNo))
            throw Refusal{CM_SHEET_GONE, refused("찾는 입하번호가 없습니다.")};
        throw Refusal{CM_AUCTION_STARTED, refused("경매가 진행된 원장번호 입니다.")};
    }
    writeArrivalRow();
    header.WriteDeduction(m_sheet.sheetNo, m_sheet.h.totalUnloading, m_sheet.h.totalFreight, m_sheet.regSabun,
                          !m_isNew);
    m_detail.clear();
}

// A new sheet turns its own reservation row into the arrival row; an existing
// sheet updates its row, or writes it again when it is gone.
void TSheetSave::Run::writeArrivalRow()
{
    const THeaderValues& h = m_sheet.h;
    const TArrivalValues v{h.shipCode.trimmed(), h.totalQuantity, m_sheet.carNo(), h.totalFreight, h.date,
                           m_sheet.regSabun};
    TArrivalRows rows(m_db);
    step(QStringLiteral("SBBINWAT"));
    if (rows.Update(m_sheet.arrival(), v, m_isNew))
        return;
    if (m_isNew)
        throw DbError(u("입하번호 %1 의 예약이 없습니다.").arg(m_sheet.inWareNo));
    step(QStringLiteral("SBBINWAT"));
    rows.Insert(m_sheet.arrival(), v);
}

// The line step: lines numbered first, then written with one statement per table.
void TSheetSave::Run::saveSheetLines()
{
    const std::vector<TLineWrite> writes = numberLines();
    TSheetLineRows(m_db, stepper()).Write(m_sheet, m_lines, writes, !m_isNew);
    for (const TLineWrite& w : writes)
        m_written.push_back(w.row);
}

std::vector<TLineWrite> TSheetSave::Run::numberLines()
{
    std::vector<TLineWrite> writes;
    int lastNo = 0;
    for (int r = 0; r < int(m_lines.size()); ++r) {
        const TRecBuff& l = m_lines[size_t(r)];
        if (!writesLine(l))
            continue;
        int n = l.LineNo;
        // A stored line is written again only while it is there.
        if (m_saver.storedLinesMustExist && !m_isNew && l.SavedFlag != 0 && n > 0 &&
            !TSheetLineRows(m_db, stepper()).IsStored(m_sheet.sheetNo, n))
            throw Refusal{CM_ERROR, refused("아직 저장되지 않은 데이터이거나") + QStringLiteral("\r") +
                                        u("존재하지 않는 데이터 입니다.")};
        if (n <= 0) {
            n = lastNo = nextLineNo(lastNo);
            m_numbers.emplace_back(r, n);
        }
        writes.push_back(TLineWrite{r, n});
        m_writtenNos.insert(n);
    }
    return writes;
}

// The sheet's largest line number (this save's last, or the stored one) plus the step.
int TSheetSave::Run::nextLineNo(int lastNo)
{
    int largest = lastNo;
    if (largest == 0 && !m_isNew) { // a new sheet has no line yet
        step(QStringLiteral("SBBSHETT"));
        largest = m_dm.LargestOrderSeq(m_sheet.sheetNo);
    }
    const int n = m_dm.OrderSeqAfter(largest);
    if (n > m_dm.OrderSeqLimit()) {
        m_sheetFull = true;
        throw Refusal{CM_ERROR, u("순번부여시 장애가 발생하였습니다.")};
    }
    return n;
}

// Failed: the transaction guard has rolled back; the reservation goes back.
TSaveOutcome TSheetSave::Run::failed(TCMResult result)
{
    TSaveOutcome out;
    out.result = std::move(result);
    out.sheetFull = m_sheetFull;
    if (m_isNew) {
        m_dm.RollbackInWareNo();
        out.numbersGivenBack = true;
    }
    return out;
}

// Did the COMMIT whose answer was lost go through? Its transaction's identity
// tells, whatever another desk wrote to the sheet since. False when the
// outcome is told in out.
bool TSheetSave::Run::settleLostCommit(TSaveOutcome& out)
{
    const QString& sheetNo = m_sheet.sheetNo;
    const vln::db::CommitFate fate = m_dm.SettleCommit(m_saveCommit, sheetNo);
    if (fate == vln::db::CommitFate::Committed)
        return true;
    if (fate == vln::db::CommitFate::Unknown) {
        // Nothing is given back now: the sheet may hold its number. A
        // placeholder still marked as this reservation's (so no sheet has it)
        // goes back once the database answers.
        if (m_isNew) {
            m_dm.RollbackInWareNo();
            m_dm.PendingInWareNo = 0;
        }
        out.result = TCMResult{CM_OUTCOME_UNKNOWN, OutcomeUnknownText(sheetNo, m_lost)};
        out.sheetNo = sheetNo;
        out.inWareNo = m_isNew ? inWareText() : m_sheet.h.inWareNo;
        out.unsettled = TUnsettledSave{sheetNo, m_isNew, m_saveCommit, stored(true)};
        return false;
    }
    out = failed(TCMResult{CM_ERROR, SaveFailureText(SaveHeadlineDetail, QStringLiteral("COMMIT \r") + m_lost)});
    return false;
}

TStoredSave TSheetSave::Run::stored(bool withSnapshots) const
{
    TStoredSave out;
    out.stamp = m_expected;
    out.merged = m_merged;
    if (m_merged) {
        // What this desk has not seen stays unseen: a line another desk
        // changed, added or deleted keeps this desk's old view in the stamp,
        // so that writing it later is refused.
        const TSheetStamp& seen = m_saver.loadedStamp;
        std::set<int> all;
        for (const auto& [n, d] : m_before.lines)
            all.insert(n);
        for (const auto& [n, d] : seen.lines)
            all.insert(n);
        for (int n : all) {
            const auto b = m_before.lines.find(n);
            const auto l = seen.lines.find(n);
            const bool unchanged = b != m_before.lines.end() && l != seen.lines.end() && b->second == l->second;
            if (unchanged || m_writtenNos.count(n))
                continue;
            if (l != seen.lines.end())
                out.stamp.lines[n] = l->second;
            else
                out.stamp.lines.erase(n);
        }
    }
    out.sheetNo = m_sheet.sheetNo;
    // A saved sheet keeps the arrival number as the screen shows it (as loaded).
    out.inWareNo = m_isNew ? inWareText() : m_sheet.h.inWareNo;
    out.lineNumbers = m_numbers;
    out.writtenRows = m_written;
    if (!withSnapshots)
        return out;
    // The header and the rows as the screen then holds them.
    THeaderValues h = m_sheet.h;
    h.sheetNo = out.sheetNo;
    h.inWareNo = out.inWareNo;
    out.mst = MstPartOf(h);
    out.snaps = m_lines;
    for (const auto& [r, n] : m_numbers)
        out.snaps[size_t(r)].LineNo = n;
    for (int r : m_written)
        out.snaps[size_t(r)].SavedFlag = 1;
    for (TRecBuff& l : out.snaps)
        l.Edited = false;
    return out;
}

TSaveOutcome TSheetSave::Run::saved()
{
    m_dm.PendingInWareNo = 0;
    TStoredSave s = stored(false);
    TSaveOutcome out;
    out.result = TCMResult{CM_OK, QString()};
    out.sheetNo = std::move(s.sheetNo);
    out.inWareNo = std::move(s.inWareNo);
    out.lineNumbers = std::move(s.lineNumbers);
    out.writtenRows = std::move(s.writtenRows);
    out.stamp = std::move(s.stamp);
    out.merged = s.merged;
    return out;
}
