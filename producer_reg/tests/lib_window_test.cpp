// VLN008.so through a real dlopen (a fresh load for every call), on both
// backends: the entries' result texts, the window driven by keys, the
// look-ups, the delete, the list's filter and order, and the export read back.
#include "LibDriver.h"

#include "producer_reg/BulkImport.h"
#include "producer_reg/XlsxExport.h"
#include "producer_reg/XlsxReader.h"

#include "db/ConnectionString.h"
#include "db/testing/Faults.h"
#include "platform/Cp949.h"
#include "platform/testing/ConfigHome.h"
#include "platform/testing/QueuedInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Converts a UTF-8 literal to CP949 bytes. The library takes the shipper name and hands back its
// answer in that encoding, so arguments and expected answers both go through here.
QByteArray cp949(const char* utf8)
{
    return vln::toCp949(QString::fromUtf8(utf8));
}

// Returns "<missing>" rather than dereferencing a null when no line edit has this name, so a
// failed expectation prints a readable mismatch instead of crashing the test.
QString editText(const char* name)
{
    auto* e = child<QLineEdit>(name);
    return e ? e->text() : QStringLiteral("<missing>");
}

// An empty text when the status label is absent, so count checks such as " 9 건" fail plainly.
QString statusText()
{
    auto* l = child<QLabel>("StatusMessage");
    return l ? l->text() : QString();
}

// The producer list of the window that is open, looked up by object name; null while no such view
// exists.
QTableView* grid()
{
    return child<QTableView>("DBGrid1");
}

// Reads one column of every model row as text, top to bottom in the order shown after any sort.
// The g check in the loop condition makes a missing grid give an empty list.
QStringList gridColumn(int column)
{
    QStringList out;
    QTableView* g = grid();
    for (int r = 0; g && r < g->model()->rowCount(); ++r)
        out << g->model()->index(r, column).data().toString();
    return out;
}

// Double-clicks the list row of the producer code.
Step doubleClickCode(const QString& code)
{
    // Returns false while the grid is not there yet, so the step is not done and the script can
    // try it again later.
    return [code] {
        QTableView* g = grid();
        if (!g)
            return false;
        // When the code is not listed, the expectation fails and row 0 is used instead, so the
        // index stays valid and the window's handler still gets a real row.
        const int r = gridColumn(0).indexOf(code);
        EXPECT_GE(r, 0) << code.toStdString();
        const QModelIndex i = g->model()->index(std::max(r, 0), 0);
        // The row is made current before the signal is emitted, so a handler that reads the
        // current index sees the same row as the one double-clicked.
        g->setCurrentIndex(i);
        emit g->doubleClicked(i);
        return true;
    };
}

Step closeWindow()
{
    // Done only once the registration window is the active modal. Escape goes to the focused
    // widget, or else to the window itself, and raises the "종료하시겠습니까?" box that each test answers
    // Yes.
    return [] {
        QWidget* m = activeModal();
        if (!m || m->objectName() != QLatin1String("frmReg"))
            return false;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m, Qt::Key_Escape);
        return true;
    };
}

// The separator the library puts between a failure's headline and its details; the box-text checks
// start with headline + these 30 dashes + newline.
const QString kDashes30 = QString(30, QLatin1Char('-'));

// Deletes the search text (the whole list comes back).
void deleteSearchText()
{
    // Selects everything and sends a real Delete key, so the edit's own key handling empties it,
    // rather than its text being set directly.
    auto* e = child<QLineEdit>("edtSearchValue");
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
}

// A workbook of `count` new producers of the shipper 200001, named with the
// prefix and their number.
void writeBulkBook(const QString& path, const char* prefix, int count)
{
    // Each row is as wide as BulkColumns(): column 0 is the shipper code, 1 the shipper name, 3
    // the producer name, and the rest stay blank. For example, the prefix "크기" with 40 gives the
    // names 크기0 to 크기39.
    std::vector<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        QStringList row(BulkColumns().size(), QString());
        row[0] = QStringLiteral("200001");
        row[1] = QString::fromUtf8("대성상회");
        row[3] = QString::fromUtf8(prefix) + QString::number(i);
        rows.push_back(row);
    }
    QString error;
    // A fatal assertion inside a void helper only leaves the helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(WriteXlsxList(path, BulkColumns(), rows, &error)) << error.toStdString();
}

// A step done once the progress shows: then f runs.
Step whileProgressShows(std::function<void()> f)
{
    // Polls the progress panel; f runs exactly once, at the first check that finds it visible,
    // which is while the bulk import is running.
    return [f] {
        auto* progress = child<QWidget>("pnlProgress");
        if (!progress || !progress->isVisible())
            return false;
        f();
        return true;
    };
}

} // namespace

// Fixture for the window tests that load VLN008.so. It adds a seed of 150 extra producers and a
// way to take the database away in the middle of a script.
class VLN008Entries : public ProducerLibTest {
protected:
    // 150 producers 김850 to 김999 (codes 100001100 to 100001249), their
    // names in the reverse order of their codes; returns the names the grid
    // shows in name order after a filter on 김 (with 김영수).
    QStringList addKimsInReverse();
    // The window's database put out of reach and brought back by two steps:
    // the server down (PostgreSQL, behind the fault proxy that gp.ini names),
    // or the database file moved away (SQLite).
    struct OutOfReach {
        // Builds the proxy or notes the database file, points the window at it, and makes the away
        // and back steps. Both steps capture this, so the object must live until the script has
        // run.
        explicit OutOfReach(VLN008Entries& t);
        // Set only on PostgreSQL; when it is null, the SQLite file path in file is used instead.
        std::unique_ptr<vln::dbtest::PgFaultProxy> proxy;
        // The SQLite database file. The away step moves it to file + ".away" and the back step
        // moves it home.
        QString file;
        // Script steps that take the database out of reach and bring it back, meant to go in that
        // order within one callShowModal.
        Step away, back;
    };
};

// Covers the entries' fallback answers: a connection failure at start, null arguments, and an
// empty shipper code.
TEST_P(VLN008Entries, NoDatabaseNullPointersAndEmptyShipper)
{
    // A connection string that cannot connect: the failure box, 12 blanks.
    writeIni(QStringLiteral("Provider=MSDAORA.1;Data Source=orcl"));
    QString caption, boxText;
    // With both arguments null and no connection, the answer is 12 blanks: the width of the
    // declaration-number field with nothing in it.
    EXPECT_EQ(callVbVLN008(nullptr, nullptr, {answerBox(&caption, &boxText)}), QByteArray(12, ' '));
    EXPECT_EQ(caption, QString::fromUtf8("FAX전송"));
    EXPECT_TRUE(boxText.startsWith(QString::fromUtf8("DB에 접속할 수 없습니다.\n") + kDashes30 + QStringLiteral("\n"))) << boxText.toStdString();
    // The window entry without arguments shows the same failure box with the same caption.
    callShowModal({answerBox(&caption, &boxText)});
    EXPECT_EQ(caption, QString::fromUtf8("FAX전송"));

    // An empty shipper code opens the free window, normal and centred.
    writeIni(connectionString());
    // Shows that the act step actually ran; without it, a script that never reached the window
    // would pass its checks silently.
    bool checked = false;
    EXPECT_EQ(callVbVLN008("", nullptr,
                           {waitFor("frmReg"), act([&] {
                                checked = true;
                                EXPECT_FALSE(activeModal()->isMaximized());
                                EXPECT_TRUE(child<QLineEdit>("edtSHIP_NM")->isEnabled());
                                EXPECT_TRUE(child<QPushButton>("btnBulk")->isEnabled());
                                EXPECT_FALSE(child<QPushButton>("btnProd")->isVisible());
                                // Nine is the whole seeded list; the same count comes back in the
                                // filter tests.
                                EXPECT_EQ(gridColumn(0).size(), 9);
                            }),
                            closeWindow(), expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)}),
              QByteArray("           0"));
    EXPECT_TRUE(checked);
}

// With a fixed shipper, F1 gives the next free code (001 and 002 exist, so 200001003). Typing a
// full six-digit ID part moves the focus on by itself, and F5 saves.
TEST_P(VLN008Entries, FixedShipperSaveByKeysHandsBackTheProducer)
{
    const QByteArray answer = callVbVLN008(
        "200001", cp949("대성상회").constData(),
        {waitFor("frmReg"), act([] {
             EXPECT_EQ(editText("edtSHIP_CD"), QStringLiteral("200001"));
             EXPECT_FALSE(child<QLineEdit>("edtSHIP_CD")->isEnabled());
             EXPECT_TRUE(child<QCheckBox>("CheckBox1")->isChecked());
             EXPECT_FALSE(child<QPushButton>("btnBulk")->isEnabled());
             EXPECT_TRUE(child<QPushButton>("btnProd")->isVisible());
             EXPECT_EQ(gridColumn(0), (QStringList{QStringLiteral("200001001"), QStringLiteral("200001002")}));
             EXPECT_EQ(focusName(), QStringLiteral("edtSearchValue"));
         }),
         key("edtPROD_NM", Qt::Key_F1), act([] { EXPECT_EQ(editText("edtPROD_CD"), QStringLiteral("200001003")); }),
         typeInto("edtPROD_NM", QString::fromUtf8("홍길동")), typeInto("edtChulhajaID", QStringLiteral("110510000099")),
         typeInto("edtID_NO1", QStringLiteral("800101")),
         act([] { EXPECT_EQ(focusName(), QStringLiteral("edtID_NO2")); }),
         [] {
             // The focus moved by itself from edtID_NO1; the step waits until some widget holds
             // it, then types the seven digits into whatever that is.
             if (!QApplication::focusWidget())
                 return false;
             typeText(QApplication::focusWidget(), QStringLiteral("1111111"));
             return true;
         },
         act([] { EXPECT_EQ(focusName(), QStringLiteral("edtTEL1")); }),
         key(nullptr, Qt::Key_F5), expectBox(QString::fromUtf8("저장되었습니다")), act([] {
             EXPECT_EQ(editText("edtPROD_CD"), QStringLiteral("200001003"));
             EXPECT_FALSE(child<QLineEdit>("edtPROD_CD")->isEnabled()) << "edit mode after the save";
             EXPECT_EQ(editText("edtChulhajaID"), QStringLiteral("110510000099"));
         }),
         closeWindow(), expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)});
    // The answer is the 12-character declaration number followed directly by the producer's name
    // in CP949.
    EXPECT_EQ(answer, cp949("110510000099홍길동"));
    // The two ID parts are stored joined by a hyphen, and the registrant recorded is T0001.
    EXPECT_EQ(text(QStringLiteral("SELECT REG_SABUN || '/' || ID_NO FROM SAASHITT WHERE PROD_CD = '200001003'")),
              QStringLiteral("T0001/800101-1111111"));

    // A producer without a declaration number shown last; the second answer
    // replaces the first.
    EXPECT_EQ(callVbVLN008("200001", cp949("대성상회").constData(),
                           {waitFor("frmReg"), doubleClickCode(QStringLiteral("200001002")),
                            act([] { EXPECT_EQ(editText("edtPROD_NM"), QString::fromUtf8("최미경")); }), closeWindow(),
                            expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)}),
              QByteArray("           0") + cp949("최미경"));
}

// Both refusals are tested in one script: an 11-digit declaration number, then a 5-digit first ID
// part. Each shows its box and sends the focus back to the field at fault.
TEST_P(VLN008Entries, RefusalsShowTheirTextAndMoveTheFocus)
{
    const QByteArray answer = callVbVLN008(
        "200001", cp949("대성상회").constData(),
        {waitFor("frmReg"), key("edtPROD_NM", Qt::Key_F1), typeInto("edtPROD_NM", QString::fromUtf8("새사람")),
         typeInto("edtChulhajaID", QStringLiteral("11051000009")), key(nullptr, Qt::Key_F5),
         expectBox(QString::fromUtf8("출하자신고번호를 확인하시오.")),
         act([] { EXPECT_EQ(focusName(), QStringLiteral("edtChulhajaID")); }),
         typeInto("edtChulhajaID", QStringLiteral("110510000099")), typeInto("edtID_NO1", QStringLiteral("80010")),
         key(nullptr, Qt::Key_F5), expectBox(QString::fromUtf8("실명번호를 확인하시오.")),
         act([] { EXPECT_EQ(focusName(), QStringLiteral("edtID_NO1")); }), closeWindow(),
         expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)});
    // Both saves were refused and no producer was opened, so the answer is the padded "0" with no
    // name.
    EXPECT_EQ(answer, QByteArray("           0")) << "nothing saved, nothing loaded";
    // The shipper still has only its two seeded producers.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAASHITT WHERE SHIP_CD = '200001'")).toInt(), 2);
}

// F9 on a partial name lists producers of other shippers. Choosing one copies its declaration
// number and ID into a new code under the current shipper instead of opening the other shipper's
// record.
TEST_P(VLN008Entries, CopyOfAnotherShippersProducerIsANewRegistration)
{
    const QByteArray answer = callVbVLN008(
        "400001", cp949("천안배영농조합").constData(),
        {waitFor("frmReg"), typeInto("edtPROD_NM", QString::fromUtf8("김영")), key("edtPROD_NM", Qt::Key_F9),
         waitFor("frmProdCd"), act([] {
             auto* list = child<QTableWidget>("DBGrid1");
             // "김영" matches only one seeded producer, 100001001, so the chosen row is known.
             ASSERT_EQ(list->rowCount(), 1);
             EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("100001001"));
         }),
         key("DBGrid1", Qt::Key_Return), waitFor("frmReg"), act([] {
             // Shipper 400001 already has 001, so the copy gets 400001002. Its code stays editable
             // as a new registration, while the copied declaration number is locked.
             EXPECT_EQ(editText("edtPROD_CD"), QStringLiteral("400001002"));
             EXPECT_TRUE(child<QLineEdit>("edtPROD_CD")->isEnabled()) << "a new registration";
             EXPECT_EQ(editText("edtSHIP_CD"), QStringLiteral("400001"));
             EXPECT_EQ(editText("edtChulhajaID"), QStringLiteral("110510000001"));
             EXPECT_FALSE(child<QLineEdit>("edtChulhajaID")->isEnabled());
             EXPECT_EQ(focusName(), QStringLiteral("edtID_NO1"));
         }),
         key(nullptr, Qt::Key_F5), expectBox(QString::fromUtf8("저장되었습니다")), closeWindow(),
         expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)});
    EXPECT_EQ(answer, cp949("110510000001김영수"));
    // The saved row takes the ID and declaration number from the copied producer and the shipper
    // name from the current shipper.
    EXPECT_EQ(text(QStringLiteral("SELECT ID_NO || '/' || CHULHAJA_ID || '/' || SHIP_NM FROM SAASHITT WHERE PROD_CD = '400001002'")),
              QString::fromUtf8("700101-1000001/110510000001/천안배영농조합"));
}

TEST_P(VLN008Entries, ShipperAndZipLookupsAndDelete)
{
    // The zip table gets one row whose SIDO contains "시험", so the zip search returns exactly one
    // row.
    exec(QStringLiteral("INSERT INTO SAAPLACT_VELAN (ZIPCODE, SIDO, DONG) VALUES ('123456', '시험도', '시험동')"));
    // Opened through callShowModal, the window starts maximized; through callVbVLN008 with an
    // empty code it starts normal, as tested above and below.
    callShowModal({waitFor("frmReg"), act([] { EXPECT_TRUE(activeModal()->isMaximized()); }),
                   // Three characters that name one shipper: found at once.
                   typeInto("edtSHIP_NM", QString::fromUtf8("대성상")), key("edtSHIP_NM", Qt::Key_Return), act([] {
                       EXPECT_EQ(editText("edtSHIP_CD"), QStringLiteral("200001"));
                       // Choosing the shipper also sets the next free producer code under it.
                       EXPECT_EQ(editText("edtPROD_CD"), QStringLiteral("200001003"));
                       EXPECT_EQ(focusName(), QStringLiteral("edtPROD_NM"));
                   }),
                   // One character: the look-up, searched at once, Enter chooses.
                   typeInto("edtSHIP_NM", QString::fromUtf8("상")), key("edtSHIP_NM", Qt::Key_Return), waitFor("frmShipCd"),
                   act([] {
                       // "상" matches two shippers, so the look-up window opens instead of filling
                       // in at once. Down then Return picks the second row, 상주원예농협.
                       auto* list = child<QTableWidget>("DBGrid1");
                       EXPECT_EQ(list->rowCount(), 2);
                       EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(list));
                   }),
                   key("DBGrid1", Qt::Key_Down), key("DBGrid1", Qt::Key_Return), waitFor("frmReg"), act([] {
                       EXPECT_EQ(editText("edtSHIP_NM"), QString::fromUtf8("상주원예농협"));
                       EXPECT_EQ(editText("edtSHIP_CD"), QStringLiteral("300001"));
                       EXPECT_EQ(editText("edtPROD_CD"), QStringLiteral("300001003"));
                   }),
                   key("edtADDR3", Qt::Key_F9), waitFor("frmZipcd"), typeInto("Edit1", QString::fromUtf8("시험")),
                   key("Edit1", Qt::Key_Return), [] {
                       // Waits until the search has filled the list with its single row, then
                       // double-clicks that row.
                       auto* list = child<QTableWidget>("DBGrid1");
                       if (!list || list->rowCount() != 1)
                           return false;
                       list->setCurrentCell(0, 0);
                       emit list->cellDoubleClicked(0, 0);
                       return true;
                   },
                   waitFor("frmReg"), act([] {
                       // The six-digit zip code 123456 is split over two fields as 123 and 456.
                       EXPECT_EQ(editText("edtZIPCODE1") + QLatin1Char('/') + editText("edtZIPCODE2"), QStringLiteral("123/456"));
                       EXPECT_EQ(editText("edtADDR1") + QLatin1Char('/') + editText("edtADDR2"), QString::fromUtf8("시험도/시험동"));
                       EXPECT_EQ(focusName(), QStringLiteral("edtADDR3"));
                   }),
                   // Delete: nothing in new-producer mode, then a loaded producer.
                   act([] { child<QPushButton>("btnDelete")->click(); }), doubleClickCode(QStringLiteral("200001002")),
                   act([] { child<QPushButton>("btnDelete")->click(); }),
                   expectBox(QString::fromUtf8("삭제하시겠습니까?"), QMessageBox::Yes), expectBox(QString::fromUtf8("삭제되었습니다.")),
                   act([] {
                       // The deleted producer leaves the list and the entry is cleared.
                       EXPECT_FALSE(gridColumn(0).contains(QStringLiteral("200001002")));
                       EXPECT_TRUE(editText("edtPROD_CD").isEmpty());
                   }),
                   closeWindow(), expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)});
    // Deleting stamps DT_DEL with the server's date and does not remove the row. The count check
    // shows the earlier click in new-producer mode stamped nothing.
    EXPECT_EQ(text(QStringLiteral("SELECT DT_DEL FROM SAASHITT WHERE PROD_CD = '200001002'")), db().serverDate());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAASHITT WHERE DT_DEL IS NOT NULL")).toInt(), 1);
}

TEST_P(VLN008Entries, FilterOrderAndExportOfTheRowsShown)
{
    // Gives one producer a zip code and a phone number with leading zeros, so the export can be
    // checked to keep them as text ("012345", "0054").
    exec(QStringLiteral("UPDATE SAASHITT SET ZIPCODE = '012345', TEL1 = '0054' WHERE PROD_CD = '300001002'"));
    QTemporaryDir home;
    // Points home at the temporary directory, so the export file lands under its Documents folder
    // and is removed with it.
    const vln::testing::TestHome testHome(home.path());
    // Collects the URLs the window asks to open. The export's one URL is the file read back below.
    OpenedUrls opened;
    bool waitCursor = false, progressShown = false, exported = false;
    callShowModal(
        {waitFor("frmReg"), act([] { EXPECT_EQ(child<QComboBox>("cbxSearchColumn")->currentText(), QString::fromUtf8("생산자명")); }),
         typeInto("edtSearchValue", QString::fromUtf8("김")), key("edtSearchValue", Qt::Key_Return), act([] {
             EXPECT_EQ(gridColumn(1), QStringList{QString::fromUtf8("김영수")});
             EXPECT_EQ(statusText(), QString::fromUtf8(" 1 건"));
             EXPECT_TRUE(child<QLabel>("lblFiltered")->text().isEmpty());
         }),
         typeInto("edtSearchValue", QString::fromUtf8("없는이름")), key("edtSearchValue", Qt::Key_Return), act([] {
             // A filter with no match keeps the whole list on screen but says so in lblFiltered
             // and reports 0 rows.
             EXPECT_EQ(child<QLabel>("lblFiltered")->text(), QString::fromUtf8("검색 자료 없음."));
             EXPECT_EQ(statusText(), QString::fromUtf8(" 0 건"));
             EXPECT_EQ(gridColumn(0).size(), 9) << "the whole list stays";
         }),
         act([] {
             // Deleting the search text restores the whole list.
             deleteSearchText();
             EXPECT_EQ(gridColumn(0).size(), 9);
             EXPECT_EQ(statusText(), QString::fromUtf8(" 9 건"));
             EXPECT_TRUE(child<QLabel>("lblFiltered")->text().isEmpty());
         }),
         act([] {
             // Emitting sectionClicked runs the window's sort handler directly. Name twice gives
             // ascending then descending, code gives code order, and the final name, name pair
             // leaves names descending for the export below.
             QHeaderView* h = grid()->horizontalHeader();
             emit h->sectionClicked(1);
             QStringList names = gridColumn(1);
             QStringList sorted = names;
             std::sort(sorted.begin(), sorted.end());
             EXPECT_EQ(names, sorted);
             emit h->sectionClicked(1);
             std::reverse(sorted.begin(), sorted.end());
             EXPECT_EQ(gridColumn(1), sorted);
             emit h->sectionClicked(0);
             EXPECT_EQ(gridColumn(0).first(), QStringLiteral("100001001"));
             emit h->sectionClicked(1);
             emit h->sectionClicked(1); // descending names again
         }),
         typeInto("edtSearchValue", QString::fromUtf8("한")), key("edtSearchValue", Qt::Key_Return),
         act([&] {
             // With names descending, 한지영 comes before 한국수입청과, since 지 sorts after 국.
             EXPECT_EQ(gridColumn(1), (QStringList{QString::fromUtf8("한지영"), QString::fromUtf8("한국수입청과")}));
             // While the export runs, the window repaints its progress under the wait cursor.
             QTimer::singleShot(0, [&] {
                 const QCursor* c = QApplication::overrideCursor();
                 waitCursor = c && c->shape() == Qt::WaitCursor;
                 progressShown = child<QWidget>("pnlProgress")->isVisible();
             });
             child<QPushButton>("Btn_excel")->click();
             // Once the click returns, the override cursor is gone and the progress panel is
             // hidden again.
             EXPECT_EQ(QApplication::overrideCursor(), nullptr);
             EXPECT_FALSE(child<QWidget>("pnlProgress")->isVisible());
             exported = true;
         }),
         [&] { return exported; }, // the export lets the script's timer run meanwhile
         closeWindow(), expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)});
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(progressShown);

    // Exactly one file was opened: the export.
    ASSERT_EQ(opened.urls.size(), 1);
    const QString path = opened.urls.first().toLocalFile();
    EXPECT_TRUE(path.startsWith(home.path() + QStringLiteral("/Documents/"))) << path.toStdString();
    TXlsxReader x;
    ASSERT_TRUE(x.open(path)) << x.error().toStdString();
    std::vector<QStringList> rows;
    ASSERT_TRUE(x.readSheet(QStringLiteral("Sheet1"), rows)) << x.error().toStdString();
    // A title row plus the two filtered rows, in the order shown.
    ASSERT_EQ(rows.size(), 3u);
    QStringList titles;
    // The title row must hold every grid column's caption, in grid order.
    for (int c = 0; c < kGridColumnCount; ++c)
        titles << ProdColumnCaption(c);
    EXPECT_EQ(rows[0], titles);
    // Checks the first 11 cells of the first data row, including the zip code and phone number
    // with their leading zeros and two empty cells.
    EXPECT_EQ(rows[1].mid(0, 11),
              (QStringList{QStringLiteral("300001002"), QString::fromUtf8("한지영"), QStringLiteral("300001"),
                           QString::fromUtf8("상주원예농협"), QStringLiteral("110510000005"), QStringLiteral("750505-2000005"),
                           QStringLiteral("0054"), QStringLiteral("010-5678-3012"), QString(), QString(), QStringLiteral("012345")}));
    EXPECT_EQ(rows[2].value(0), QStringLiteral("500001001"));
    // Header style: bold, yellow, centred; the title row frozen.
    const QString sheet = QString::fromUtf8(x.part(QStringLiteral("xl/worksheets/sheet1.xml")));
    // ySplit="1" with state="frozen" in the sheet XML is the frozen title row.
    EXPECT_TRUE(sheet.contains(QStringLiteral("ySplit=\"1\""))) << sheet.left(600).toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("state=\"frozen\"")));
    const QString styles = QString::fromUtf8(x.part(QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<b/>")));
    // FFFFFF00 is opaque yellow in ARGB, the header fill.
    EXPECT_TRUE(styles.contains(QStringLiteral("FFFFFF00")));
    EXPECT_TRUE(styles.contains(QStringLiteral("horizontal=\"center\"")));
}

// The progress of an export or an import shows between the buttons: the
// window (normal, not maximized) keeps its size and its buttons their places
// while the work runs and after it.
TEST_P(VLN008Entries, TheWindowKeepsItsSizeWhileItExportsOrImports)
{
    QTemporaryDir home;
    const vln::testing::TestHome testHome(home.path());
    OpenedUrls opened;
    // A 40-row workbook, so the import runs long enough for its progress to be seen.
    const QString book = home.filePath(QStringLiteral("rows.xlsx"));
    ASSERT_NO_FATAL_FAILURE(writeBulkBook(book, "크기", 40));

    // Each entry is the window's size and the save button's top-left corner in window coordinates.
    std::vector<std::pair<QSize, QPoint>> layouts;
    auto layout = [&] {
        layouts.emplace_back(activeModal()->size(), child<QPushButton>("btnSave")->mapTo(activeModal(), QPoint()));
    };
    bool exported = false;
    // The first step records the layout before the export, during it from the zero timer, and
    // after it; the import then adds one record during its progress and one after its save box,
    // five in all.
    std::vector<Step> steps{waitFor("frmReg"), act([&] {
                                EXPECT_FALSE(activeModal()->isMaximized());
                                layout();
                                QTimer::singleShot(0, [&] {
                                    EXPECT_TRUE(child<QWidget>("pnlProgress")->isVisible());
                                    layout();
                                });
                                child<QPushButton>("Btn_excel")->click();
                                layout();
                                exported = true;
                            }),
                            [&] { return exported; }};
    for (Step& s : chooseWorkbook(book))
        steps.push_back(s);
    steps.push_back(whileProgressShows(layout));
    steps.push_back(expectBox(QString::fromUtf8("저장되었습니다")));
    steps.push_back(waitFor("frmReg"));
    steps.push_back(act(layout));
    steps.push_back(closeWindow());
    steps.push_back(expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes));
    // Opened through callVbVLN008 with an empty code, so the window is normal rather than
    // maximized, as the test's heading requires.
    callVbVLN008("", nullptr, steps);
    EXPECT_EQ(opened.urls.size(), 1) << "the export was written";
    // Five means every record was taken, including the two that only happen while the work is
    // running.
    ASSERT_EQ(layouts.size(), 5u);
    // Every later record is compared with the first one, taken before any work started.
    for (size_t i = 1; i < layouts.size(); ++i) {
        EXPECT_EQ(layouts[i].first, layouts[0].first) << "the window's size, step " << i;
        EXPECT_EQ(layouts[i].second, layouts[0].second) << "the save button's place, step " << i;
    }
    // All 40 imported rows were written.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAASHITT WHERE PROD_NM LIKE '크기%'")).toInt(), 40);
}

namespace {

// The window's own connection (the library's data module), from the toolkit's
// list of connections of this process; not the test's own data module's.
QSqlDatabase libraryConnection(TdmVLN008& testModule)
{
    // The test's own data module and the library's both name their connections starting with
    // dmVLN008, so the test's own connection is skipped by name. Passing false does not open the
    // connection.
    for (const QString& name : QSqlDatabase::connectionNames())
        if (name.startsWith(QLatin1String("dmVLN008")) && name != testModule.Db().connectionName())
            return QSqlDatabase::database(name, false);
    ADD_FAILURE() << "the library's connection was not found";
    return {};
}

} // namespace

// The window's server session is ended while it stands open (an
// administrator, the server's own limits): the filter, the list and the
// look-ups connect again and answer, with no box. A server that is down then
// gets the library's failure text; the list keeps what it showed, and once
// the server is back the next filter answers, with its count.
TEST_P(VLN008Entries, ReadsAfterTheServerSessionWasEndedConnectAgain)
{
    // SQLite has no server session, so this test runs on PostgreSQL only.
    if (backend() != vln::db::Backend::PostgreSQL)
        GTEST_SKIP() << "an embedded database has no server session to end (the data module's tests close its connection)";
    vln::dbtest::PgFaultProxy proxy(connectionString());
    // The library connects through the fault proxy, which lets the script take the server down and
    // bring it back.
    writeIni(proxy.connectionString(connectionString()));
    // Ends the server session of the library's connection. Each use comes just before a different
    // read: the filter, the whole list, and the shipper look-up.
    auto endSession = act([this] { endServerSession(libraryConnection(*dm)); });
    QString caption, boxText;
    callShowModal(
        {waitFor("frmReg"), endSession, typeInto("edtSearchValue", QString::fromUtf8("김")),
         key("edtSearchValue", Qt::Key_Return), act([] {
             EXPECT_EQ(gridColumn(1), QStringList{QString::fromUtf8("김영수")});
             EXPECT_EQ(statusText(), QString::fromUtf8(" 1 건"));
         }),
         endSession, act([] {
             // The search text deleted: the whole list again, with its count.
             deleteSearchText();
             EXPECT_EQ(gridColumn(0).size(), 9);
             EXPECT_EQ(statusText(), QString::fromUtf8(" 9 건"));
         }),
         endSession, typeInto("edtSHIP_NM", QString::fromUtf8("상")), key("edtSHIP_NM", Qt::Key_Return), waitFor("frmShipCd"),
         act([] { EXPECT_EQ(child<QTableWidget>("DBGrid1")->rowCount(), 2); }), key("DBGrid1", Qt::Key_Return),
         waitFor("frmReg"), act([] { EXPECT_EQ(editText("edtPROD_CD"), QStringLiteral("200001003")); }),
         // The server down.
         act([&] { proxy.setDown(true); }), typeInto("edtSearchValue", QString::fromUtf8("한")),
         key("edtSearchValue", Qt::Key_Return), answerBox(&caption, &boxText), waitFor("frmReg"),
         act([] { EXPECT_EQ(gridColumn(0).size(), 9) << "the list keeps its rows"; }),
         // Back: the next filter answers.
         act([&] { proxy.setDown(false); }), key("edtSearchValue", Qt::Key_Return), act([] {
             EXPECT_EQ(gridColumn(1), (QStringList{QString::fromUtf8("한지영"), QString::fromUtf8("한국수입청과")}));
             EXPECT_EQ(statusText(), QString::fromUtf8(" 2 건"));
         }),
         closeWindow(), expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)});
    // Failures inside the open window use the window's caption, 생산자정보등록, whereas a failure at
    // start uses FAX전송.
    EXPECT_EQ(caption, QString::fromUtf8("생산자정보등록"));
    EXPECT_TRUE(boxText.startsWith(QString::fromUtf8("DB에 접속할 수 없습니다.\n") + kDashes30 + QStringLiteral("\n")))
        << boxText.toStdString();
}

namespace {

// A click on the "생산자명" title.
void clickNameTitle()
{
    // A real mouse click 5 pixels into the name section at mid-height, so the header's own click
    // handling runs; emitting sectionClicked would skip it.
    QHeaderView* h = grid()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, h->height() / 2));
}

// What the grid last painted in the name cell of each row.
class PaintedNames : public QStyledItemDelegate {
public:
    // Keeps a reference to the map, so the map must outlive the delegate. The delegate is parented
    // to the grid and is gone when the window closes, while the map is a test local declared
    // before the script runs.
    PaintedNames(std::map<int, QString>& painted, QObject* parent) : QStyledItemDelegate(parent), m_painted(painted) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Records the name only after painting it, and overwrites any earlier entry, so each row
        // holds what was painted last.
        QStyledItemDelegate::paint(p, option, index);
        if (index.column() == PC_PROD_NM)
            m_painted[index.row()] = index.data().toString();
    }

private:
    std::map<int, QString>& m_painted;
};

// The rows the grid shows.
std::pair<int, int> visibleRows()
{
    // The first and last rows the viewport shows.
    QTableView* g = grid();
    // rowAt returns -1 when the viewport's bottom edge lies below the last row; then the last
    // model row is the last one shown.
    const int last = g->rowAt(g->viewport()->height() - 1);
    return {g->rowAt(0), last < 0 ? g->model()->rowCount() - 1 : last};
}

} // namespace

QStringList VLN008Entries::addKimsInReverse()
{
    // i runs from 100 to 249, giving codes 100001100 to 100001249 and names 김(1099 − i). So code
    // 100001100 is named 김999 and 100001249 is named 김850, which reverses the two orders.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 249) "
                        "INSERT INTO SAASHITT (PROD_CD, PROD_NM, SHIP_CD, SHIP_NM, CHULHAJA_ID) "
                        "SELECT '100001' || CAST(i AS VARCHAR(3)), '김' || CAST(1099 - i AS VARCHAR(4)), '100001', 'SHIP', '0' "
                        "FROM n"));
    QStringList names;
    // The expected names in ascending order, 김850 to 김999. 김영수, the one seeded producer matching
    // "김", sorts after them, making 151 rows.
    for (int i = 850; i <= 999; ++i)
        names << QString::fromUtf8("김%1").arg(i);
    names << QString::fromUtf8("김영수");
    return names;
}

VLN008Entries::OutOfReach::OutOfReach(VLN008Entries& t)
{
    if (t.backend() == vln::db::Backend::PostgreSQL) {
        // On PostgreSQL, a proxy is put between the library and the server, and gp.ini is
        // rewritten to point at it.
        proxy = std::make_unique<vln::dbtest::PgFaultProxy>(t.connectionString());
        t.writeIni(proxy->connectionString(t.connectionString()));
    } else {
        // On SQLite, the database file named by the connection string.
        file = vln::db::ConnectionString::parse(t.connectionString()).sqliteFile(QString());
    }
    away = act([this, &t] {
        if (proxy) {
            proxy->setDown(true);
        } else {
            // Closing the library's connection after moving the file makes the window's next read
            // reopen the connection and fail, rather than keep using the open file.
            ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
            libraryConnection(*t.dm).close();
        }
    });
    back = act([this] {
        if (proxy)
            proxy->setDown(false);
        else
            ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));
    });
}

// The list sorted while the database is out of reach (the server down, or
// the database file moved away): its rows cannot be read, and the window says
// so once, as it does for its other reads, not for every row or paint; a
// double-click on such a row loads nothing into the entry. Once the database
// is back the next paint shows the rows, in the order chosen.
TEST_P(VLN008Entries, RowsThatCannotBeReadAreToldAndShownOnceTheDatabaseIsBack)
{
    // Shipper 100001 shows 151 rows for "김". 100001249, named 김850, is loaded into the entry
    // before the database goes away.
    const QStringList names = addKimsInReverse();
    const OutOfReach db(*this);
    QString caption, boxText;
    callShowModal(
        {waitFor("frmReg"), typeInto("edtSearchValue", QString::fromUtf8("김")), key("edtSearchValue", Qt::Key_Return),
         act([] { EXPECT_EQ(gridColumn(0).size(), 151); }), doubleClickCode(QStringLiteral("100001249")), db.away,
         act(clickNameTitle), answerBox(&caption, &boxText), waitFor("frmReg"), act([] {
             // Every row reads back empty while the database is away.
             EXPECT_EQ(gridColumn(1), QStringList(151, QString())) << "the rows cannot be read";
             const QModelIndex first = grid()->model()->index(0, 0);
             grid()->setCurrentIndex(first);
             emit grid()->doubleClicked(first);
             // A double-click on a row that cannot be read leaves the producer loaded earlier in
             // the entry.
             EXPECT_EQ(editText("edtPROD_CD"), QStringLiteral("100001249")) << "the entry keeps its producer";
             EXPECT_EQ(editText("edtPROD_NM"), QString::fromUtf8("김850"));
             grid()->viewport()->repaint();
         }),
         act([] {
             // A second repaint with no box in between: the failure is told once, not on every
             // paint.
             grid()->viewport()->repaint();
             EXPECT_EQ(activeModal()->objectName(), QStringLiteral("frmReg")) << "told once";
         }),
         db.back, act([] { grid()->viewport()->repaint(); }), act([&] {
             // Once the database is back, the rows read in ascending name order. 김850, code
             // 100001249, comes first.
             EXPECT_EQ(gridColumn(1), names);
             EXPECT_EQ(gridColumn(0).value(0), QStringLiteral("100001249"));
         }),
         closeWindow(), expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)});
    EXPECT_EQ(caption, QString::fromUtf8("생산자정보등록"));
    EXPECT_TRUE(boxText.startsWith(QString::fromUtf8("DB에 접속할 수 없습니다.\n") + kDashes30 + QStringLiteral("\n")))
        << boxText.toStdString();
}

// The grid focused, the list sorted while the database is out of reach: the
// rows shown are painted empty (and the failure told). Once the database is
// back, every row shown is painted with its producer by itself, without a
// scroll, a click or a key.
TEST_P(VLN008Entries, RowsPaintedEmptyShowByThemselvesOnceTheDatabaseIsBack)
{
    const QStringList names = addKimsInReverse();
    const OutOfReach db(*this);
    // Row number to the name last painted in that row, filled by PaintedNames.
    std::map<int, QString> painted;
    // True once every row shown was last painted with the name (empty: blank).
    auto paintedAll = [&](bool blank) -> Step {
        // The row numbers are compared with the sorted names by index, since the list is sorted by
        // name. last − first > 10 requires at least 12 rows shown, so a tiny viewport cannot pass
        // the check.
        return [&painted, &names, blank] {
            const auto [first, last] = visibleRows();
            for (int r = first; r <= last; ++r) {
                const auto it = painted.find(r);
                if (it == painted.end() || it->second != (blank ? QString() : names.value(r)))
                    return false;
            }
            return last - first > 10;
        };
    };
    QString caption, boxText;
    callShowModal({waitFor("frmReg"), typeInto("edtSearchValue", QString::fromUtf8("김")),
                   key("edtSearchValue", Qt::Key_Return), act([&] {
                       // Installed after the filter, so only paints from the sort onward are
                       // recorded.
                       grid()->setItemDelegate(new PaintedNames(painted, grid()));
                       grid()->setFocus();
                   }),
                   db.away, act(clickNameTitle), answerBox(&caption, &boxText), waitFor("frmReg"),
                   act([] { grid()->setFocus(); }), paintedAll(true), db.back, paintedAll(false), closeWindow(),
                   expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)});
    EXPECT_TRUE(boxText.startsWith(QString::fromUtf8("DB에 접속할 수 없습니다.\n") + kDashes30 + QStringLiteral("\n")))
        << boxText.toStdString();
}

// A list longer than a page opens with its length known and reads its rows as
// the grid shows them: the last one, a filter over all of them.
TEST_P(VLN008Entries, ALongListIsReadAsItIsShown)
{
    // Adds 900 producers, 100001100 to 100001999, named 생산자100 to 생산자999.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
                        "INSERT INTO SAASHITT (PROD_CD, PROD_NM, SHIP_CD, SHIP_NM, CHULHAJA_ID) "
                        "SELECT '100001' || CAST(i AS VARCHAR(3)), '생산자' || CAST(i AS VARCHAR(3)), '100001', '김영수', '0' "
                        "FROM n"));
    callShowModal({waitFor("frmReg"), act([] {
                       QAbstractItemModel* m = grid()->model();
                       // 909 rows: the nine seeded rows plus the 900 added.
                       ASSERT_EQ(m->rowCount(), 909);
                       EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("100001001"));
                       // Rows are ordered by code: 100001001 first, then the added codes, then
                       // 500001001 last.
                       EXPECT_EQ(m->index(1, 0).data().toString(), QStringLiteral("100001100"));
                       EXPECT_EQ(m->index(908, 0).data().toString(), QStringLiteral("500001001"));
                       // Scrolling to the bottom makes the grid show, and so read, the list's end.
                       grid()->scrollToBottom();
                   }),
                   typeInto("edtSearchValue", QString::fromUtf8("생산자99")), key("edtSearchValue", Qt::Key_Return),
                   act([] {
                       QStringList codes;
                       // "생산자99" matches only 생산자990 to 생산자999, giving ten codes in code order.
                       for (int i = 990; i <= 999; ++i)
                           codes << QStringLiteral("100001%1").arg(i);
                       EXPECT_EQ(gridColumn(0), codes);
                       EXPECT_EQ(statusText(), QString::fromUtf8(" 10 건"));
                   }),
                   closeWindow(), expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes)});
}

TEST_P(VLN008Entries, BulkImportFromTheWindow)
{
    QTemporaryDir dir;
    auto book = [&](const char* name, const std::vector<QStringList>& rows) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QString error;
        EXPECT_TRUE(WriteXlsxList(path, BulkColumns(), rows, &error)) << error.toStdString();
        return path;
    };
    // Builds a row as wide as BulkColumns(), with the shipper code, shipper name and producer name
    // in columns 0, 1 and 3.
    auto bulkRow = [](const char* shipCd, const char* shipNm, const char* name) {
        QStringList row;
        for (int c = 0; c < BulkColumns().size(); ++c)
            row << QString();
        row[0] = QString::fromUtf8(shipCd);
        row[1] = QString::fromUtf8(shipNm);
        row[3] = QString::fromUtf8(name);
        return row;
    };
    // A name with quotes of both kinds can be chosen like any other.
    const QString valid = book("it's \"quoted\".xlsx", {bulkRow("200001", "대성상회", "일괄하나"), bulkRow("200001", "대성상회", "일괄둘")});
    // 20001 is a five-digit shipper code and is refused; the other row of the same book is still
    // written.
    const QString faulty = book("faulty.xlsx", {bulkRow("20001", "대성상회", "틀림"), bulkRow("400001", "천안배영농조합", "일괄셋")});
    const QString damaged = dir.filePath(QStringLiteral("damaged.xlsx"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A zip file signature followed by a cut-short body, read as a damaged workbook.
        f.write("PK\x03\x04 cut short");
    }
    OpenedUrls opened;
    QString caption, boxText;
    std::vector<Step> steps{waitFor("frmReg")};
    // The three books are chosen one after another in one window, each ending with its own box.
    for (const QString& p : {valid, faulty, damaged}) {
        for (Step& s : chooseWorkbook(p))
            steps.push_back(s);
        if (p == valid)
            steps.push_back(expectBox(QString::fromUtf8("저장되었습니다")));
        else if (p == faulty)
            steps.push_back(expectBox(QString::fromUtf8("처리중 일부자료에 대해 장애가 발생하였습니다.")));
        else
            steps.push_back(answerBox(&caption, &boxText));
        steps.push_back(waitFor("frmReg"));
    }
    steps.push_back(act([] {
        // The good row of the faulty book was written as 400001002, and no progress remains after
        // the last book.
        EXPECT_TRUE(gridColumn(0).contains(QStringLiteral("400001002")));
        EXPECT_FALSE(child<QWidget>("pnlProgress")->isVisible());
        EXPECT_FALSE(statusText().contains(QString::fromUtf8("자료 처리 중")));
    }));
    steps.push_back(closeWindow());
    steps.push_back(expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes));
    callShowModal(steps);
    // The valid book's two rows took 200001003 and 200001004, in sheet order, so 일괄둘 is 004.
    EXPECT_EQ(text(QStringLiteral("SELECT PROD_NM FROM SAASHITT WHERE PROD_CD = '200001004'")), QString::fromUtf8("일괄둘"));
    EXPECT_EQ(text(QStringLiteral("SELECT REG_SABUN FROM SAASHITT WHERE PROD_CD = '400001002'")), QStringLiteral("T0001"));
    EXPECT_EQ(caption, QString::fromUtf8("확인"));
    EXPECT_TRUE(boxText.startsWith(QString::fromUtf8("자료파일이 손상되었거나, \nSHEET명 또는 컬럼명들이 바르지 않습니다.\n")))
        << boxText.toStdString();
    // The only URL opened is the error log of the faulty book.
    ASSERT_EQ(opened.urls.size(), 1);
    const QString log = opened.urls.first().toLocalFile();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The log is written in CP949. It starts with its own path, CRLF, a line of 80 '=', then the
    // error and the refused shipper code.
    const QString content = vln::fromCp949(f.readAll());
    EXPECT_TRUE(content.startsWith(log + QStringLiteral("\r\n") + QString(80, QLatin1Char('='))
                                   + QString::fromUtf8("\r\n오류내용: 출하처코드 오류\r\n→ [출하처코드:20001]")))
        << content.toStdString();
    // Removes the log, which is not inside the temporary directory.
    f.remove();
}

// While the rows are written, a second click on "일괄등록" and F5 (save) start
// nothing, neither during the import nor after it; the rows are written once.
TEST_P(VLN008Entries, ClicksAndKeysWhileRowsAreWrittenStartNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.xlsx"));
    // 40 rows keep the import busy long enough to click during it.
    ASSERT_NO_FATAL_FAILURE(writeBulkBook(path, "일괄", 40));
    int tried = 0;
    std::vector<Step> steps{waitFor("frmReg")};
    for (Step& s : chooseWorkbook(path))
        steps.push_back(s);
    steps.push_back(whileProgressShows([&] {
        ++tried;
        auto* bulk = child<QPushButton>("btnBulk");
        // The click and the F5 are each queued as well as sent at once, so they reach the window
        // during the import and again after it.
        vln::testing::queueClick(bulk);
        QTest::mouseClick(bulk, Qt::LeftButton);
        QWidget* focus = activeModal()->focusWidget();
        vln::testing::queueKey(focus, Qt::Key_F5);
        QTest::keyClick(focus, Qt::Key_F5);
    }));
    steps.push_back(expectBox(QString::fromUtf8("저장되었습니다")));
    steps.push_back(waitFor("frmReg"));
    steps.push_back(closeWindow());
    steps.push_back(expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes));
    callShowModal(steps);
    // The progress step ran once.
    EXPECT_EQ(tried, 1);
    // Exactly 40 rows prove that neither the second click nor F5 started another import or a save.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAASHITT WHERE PROD_NM LIKE '일괄%'")).toInt(), 40);
}

VLN_DB_TEST_SUITE(VLN008Entries);
