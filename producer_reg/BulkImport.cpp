#include "producer_reg/BulkImport.h"

#include "producer_reg/WorkbookProcess.h"
#include "producer_reg/udmVLN008.h"

#include "common/GpLib.h"
#include "db/DbError.h"
#include "platform/Cp949.h"
#include "common/FailureText.h"

#include <QDir>
#include <QSet>
#include <QFile>

namespace {

const QString& CRLF = vln::kCrLf;
using vln::kDashes50;

enum BulkCol {
    B_SHIP_CD, B_SHIP_NM, B_PROD_CD, B_PROD_NM, B_DECL, B_ID_NO, B_TEL1, B_TEL2, B_TEL3, B_FAX, B_ZIP,
    B_ADDR1, B_ADDR2, B_ADDR3, B_BANK1, B_NM1, B_CD1, B_BANK2, B_NM2, B_CD2, B_BANK3, B_NM3, B_CD3,
    B_BANK4, B_NM4, B_CD4, B_ACCOUNT_YN, B_JANGRYU_YN, B_UNLOAD_YN, B_BIGO, kBulkCount
};

QString cell(const TBulkRow& row, int c)
{
    return row.value(c).trimmed();
}

QString pairs(const TBulkRow& row)
{
    QString out;
    for (int c = 0; c < kBulkCount; ++c)
        out += QStringLiteral("[%1:%2]").arg(BulkColumns().at(c), cell(row, c));
    return out;
}

QString yesNo(const QString& v)
{
    return v.trimmed().toUpper() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
}

void logFault(QStringList& log, const QString& message, const TBulkRow& row)
{
    QString m = message;
    m.replace(CRLF + CRLF, CRLF);
    log << QString::fromUtf8("오류내용: ") + m << QString::fromUtf8("→ ") + pairs(row)
        << QString(80, QLatin1Char('=')) + CRLF;
}

} // namespace

const QStringList& BulkColumns()
{
    static const QStringList columns = [] {
        QStringList l;
        for (const char* n :
             {"출하처코드", "출하처명", "생산자코드", "생산자명", "출하자신고번호", "실명번호", "전화번호", "핸드폰1", "핸드폰2",
              "FAX", "우편번호", "주소1", "주소2", "주소3", "은행코드1", "예금주1", "계좌번호1", "은행코드2", "예금주2",
              "계좌번호2", "은행코드3", "예금주3", "계좌번호3", "은행코드4", "예금주4", "계좌번호4", "송금유무", "장려금지급유무",
              "하역비지급유무", "비고"})
            l << QString::fromUtf8(n);
        return l;
    }();
    return columns;
}

bool ReadBulkRows(const QString& path, std::vector<TBulkRow>& rows, QString* error, bool* tooLarge)
{
    TWorkbookRequest request;
    request.path = path;
    request.sheet = QStringLiteral("Sheet1");
    request.columns = BulkColumns();
    const TWorkbookFault fault = ReadWorkbookInReader(WorkbookReaderPath(), request, rows, error);
    if (tooLarge)
        *tooLarge = fault == TWorkbookFault::TooLarge;
    return fault == TWorkbookFault::None;
}

namespace {

// Shippers found live during one run, so that a workbook of many rows of a
// few shippers asks the database once per shipper.
struct TShipperMemo {
    QSet<QString> live;
    bool exists(TdmVLN008& dm, const QString& code, const QString& name)
    {
        const QString key = code + QLatin1Char('\n') + name;
        if (live.contains(key))
            return true;
        if (!dm.ShipperExists(code, name))
            return false;
        live.insert(key);
        return true;
    }
};

TRsltVal validateRow(TdmVLN008& dm, const TBulkRow& row, TShipperMemo& shippers);

} // namespace

TRsltVal ValidateBulkRow(TdmVLN008& dm, const TBulkRow& row)
{
    TShipperMemo shippers;
    return validateRow(dm, row, shippers);
}

namespace {

TRsltVal validateRow(TdmVLN008& dm, const TBulkRow& row, TShipperMemo& shippers)
{
    const QString shipCd = cell(row, B_SHIP_CD), shipNm = cell(row, B_SHIP_NM), prodNm = cell(row, B_PROD_NM);
    const QString prodCd = cell(row, B_PROD_CD);
    if (shipCd.size() != 6)
        return {1, QString::fromUtf8("출하처코드 오류")};
    if (shipNm.isEmpty())
        return {2, QString::fromUtf8("출하처명 오류")};
    if (prodNm.isEmpty())
        return {3, QString::fromUtf8("생산자명 오류")};
    if (!shippers.exists(dm, shipCd, shipNm))
        return {1, QString::fromUtf8("출하처코드 오류(미등록 또는 삭제된 출하처)")};
    const QString decl = DigitsOnly(row.value(B_DECL));
    const QString id = DigitsOnly(row.value(B_ID_NO));
    if (decl.size() >= 2 && id.size() != 13)
        return {4, QString::fromUtf8("실명번호 오류(13자아님)")};
    if (id.size() == 13) {
        const QString m = dm.ListSameIdOtherName(prodNm, id.left(6), id.right(7));
        if (!m.isEmpty())
            return {4, m + CRLF + kDashes50 + CRLF + QString::fromUtf8("생산자명 변경을 원하는 경우 *화면에서* 작업하시오.") + CRLF + kDashes50};
    } else if (!prodCd.isEmpty()) {
        const QString stored = dm.GetProdName(shipCd, prodCd);
        if (stored.isEmpty())
            return {4, kDashes50 + CRLF + QString::fromUtf8("해당 출하처의 생산자코드에 대한 정보가 없음(삭제 혹은 미등록).") + CRLF
                           + QString::fromUtf8("*화면에서* 작업하시오.") + CRLF + kDashes50};
        if (stored != prodNm) {
            const QString m = dm.CheckProdNameChange(shipCd, stored);
            if (!m.isEmpty())
                return {4, m};
        }
    }
    const TRsltVal r = ValidateDeclAndId(dm, decl, decl, id.left(6), id.right(7), id.left(6) + QLatin1Char('-') + id.right(7),
                                         shipCd, prodCd);
    if (r.Code != 1)
        return {5, r.Message + CRLF + kDashes50 + CRLF + QString::fromUtf8("주민번호 변경일 경우 *화면에서* 작업하시오.") + CRLF + kDashes50};
    return {0, QString()};
}

} // namespace

namespace {

// A workbook row as the producer to write: the columns trimmed, the numbers'
// digits, the bank slots whose code the bank list knows, the flags 'Y' or 'N'.
TSaveRequest BulkSaveRequest(const TBulkRow& row, const QStringList& bankItems, const QString& today,
                             const QString& regSabun)
{
    // The declaration number's digits, for new and existing producers alike.
    const QString d = DigitsOnly(row.value(B_DECL));
    TSaveRequest req;
    TProducer& p = req.row;
    p[PC_PROD_CD] = cell(row, B_PROD_CD);
    p[PC_PROD_NM] = cell(row, B_PROD_NM);
    p[PC_SHIP_CD] = cell(row, B_SHIP_CD);
    p[PC_SHIP_NM] = cell(row, B_SHIP_NM);
    p[PC_CHULHAJA_ID] = d.size() == 12 ? d : QStringLiteral("0");
    req.copyDenied = d.size() == 12;
    const QString id = DigitsOnly(row.value(B_ID_NO));
    if (id.size() == 13)
        p[PC_ID_NO] = id.left(6) + QLatin1Char('-') + id.right(7);
    p[PC_TEL1] = cell(row, B_TEL1);
    p[PC_TEL2] = cell(row, B_TEL2);
    p[PC_TEL3] = cell(row, B_TEL3);
    p[PC_FAX] = cell(row, B_FAX);
    p[PC_ZIPCODE] = DigitsOnly(row.value(B_ZIP));
    p[PC_ADDR1] = cell(row, B_ADDR1);
    p[PC_ADDR2] = cell(row, B_ADDR2);
    p[PC_ADDR3] = cell(row, B_ADDR3);
    for (int slot = 0; slot < 4; ++slot) {
        const QString b = cell(row, B_BANK1 + 3 * slot).left(2);
        if (FindBankItem(bankItems, b) <= 0)
            continue;
        p[BankColumn(slot)] = b;
        p[AccountCdColumn(slot)] = cell(row, B_CD1 + 3 * slot);
        p[AccountNmColumn(slot)] = cell(row, B_NM1 + 3 * slot);
    }
    p[PC_ACCOUNT_YN] = yesNo(row.value(B_ACCOUNT_YN));
    p[PC_JANGRYU_YN] = yesNo(row.value(B_JANGRYU_YN));
    p[PC_UNLOAD_YN] = yesNo(row.value(B_UNLOAD_YN));
    p[PC_DT_REG] = today;
    p[PC_REG_SABUN] = regSabun;
    p[PC_BIGO] = cell(row, B_BIGO);
    req.regSabun = regSabun;
    return req;
}

// A row whose write failed: the error, the producer code (issued or given)
// and the row's cells.
void logWriteFailure(QStringList& log, const std::exception& e, const QString& code, const TBulkRow& row)
{
    log << QStringLiteral("DB ERROR: ") + vln::db::errorText(e) << QString(80, QLatin1Char('-')) + CRLF
        << QString::fromUtf8("→ ") + QString::fromUtf8("[생산자ID:%1]").arg(code) + pairs(row)
        << QString(80, QLatin1Char('=')) + CRLF;
}

} // namespace

TBulkResult ImportBulkRows(TdmVLN008& dm, const std::vector<TBulkRow>& rows, const QStringList& bankItems,
                           const QString& regSabun, const std::function<void(int)>& progress)
{
    TBulkResult out;
    TShipperMemo shippers;
    const QString today = dm.Db().serverDate();
    for (size_t n = 0; n < rows.size(); ++n) {
        if (progress)
            progress(int(n) + 1);
        const TBulkRow& row = rows[n];
        const QString code = cell(row, B_PROD_CD);
        TSaveRequest req = BulkSaveRequest(row, bankItems, today, regSabun);

        // The row's checks run in its transaction, under the locks of its
        // numbers, so that a desk registering the same person meanwhile is seen.
        // A database error in a check ends the run; one in the write is logged.
        TRsltVal fault;
        bool checking = false;
        QString issued;
        try {
            const QString written = dm.SaveProducer(req, [&](TSaveRequest& r) {
                checking = true;
                fault = validateRow(dm, row, shippers);
                if (fault.Code == 0) {
                    // No producer has an empty code: such a row is new without asking.
                    const QString stored = code.isEmpty() ? QStringLiteral("X") : dm.GetProdDeclNo(code);
                    r.isNew = stored == QLatin1String("X");
                    if (!r.isNew && stored.size() == 12 && stored != row.value(B_DECL))
                        fault = {6, QString::fromUtf8("기존 출하자번호 존재(%1)").arg(stored)};
                }
                checking = false;
                if (fault.Code != 0)
                    return false;
                if (r.isNew)
                    r.row[PC_PROD_CD].clear();
                out.resultProdNm = r.row[PC_PROD_NM];
                return true;
            }, &issued);
            if (written.isEmpty()) {
                logFault(out.log, fault.Message, row);
                continue;
            }
            ++out.written;
        } catch (const std::exception& e) {
            if (checking)
                throw;
            logWriteFailure(out.log, e, issued.isEmpty() ? code : issued, row);
        }
    }
    return out;
}

QString WriteBulkLog(const QString& programDir, const QStringList& log, const QDateTime& now, bool* fallback)
{
    QString folder = QDir(programDir).filePath(QString::fromUtf8("Log/생산자등록"));
    *fallback = !QDir().mkpath(folder);
    if (*fallback)
        folder = QDir::tempPath();
    const QString path = QDir::cleanPath(
        QDir(folder).filePath(QString::fromUtf8("생산자일괄등록%1.txt").arg(now.toString(QStringLiteral("ddHHmmss")))));
    QString text = path + CRLF + QString(80, QLatin1Char('=')) + CRLF;
    for (const QString& line : log)
        text += line + CRLF;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(vln::toCp949(text));
    return path;
}

QString BulkTooLargeText(const QString& reason)
{
    const QString dashes70 = QString(70, QLatin1Char('-'));
    return QString::fromUtf8("자료파일이 너무 커서 일괄등록할 수 없습니다.") + CRLF + dashes70 + CRLF + reason + CRLF + dashes70 + CRLF
        + QString::fromUtf8("자료를 여러 파일로 나누어 등록하십시오.") + CRLF;
}

QString BulkFatalText(const QString& reason)
{
    const QString dashes70 = QString(70, QLatin1Char('-'));
    QString columns;
    for (const QString& c : BulkColumns())
        columns += QLatin1Char('\t') + c + CRLF;
    return QString::fromUtf8("자료파일이 손상되었거나, ") + CRLF + QString::fromUtf8("SHEET명 또는 컬럼명들이 바르지 않습니다.") + CRLF
        + dashes70 + CRLF + reason + CRLF + QString::fromUtf8("<<< 바른형식 >>> ") + CRLF + dashes70 + CRLF
        + QStringLiteral("SHEET명: Sheet1") + CRLF + QString::fromUtf8("컬럼명 : ") + CRLF + columns;
}
