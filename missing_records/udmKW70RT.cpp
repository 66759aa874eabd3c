/*
 * Implements the missing-record data module: its connection, the search for sheets without a
 * recorder row, the reading of a sheet's neighbouring recorder rows and bids, and the insert of
 * the chosen row. FindMissingSheets turns the rows of QuerySheetsWithoutRecorder into
 * TMissingSheet entries. LoadNeighbourRecords derives three sheet numbers with
 * NeighbourSheetNumbers and then runs two queries. InsertRecorderRecord is the only member that
 * calls OpenConnection itself; the two readers query m_db as it stands.
 */
#include "missing_records/udmKW70RT.h"

#include "common/DbSettings.h"
#include "common/GpLib.h"
#include "common/RecorderCheck.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QDateTime>

using vln::db::DbError;
using vln::db::Query;

namespace {

// "YYYYMMDDHHMMSS" -> "YYYY-MM-DD HH:MM:SS"; empty stays empty.
QString displayDateTime(const QString& digits)
{
    // Only a 14-digit text is reformatted, as digits 0-3, 4-5 and 6-7 joined by '-' and 8-9, 10-11
    // and 12-13 joined by ':'. Any other length, including the empty text of a NULL column, comes
    // back unchanged.
    if (digits.size() != 14)
        return digits;
    return digits.left(4) + u'-' + digits.mid(4, 2) + u'-' + digits.mid(6, 2) + u' ' + digits.mid(8, 2) + u':'
           + digits.mid(10, 2) + u':' + digits.mid(12, 2);
}

// A LIKE pattern "begins with text": the text's own '%' and '_' match only
// themselves (escape character '!').
QString beginsWith(const QString& text)
{
    QString t = text;
    // '!' is doubled first; otherwise the escapes added for '%' and '_' would be escaped again.
    // For example, "a_b" becomes "a!_b%".
    t.replace(u'!', QStringLiteral("!!")).replace(u'%', QStringLiteral("!%")).replace(u'_', QStringLiteral("!_"));
    return t + u'%';
}

} // namespace

bool NeighbourSheetNumbers(const QString& sheetNo, QString& before, QString& self, QString& after)
{
    bool ok = false;
    const QString tail = sheetNo.right(3);
    // A sheet number shorter than three characters, or one whose tail is not numeric, leaves n at
    // -1 and is rejected below.
    int n = tail.size() == 3 ? tail.toInt(&ok) : -1;
    if (!ok)
        n = -1;
    if (n < 1 || n > 999)
        return false;
    const QString head = sheetNo.left(9);
    auto numbered = [&](int k) { return head + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0')); };
    // There is no arrival number 0, so sheet 1 shows sheet 3 as its other neighbour. With head
    // "ABCDEFGHI", n=1 gives before "ABCDEFGHI003" and after "ABCDEFGHI002", and n=5 gives
    // "ABCDEFGHI004" and "ABCDEFGHI006".
    before = numbered(n == 1 ? n + 2 : n - 1);
    self = sheetNo;
    after = numbered(n + 1);
    return true;
}

TdmKW70RT::~TdmKW70RT()
{
    m_db.close();
}

bool TdmKW70RT::OpenConnection()
{
    if (m_db.isOpen())
        return true;
    // The caller's string names the program's database: never a new one.
    QString error;
    if (OpenLibraryDatabase(m_db, m_connStr, QString(), vln::db::Database::uniqueConnectionName(QStringLiteral("dmKW70RT")),
                            HostFolder(), &error))
        return true;
    ShowErrorLines({QString::fromUtf8("DB접속 오류!"), QString(60, u'-'), error});
    return false;
}

bool TdmKW70RT::FindMissingSheets(const QString& YearMonth, int PlaceIndex, QList<TMissingSheet>& rows)
{
    rows.clear();
    // Column 0 is read as the sheet number and column 1 as the count of lines.
    Query q = QuerySheetsWithoutRecorder(m_db, YearMonth, PlaceIndex);
    while (q.next())
        rows.append({q.text(0), int(q.integer(1))});
    // An empty result gives false, the same as "nothing found"; query failures throw instead.
    return !rows.isEmpty();
}

bool TdmKW70RT::LoadNeighbourRecords(const QString& SheetNo, QList<TRecorderRow>& records, QList<TBidRow>& bids)
{
    records.clear();
    bids.clear();
    QString before, self, after;
    // Both lists are already cleared, so a rejected sheet number leaves the caller with empty
    // lists.
    if (!NeighbourSheetNumbers(SheetNo, before, self, after))
        return false;
    {
        Query q(m_db, QStringLiteral("select r.sheet_no,r.kmcd,r.recorder,r.evntdate from sbbrcder r "
                                     "where sheet_no in (:sheet_no1,:sheet_no2,:sheet_no3)"));
        q.bindText(QStringLiteral(":sheet_no1"), before)
            .bindText(QStringLiteral(":sheet_no2"), self)
            .bindText(QStringLiteral(":sheet_no3"), after);
        q.exec();
        // NULL event dates arrive as empty text and stay empty through displayDateTime.
        while (q.next())
            records.append({q.text(0), q.text(1), q.text(2), displayDateTime(q.dateTime(3))});
    }
    {
        Query q(m_db, QStringLiteral("select u.kmdt, u.ipno, u.serl, u.nakn, u.kmcd, u.jmcd1, u.uchl1 "
                                     "from ungchaldata u where u.kmdt like :kmdt escape '!' and u.ipno like :ipno escape '!' "
                                     "order by u.kmdt desc"));
        // Bids match when kmdt begins with the sheet number's first eight characters and ipno with
        // its last four. For "ABCDEFGHI005" these are "ABCDEFGH%" and "I005%". A '%' or '_' inside
        // the sheet number matches only itself.
        q.bindText(QStringLiteral(":kmdt"), beginsWith(SheetNo.left(8))).bindText(QStringLiteral(":ipno"), beginsWith(SheetNo.right(4)));
        q.exec();
        while (q.next())
            bids.append({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6)});
    }
    // True when either list has a row, so a sheet with bids but no neighbouring recorder rows
    // still counts as found.
    return !records.isEmpty() || !bids.isEmpty();
}

void TdmKW70RT::InsertRecorderRecord(const QString& SheetNo, const QString& Kmcd, const QString& Recorder,
                                     const QString& EventDate, TResultVal& Result)
{
    ClearResultVal(Result);
    // OpenConnection has already shown its error box, so only Code is set here.
    if (!OpenConnection()) {
        Result.Code = -1;
        return;
    }
    try {
        // Checked here so that both backends refuse the same texts.
        const QString digits = DigitsOnly(EventDate);
        // DigitsOnly lets a displayed "YYYY-MM-DD HH:MM:SS" text reduce back to its 14 digits. The
        // QDateTime check rejects impossible values such as month 13 before the database sees
        // them.
        if (digits.size() != 14 || !QDateTime::fromString(digits, QStringLiteral("yyyyMMddHHmmss")).isValid())
            throw DbError(QStringLiteral("invalid value \"%1\" for the date format \"YYYYMMDDHH24MISS\"").arg(digits));
        Query q(m_db, QStringLiteral("insert into sbbrcder(sheet_no,kmcd,recorder,evntdate) "
                                     "values(:sheet_no,:kmcd,:recorder,:evntdate)"));
        q.bindText(QStringLiteral(":sheet_no"), SheetNo)
            .bindText(QStringLiteral(":kmcd"), Kmcd)
            .bindText(QStringLiteral(":recorder"), Recorder)
            .bindDateTime(QStringLiteral(":evntdate"), digits);
        q.exec();
        // Code becomes 1 only after exec returns. A throw from the date check or from exec skips
        // this line.
        Result.Code = 1;
    } catch (const std::exception& e) {
        Result.Message = vln::db::errorText(e);
        Result.Detail = 1;
    }
}
