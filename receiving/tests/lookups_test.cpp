// The program's lookup dialogs on a seeded database (SQLite and PostgreSQL),
// driven by key events: what each list shows and what each launcher returns.
#include "DmFixture.h"

#include "receiving/forms/uIpHa002.h"
#include "receiving/forms/uIpHa003.h"
#include "receiving/forms/uIpHa004.h"
#include "receiving/forms/uIpHa005.h"
#include "receiving/forms/uIpHa006.h"
#include "receiving/forms/uIpHa008.h"
#include "receiving/forms/uIpHa009.h"
#include "receiving/forms/uIpHa010.h"
#include "platform/Utf8.h"
#include "platform/testing/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <functional>
#include <map>

namespace {

using vln::u;

// The work date for every seeded sheet. A sheet number is this date followed by four digits, so D
// + "1005" is "202406151005".
const QString D = QStringLiteral("20240615");

using vln::testing::typeText;

void press(QWidget* w, Qt::Key key)
{
    QTest::keyClick(w, key);
}

// Runs a launcher; once its dialog's loop runs, the script drives the dialog,
// and whatever is left open afterwards is cancelled.
template <class Launch>
auto runModal(Launch launch, std::function<void()> script)
{
    // With a zero timeout, the script runs only once an event loop spins. That loop is the modal
    // loop entered by launch(), so the script sees the open dialog. Any modal dialog still open
    // after the script is rejected, so launch() always returns and the test cannot hang.
    QTimer::singleShot(0, [script] {
        script();
        if (QWidget* open = QApplication::activeModalWidget())
            if (auto* dlg = qobject_cast<QDialog*>(open))
                dlg->reject();
    });
    // launch() blocks until its dialog closes, then its result (a TPopResult in every use here) is
    // passed back.
    return launch();
}

// The values of one column of a dialog's list, in list order.
QStringList listColumn(const TLookupDialog& dlg, const QString& field)
{
    QStringList out;
    // model() is reached through a non-const dialog, hence the cast. The rows are only read, by
    // field name, one value per list row.
    const TLookupRows& rows = const_cast<TLookupDialog&>(dlg).model().rows();
    for (int r = 0; r < rows.count(); ++r)
        out << rows.value(r, field);
    return out;
}

// Used where the lists' SQL order is not what a case checks.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

class LookupTest : public DmTest {
protected:
    // Without demo data, each test's tables hold exactly the rows that test inserts, so every list
    // below can be compared in full.
    bool withDemoData() const override { return false; }

    void SetUp() override
    {
        DmTest::SetUp();
        // The base may skip the test when its database is not available, or fail while connecting.
        // The market check below must not run in either case.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Fruit market: sheet digits 1, 3, 5, 7, 9.
        ASSERT_EQ(dm->PlaceNo, 1);
    }

    // An empty deleted date keeps the shipper live. A set one hides it from the lookup, as 50002
    // never appears below.
    void shipper(const QString& code, const QString& name, const QString& deleted = {})
    {
        run(QStringLiteral("INSERT INTO SAASHIPT (SHIP_CD, SHIP_NM, DT_DEL) VALUES (:P1, :P2, :P3)"), {code, name, deleted});
    }
    // declNo lands in CHULHAJA_ID, which comes back as the producer's Extra; for an empty one the
    // launcher returns "0".
    void producer(const QString& code, const QString& name, const QString& ship, const QString& declNo,
                  const QString& deleted = {})
    {
        run(QStringLiteral("INSERT INTO SAASHITT (PROD_CD, PROD_NM, SHIP_CD, CHULHAJA_ID, DT_DEL) "
                           "VALUES (:P1, :P2, :P3, :P4, :P5)"),
            {code, name, ship, declNo, deleted});
    }
    void sheet(const QString& no, const QString& ship, int inWareNo = 0)
    {
        // The in-warehouse number arrives as text and is cast so the column gets an integer.
        run(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, SHIP_NO, IN_WARE_NO) VALUES (:P1, :P2, CAST(:P3 AS INTEGER))"),
            {no, ship, QString::number(inWareNo)});
    }
    void line(const QString& sheetNo, int orderSeq, const QString& prodNm)
    {
        // SEQ is always 0 here; ORDER_SEQ keeps the lines of one sheet apart.
        run(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, PROD_NM) "
                           "VALUES (:P1, 0, CAST(:P2 AS INTEGER), :P3)"),
            {sheetNo, QString::number(orderSeq), prodNm});
    }
    void item(const QString& code, const QString& nm2, const QString& nm1, const QString& group,
              const QString& registered, const QString& deleted = {}, const QString& un = {})
    {
        // registered is a YYYYMMDD text turned into a date. un is GOOD_S_UN, which the item
        // launcher returns as Extra.
        run(QStringLiteral("INSERT INTO SAAGOOST (GOOD_S, GOOD_S_NM2, GOOD_S_NM1, GOOD_L, DT_REG, DT_DEL, GOOD_S_UN) "
                           "VALUES (:P1, :P2, :P3, :P4, TO_DATE(:P5, 'YYYYMMDD'), :P6, :P7)"),
            {code, nm2, nm1, group, registered, deleted, un});
    }

    // The day's sheets of both markets, another day and every thousand range.
    void seedSheets()
    {
        // The shipper codes and names sort in opposite orders, so a list by name puts 10002 first
        // and a list by code puts 10001 first.
        shipper(QStringLiteral("10001"), u("나사과"));
        shipper(QStringLiteral("10002"), u("가배"));
        // Sheets 1005, 1006, 3005, 5005 and 9999 fall in the fruit market's thousand ranges. 2005
        // belongs to the other market and 202406141005 to another day, so no fruit-market lookup
        // for D lists these two.
        sheet(D + QStringLiteral("1005"), QStringLiteral("10002"), 5);
        sheet(D + QStringLiteral("1006"), QStringLiteral("10001"), 6);
        sheet(D + QStringLiteral("3005"), QStringLiteral("10001"), 1005);
        sheet(D + QStringLiteral("5005"), QStringLiteral("10001"), 2005);
        sheet(D + QStringLiteral("9999"), QStringLiteral("10002"), 4999);
        sheet(D + QStringLiteral("2005"), QStringLiteral("10001"), 5);          // vegetable market
        sheet(QStringLiteral("202406141005"), QStringLiteral("10001"), 5);      // another day
        // Sheet 1005 gets two lines with the same name, yet the producer sheet lookup lists it
        // once.
        line(D + QStringLiteral("1005"), 1, u("홍길동전설"));
        line(D + QStringLiteral("1005"), 2, u("홍길동전설"));
        line(D + QStringLiteral("3005"), 1, u("홍길동"));
        line(D + QStringLiteral("5005"), 1, u("김철수"));
        line(D + QStringLiteral("2005"), 1, u("홍길동"));
        line(QStringLiteral("202406141005"), 1, u("홍길동"));
    }
};

// ---- shipper lookup ----------------------------------------------------------

class ShipperLookupTest : public LookupTest {};

TEST_P(ShipperLookupTest, NameAndClassSelectShippers)
{
    // Six live shippers and one deleted. Codes 5, 59999 and 60001 sit at the edges of class 5's
    // text range. 배수입 does not contain the searched name.
    shipper(QStringLiteral("10001"), u("김사과상회"));
    shipper(QStringLiteral("20002"), u("사과나라"));
    shipper(QStringLiteral("50001"), u("사과수입"));
    shipper(QStringLiteral("59999"), u("배수입"));
    shipper(QStringLiteral("50002"), u("사과삭제"), QStringLiteral("20240101"));
    shipper(QStringLiteral("60001"), u("사과무역"));
    shipper(QStringLiteral("5"), u("사과다섯"));

    struct Case {
        int classIndex;
        const char* name;
        QStringList codes; // in list order (by name)
    };
    // Index 0 searches every code. The list is ordered by name: 김사과상회, 사과나라, 사과다섯, 사과무역, 사과수입. The
    // name is matched anywhere in the shipper name, and deleted 50002 is left out.
    const Case cases[] = {
        {0, "사과", {"10001", "20002", "5", "60001", "50001"}},
        {5, "사과", {"50001"}},            // 50000 up to, not including, 60000, as text
        {5, " 수입 ", {"59999", "50001"}}, // the name is trimmed
        {2, "사과", {"20002"}},
        {0, "김%상회", {"10001"}},          // a typed '%' stays a wildcard
        {0, "사과_라", {"20002"}},          // so does '_'
    };
    for (const Case& c : cases) {
        // A fresh dialog per case, so no search, class or focus carries over from the case before.
        SCOPED_TRACE(c.name);
        TfrmShipCd dlg(*dm);
        dlg.show();
        dlg.cbxGubun->setCurrentIndex(c.classIndex);
        typeText(dlg.edtNm, u(c.name));
        // Return in the name field runs the search. A hit enables OK and moves the focus to the
        // list.
        press(dlg.edtNm, Qt::Key_Return);
        EXPECT_EQ(listColumn(dlg, QStringLiteral("SHIP_CD")), c.codes);
        EXPECT_TRUE(dlg.btnOK->isEnabled());
        EXPECT_EQ(dlg.focusWidget(), dlg.DBGrid1);
    }
    // boxes collects every message box shown during the test; none of the searches above may show
    // one.
    EXPECT_TRUE(boxes.empty());
}

TEST_P(ShipperLookupTest, BlankNameSearchesNothingEmptyResultIsToldAndChoiceIsReturned)
{
    shipper(QStringLiteral("10001"), u("김사과상회"));
    shipper(QStringLiteral("10002"), u("박사과상회"));

    TfrmShipCd blank(*dm);
    blank.show();
    // Two blanks trim to nothing. No query runs, the focus stays in the name field and no box
    // appears.
    typeText(blank.edtNm, QStringLiteral("  "));
    press(blank.edtNm, Qt::Key_Return);
    EXPECT_FALSE(blank.model().isOpen());
    EXPECT_EQ(blank.focusWidget(), blank.edtNm);
    EXPECT_TRUE(boxes.empty());

    TfrmShipCd none(*dm);
    none.show();
    typeText(none.edtNm, u("없는이름"));
    // The search button acts like Return. Finding nothing gives exactly one error box and keeps OK
    // disabled.
    QTest::mouseClick(none.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u("출하처조회"));
    EXPECT_EQ(boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_EQ(boxes[0].text, u("출하처 정보가 없습니다."));
    EXPECT_FALSE(none.btnOK->isEnabled());

    // The launcher opens the dialog in class 0. The two matches are in name order, so one Down
    // reaches the second one, 10002. Return in the list picks it. Shippers have no Extra, and the
    // global dialog pointer is cleared after the dialog closes.
    const TPopResult r = runModal([&] { return ShowShipperLookup(*dm, nullptr); }, [] {
        ASSERT_TRUE(frmShipCd);
        EXPECT_EQ(frmShipCd->windowTitle(), u("출하처조회"));
        EXPECT_EQ(frmShipCd->cbxGubun->currentText(), u("전체검색"));
        typeText(frmShipCd->edtNm, u("사과"));
        press(frmShipCd->edtNm, Qt::Key_Return);
        press(frmShipCd->DBGrid1, Qt::Key_Down);
        press(frmShipCd->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(r.Found, 1);
    EXPECT_EQ(r.Code, QStringLiteral("10002"));
    EXPECT_EQ(r.Name, u("박사과상회"));
    EXPECT_EQ(r.Extra, QString());
    EXPECT_EQ(frmShipCd, nullptr);

    // Esc in the list goes back to the name field, Esc there cancels.
    const TPopResult cancelled = runModal([&] { return ShowShipperLookup(*dm, nullptr); }, [] {
        typeText(frmShipCd->edtNm, u("사과"));
        press(frmShipCd->edtNm, Qt::Key_Return);
        press(frmShipCd->DBGrid1, Qt::Key_Escape);
        EXPECT_EQ(frmShipCd->focusWidget(), frmShipCd->edtNm);
        EXPECT_TRUE(frmShipCd->isVisible());
        press(frmShipCd->edtNm, Qt::Key_Escape);
        EXPECT_FALSE(frmShipCd->isVisible());
    });
    EXPECT_EQ(cancelled.Found, 0);
    EXPECT_EQ(cancelled.Code, QString());
}

TEST_P(ShipperLookupTest, FailedSearchIsShownAndTheDialogStaysOpen)
{
    shipper(QStringLiteral("10001"), u("김사과상회"));
    TfrmShipCd dlg(*dm);
    dlg.show();
    typeText(dlg.edtNm, u("사과"));
    press(dlg.edtNm, Qt::Key_Return);
    ASSERT_EQ(dlg.model().rows().count(), 1);

    // The table gone: the database's error in the standard box.
    exec(QStringLiteral("DROP TABLE SAASHIPT"));
    // The same search after the table is dropped. The database error, naming the table, shows in
    // one error box, the list is closed, and the dialog stays open for another try.
    press(dlg.edtNm, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("SAASHIPT"), Qt::CaseInsensitive)) << boxes[0].text.toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.model().isOpen());

    // No connection: the connect box, and the search does nothing more.
    boxes.clear();
    // Reconnecting now points at a file in a folder that does not exist, so connecting fails. The
    // search shows only the connect box, whose text starts with the shown message.
    dm->Disconnect();
    dm->ConnStr = QStringLiteral("Provider=SQLite;Data Source=") + tmp.filePath(QStringLiteral("missing/none.db"));
    press(dlg.edtNm, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(u("DB에 접속할 수 없습니다."))) << boxes[0].text.toStdString();
    EXPECT_TRUE(dlg.isVisible());
}

VLN_DB_TEST_SUITE(ShipperLookupTest);

// ---- producer lookup ---------------------------------------------------------

class ProducerLookupTest : public LookupTest {};

TEST_P(ProducerLookupTest, LauncherNameSearchesAtOnceAndDeniedGoodsFollowTheChoice)
{
    shipper(QStringLiteral("10001"), u("김사과상회"));
    // 홍길동 has a 12-digit declaration number, 홍길순 none, 홍삭제 is deleted and 홍타인 belongs to another
    // shipper. Only the first two match shipper 10001 and 홍.
    producer(QStringLiteral("100010001"), u("홍길동"), QStringLiteral("10001"), QStringLiteral("123456789012"));
    producer(QStringLiteral("100010002"), u("홍길순"), QStringLiteral("10001"), {});
    producer(QStringLiteral("100010003"), u("김철수"), QStringLiteral("10001"), QStringLiteral("12345"));
    producer(QStringLiteral("100010004"), u("홍삭제"), QStringLiteral("10001"), {}, QStringLiteral("20240101"));
    producer(QStringLiteral("100020001"), u("홍타인"), QStringLiteral("10002"), {});
    // A denial for 홍길순's good 060101 whose period, 20240101 to 20241231, covers D.
    run(QStringLiteral("INSERT INTO SAADENYGOODS (PROD_CD, GOOD_S, TAG1, DT_BEGIN, DT_END) "
                       "VALUES (:P1, :P2, 0, :P3, :P4)"),
        {QStringLiteral("100010002"), QStringLiteral("060101"), QStringLiteral("20240101"), QStringLiteral("20241231")});

    // The launcher fills denied for the chosen producer on the given date.
    TDeniedInfos denied;
    // The ship code carries a trailing blank and the name has blanks around it. The name field
    // shows it trimmed, and a non-empty name searches at once with the focus in the list.
    const TPopResult r = runModal(
        [&] { return ShowProducerLookup(*dm, nullptr, QStringLiteral("10001 "), u("김사과상회"), u(" 홍 "), D, denied); },
        [] {
            ASSERT_TRUE(frmProdCd);
            EXPECT_EQ(frmProdCd->edtNm->text(), u("홍"));
            EXPECT_EQ(listColumn(*frmProdCd, QStringLiteral("PROD_CD")),
                      (QStringList{"100010001", "100010002"}));
            EXPECT_EQ(frmProdCd->focusWidget(), frmProdCd->DBGrid1);
            press(frmProdCd->DBGrid1, Qt::Key_Down);
            press(frmProdCd->DBGrid1, Qt::Key_Return);
        });
    EXPECT_EQ(r.Found, 1);
    EXPECT_EQ(r.Code, QStringLiteral("100010002"));
    EXPECT_EQ(r.Name, u("홍길순"));
    EXPECT_EQ(r.Extra, QStringLiteral("0")); // no declaration number
    // The list always has DeniedListSize slots; the first one holds the denied good.
    ASSERT_EQ(denied.size(), size_t(DeniedListSize));
    EXPECT_EQ(denied[0].GoodS, QStringLiteral("060101"));

    // Nothing chosen: the list is emptied all the same.
    const TPopResult none = runModal(
        [&] { return ShowProducerLookup(*dm, nullptr, QStringLiteral("10001"), u("김사과상회"), {}, D, denied); },
        [] { EXPECT_EQ(frmProdCd->focusWidget(), frmProdCd->edtNm); });
    EXPECT_EQ(none.Found, 0);
    EXPECT_EQ(denied[0].GoodS, QString());
    EXPECT_TRUE(boxes.empty());
}

TEST_P(ProducerLookupTest, EmptyNameListsEveryLiveProducerLongestDeclarationFirst)
{
    // Declarations of 5, none, 12 and none digits, plus one deleted producer and one producer of
    // another shipper.
    producer(QStringLiteral("100010001"), u("하나"), QStringLiteral("10001"), QStringLiteral("12345"));
    producer(QStringLiteral("100010002"), u("가나"), QStringLiteral("10001"), {});
    producer(QStringLiteral("100010003"), u("다라"), QStringLiteral("10001"), QStringLiteral("123456789012"));
    producer(QStringLiteral("100010004"), u("나다"), QStringLiteral("10001"), {});
    producer(QStringLiteral("100010005"), u("삭제"), QStringLiteral("10001"), {}, QStringLiteral("20240101"));
    producer(QStringLiteral("100020001"), u("타인"), QStringLiteral("10002"), {});

    TDeniedInfos denied;
    // With only a ship code, OK is already enabled before any search. The search button lists
    // every live producer of 10001: the 12-digit declaration first, then the 5-digit one, then the
    // two without a number. OK takes the current first row.
    const TPopResult r = runModal(
        [&] { return ShowProducerLookup(*dm, nullptr, QStringLiteral("10001"), {}, {}, D, denied); }, [] {
            EXPECT_TRUE(frmProdCd->btnOK->isEnabled());
            QTest::mouseClick(frmProdCd->BitBtn1, Qt::LeftButton);
            EXPECT_EQ(listColumn(*frmProdCd, QStringLiteral("PROD_CD")),
                      (QStringList{"100010003", "100010001", "100010002", "100010004"}));
            QTest::mouseClick(frmProdCd->btnOK, Qt::LeftButton);
        });
    EXPECT_EQ(r.Code, QStringLiteral("100010003"));
    EXPECT_EQ(r.Extra, QStringLiteral("123456789012"));

    // The name is searched as typed: a blank inside it counts.
    TfrmProdCd dlg(*dm);
    // The ship code is set straight into its field. The name "가 " is not trimmed here, so its
    // blank keeps 가나 from matching and one box reports no producer.
    dlg.edtShipCd->setText(QStringLiteral("10001"));
    dlg.show();
    typeText(dlg.edtNm, u("가 "));
    press(dlg.edtNm, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("생산자 정보가 없습니다."));
    EXPECT_EQ(boxes[0].caption, u("생산자조회"));
}

VLN_DB_TEST_SUITE(ProducerLookupTest);

// ---- item lookup -------------------------------------------------------------

class ItemLookupTest : public LookupTest {
protected:
    void seedItems()
    {
        // Exception rows keyed 07 for groups 00 and 01, and 08 for 02. In the cases below only
        // group 01 items are ever listed; 000003 (group 02) and 000004 (group 00) never are.
        run(QStringLiteral("INSERT INTO SAAEXCDT (EX_CD, BOL_CD) VALUES ('07', '00')"));
        run(QStringLiteral("INSERT INTO SAAEXCDT (EX_CD, BOL_CD) VALUES ('07', '01')"));
        run(QStringLiteral("INSERT INTO SAAEXCDT (EX_CD, BOL_CD) VALUES ('08', '02')"));
        // Items 000001 and 000006 are live group 01 items. 000002 is deleted on 20240301 and
        // 000005 registered on 20250101, so the work date decides whether those two count. 000006
        // matches through its second name 사과F. 000007 never matches.
        item(QStringLiteral("000001"), u("사과"), u("사과"), QStringLiteral("01"), QStringLiteral("20240101"), {},
             QStringLiteral("1"));
        item(QStringLiteral("000002"), u("부사사과"), u("부사"), QStringLiteral("01"), QStringLiteral("20240101"),
             QStringLiteral("20240301"));
        item(QStringLiteral("000003"), u("사과즙"), u("즙"), QStringLiteral("02"), QStringLiteral("20240101"));
        item(QStringLiteral("000004"), u("청사과"), u("청"), QStringLiteral("00"), QStringLiteral("20240101"));
        item(QStringLiteral("000005"), u("신사과"), u("신"), QStringLiteral("01"), QStringLiteral("20250101"));
        item(QStringLiteral("000006"), u("Fuji"), u("사과F"), QStringLiteral("01"), QStringLiteral("20240101"));
        item(QStringLiteral("000007"), u("배"), u("배"), QStringLiteral("01"), QStringLiteral("20240101"));
    }
};

TEST_P(ItemLookupTest, NameDateAndItemGroupSelectItems)
{
    seedItems();
    struct Case {
        const char* date;
        const char* name;
        QStringList codes;
    };
    // An item counts if it was registered by the work date and not deleted before it. 000005
    // appears with no valid date only because the server's today is past its registration. 사_ uses
    // '_' as a one-character wildcard.
    const Case cases[] = {
        {"20240615", "사과", {"000001", "000006"}},
        {"20240201", "사과", {"000001", "000002", "000006"}}, // deleted only after the date
        {"20240301", "사과", {"000001", "000002", "000006"}}, // deletion day itself still counts
        {"2024XXXX", "사과", {"000001", "000005", "000006"}}, // no date: the server's today
        {"20240615", "사_", {"000001", "000006"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " " + c.name);
        TfrmItemCd dlg(*dm);
        // WorkDate is set before show and before the search, which reads it.
        dlg.WorkDate = QString::fromLatin1(c.date);
        dlg.show();
        typeText(dlg.edtNm, u(c.name));
        press(dlg.edtNm, Qt::Key_Return);
        EXPECT_EQ(sorted(listColumn(dlg, QStringLiteral("GOOD_S"))), c.codes);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_P(ItemLookupTest, LauncherNameSearchesAtOnceEmptyNameWaits)
{
    seedItems();
    // The launcher trims the name and searches at once, finding 000001 and 000006. Unlike the
    // producer lookup, the focus ends in the name field.
    const TPopResult r = runModal([&] { return ShowItemLookup(*dm, nullptr, D, u(" 사과 ")); }, [] {
        ASSERT_TRUE(frmItemCd);
        EXPECT_EQ(frmItemCd->windowTitle(), u("품종코드조회"));
        EXPECT_EQ(frmItemCd->model().rows().count(), 2);
        EXPECT_EQ(frmItemCd->focusWidget(), frmItemCd->edtNm); // the focus ends in the name field
        const int row = listColumn(*frmItemCd, QStringLiteral("GOOD_S")).indexOf(QStringLiteral("000001"));
        // The row is made current first, then a double click on it picks that row. Extra is
        // 000001's GOOD_S_UN, "1".
        frmItemCd->DBGrid1->setCurrentIndex(frmItemCd->model().index(row, 0));
        emit frmItemCd->DBGrid1->doubleClicked(frmItemCd->model().index(row, 1));
    });
    EXPECT_EQ(r.Found, 1);
    EXPECT_EQ(r.Code, QStringLiteral("000001"));
    EXPECT_EQ(r.Name, u("사과"));
    EXPECT_EQ(r.Extra, QStringLiteral("1"));

    // With no name, nothing is searched and OK stays disabled. A blank Return still searches
    // nothing, and a miss keeps OK disabled. The miss's box is counted after the dialog closes.
    const TPopResult waits = runModal([&] { return ShowItemLookup(*dm, nullptr, D, {}); }, [] {
        EXPECT_FALSE(frmItemCd->model().isOpen());
        EXPECT_FALSE(frmItemCd->btnOK->isEnabled());
        press(frmItemCd->edtNm, Qt::Key_Return); // blank: nothing
        EXPECT_FALSE(frmItemCd->model().isOpen());
        typeText(frmItemCd->edtNm, u("없음"));
        press(frmItemCd->edtNm, Qt::Key_Return);
        EXPECT_FALSE(frmItemCd->btnOK->isEnabled());
    });
    EXPECT_EQ(waits.Found, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("품목코드 정보가 없습니다."));
    EXPECT_EQ(boxes[0].caption, u("품종코드조회"));
}

VLN_DB_TEST_SUITE(ItemLookupTest);

// ---- sheet lookups -----------------------------------------------------------

class SheetLookupTest : public LookupTest {};

TEST_P(SheetLookupTest, NumberLookupReachesEverySheetOfTheDay)
{
    seedSheets();
    struct Case {
        const char* typed;
        QStringList sheets;
        const char* fieldAfter;
    };
    const QString d = D;
    // An empty field lists every sheet of the day in the fruit market's ranges. "5" and "005"
    // reach the sheets ending in 005 in every thousand range, but not 1006 or 9999. A full number
    // of another day takes this dialog's date, which is why the field shows the rewritten number.
    const Case cases[] = {
        {"", {d + "1005", d + "1006", d + "3005", d + "5005", d + "9999"}, ""},
        {"5", {d + "1005", d + "3005", d + "5005"}, "5"},
        {"005", {d + "1005", d + "3005", d + "5005"}, "005"},
        {"1005", {d + "1005"}, "1005"},
        {"5005", {d + "5005"}, "5005"},
        {"202406145005", {d + "5005"}, "202406155005"},       // another day: this date
        {"202406141005", {d + "1005"}, "202406151005"},
        {"202406151006", {d + "1006"}, "202406151006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TfrmMaster dlg(*dm);
        // Date must be set before the search; the list depends on it.
        dlg.Date = D;
        dlg.show();
        typeText(dlg.edtNo, QString::fromLatin1(c.typed));
        press(dlg.edtNo, Qt::Key_Return);
        EXPECT_EQ(listColumn(dlg, QStringLiteral("SHEET_NO")), c.sheets);
        EXPECT_EQ(dlg.edtNo->text(), QString::fromLatin1(c.fieldAfter));
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_P(SheetLookupTest, NumberLookupChoiceAndTypingEmptiesTheList)
{
    seedSheets();
    const TPopResult r = runModal([&] { return ShowSheetLookup(*dm, nullptr, D); }, [] {
        ASSERT_TRUE(frmMaster);
        typeText(frmMaster->edtNo, QStringLiteral("5"));
        press(frmMaster->edtNo, Qt::Key_Return);
        // The three sheets ending in 005 are 1005 (shipper 10002), 3005 and 5005 (both 10001). Two
        // Downs reach the third row, 5005. A sheet pick returns no name.
        EXPECT_EQ(listColumn(*frmMaster, QStringLiteral("SHIP_NM")), (QStringList{u("가배"), u("나사과"), u("나사과")}));
        press(frmMaster->DBGrid1, Qt::Key_Down);
        press(frmMaster->DBGrid1, Qt::Key_Down);
        press(frmMaster->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(r.Found, 1);
    EXPECT_EQ(r.Code, D + QStringLiteral("5005"));
    EXPECT_EQ(r.Name, QString());

    const TPopResult typedAfter = runModal([&] { return ShowSheetLookup(*dm, nullptr, D); }, [] {
        typeText(frmMaster->edtNo, QStringLiteral("5"));
        press(frmMaster->edtNo, Qt::Key_Return);
        // Typing after a search closes the list, so OK then returns nothing.
        typeText(frmMaster->edtNo, QStringLiteral("1"));
        EXPECT_FALSE(frmMaster->model().isOpen());
        QTest::mouseClick(frmMaster->btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(typedAfter.Found, 0);
    EXPECT_EQ(typedAfter.Code, QString());

    TfrmMaster none(*dm);
    // A date without sheets: Return with an empty field shows one box with the sheet caption.
    none.Date = QStringLiteral("20240616");
    none.show();
    press(none.edtNo, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("원장 내역이 없습니다."));
    EXPECT_EQ(boxes[0].caption, u("원장내역조회"));
}

TEST_P(SheetLookupTest, ProducerSheetLookupCutsTheNameAsLinesStoreIt)
{
    seedSheets();
    struct Case {
        const char* name;
        QStringList sheets;
    };
    const QString d = D;
    // 홍길동 matches both 홍길동전설 on 1005 and 홍길동 on 3005, but not the other market's or other day's
    // lines. An empty name lists every sheet with lines, leaving out 1006 and 9999.
    const Case cases[] = {
        {"홍길동전설의주인공", {d + "1005"}}, // the line keeps "홍길동전설"
        {"홍길동", {d + "1005", d + "3005"}},
        {"%철", {d + "5005"}},               // wildcard kept
        {"", {d + "1005", d + "3005", d + "5005"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmDetail dlg(*dm);
        dlg.Date = D;
        dlg.show();
        typeText(dlg.edtName, u(c.name));
        press(dlg.edtName, Qt::Key_Return);
        // Sorted, as only the set of sheets is checked, not their order.
        EXPECT_EQ(sorted(listColumn(dlg, QStringLiteral("SHEET_NO"))), c.sheets);
    }
    EXPECT_TRUE(boxes.empty());

    // The search button finds 5005 alone. Enter on the focused OK button picks the current row.
    const TPopResult r = runModal([&] { return ShowProducerSheetLookup(*dm, nullptr, D); }, [] {
        ASSERT_TRUE(frmDetail);
        typeText(frmDetail->edtName, u("김철"));
        QTest::mouseClick(frmDetail->BitBtn1, Qt::LeftButton);
        frmDetail->btnOK->setFocus(); // Enter on the focused "선택"
        press(frmDetail->btnOK, Qt::Key_Return);
    });
    EXPECT_EQ(r.Found, 1);
    EXPECT_EQ(r.Code, D + QStringLiteral("5005"));

    TfrmDetail none(*dm);
    none.Date = D;
    none.show();
    typeText(none.edtName, u("없는"));
    press(none.edtName, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("찾는 출하자가 없습니다."));
}

TEST_P(SheetLookupTest, ShipperSheetLookupListsAtOnceInBothOrdersAndFinds)
{
    seedSheets();
    const QString d = D;
    const TPopResult r = runModal([&] { return ShowShipperSheetLookup(*dm, nullptr, D); }, [&] {
        ASSERT_TRUE(frmSavedShip);
        // The list fills on opening, ordered by shipper name: 10002's sheets 1005 and 9999, then
        // 10001's. The focus starts in the name field.
        EXPECT_EQ(listColumn(*frmSavedShip, QStringLiteral("SHEET_NO")),
                  (QStringList{d + "1005", d + "9999", d + "1006", d + "3005", d + "5005"}));
        EXPECT_EQ(frmSavedShip->focusWidget(), frmSavedShip->edtName);
        EXPECT_TRUE(frmSavedShip->btnLocate->isEnabled());

        // The code option reorders the list by shipper code. A code plus Return only moves to that
        // shipper's first row, row 3, and moves the focus to the list; no row is dropped.
        QTest::mouseClick(frmSavedShip->rbCode, Qt::LeftButton);
        EXPECT_EQ(listColumn(*frmSavedShip, QStringLiteral("SHEET_NO")),
                  (QStringList{d + "1006", d + "3005", d + "5005", d + "1005", d + "9999"}));
        typeText(frmSavedShip->edtName, QStringLiteral("10002"));
        press(frmSavedShip->edtName, Qt::Key_Return);
        EXPECT_EQ(frmSavedShip->focusWidget(), frmSavedShip->DBGrid1);
        EXPECT_EQ(frmSavedShip->currentRow(), 3);

        QTest::mouseClick(frmSavedShip->rbName, Qt::LeftButton);
        frmSavedShip->edtName->clear();
        // After switching back to name order, 다 matches no shipper and shows one box with the
        // application name as caption. 나사 then moves to row 2, which is 1006. One Down reaches
        // 3005, and Return picks it.
        typeText(frmSavedShip->edtName, u("다"));
        QTest::mouseClick(frmSavedShip->btnLocate, Qt::LeftButton);
        frmSavedShip->edtName->clear();
        typeText(frmSavedShip->edtName, u("나사"));
        press(frmSavedShip->edtName, Qt::Key_Return);
        EXPECT_EQ(frmSavedShip->currentRow(), 2);
        press(frmSavedShip->DBGrid1, Qt::Key_Down);
        press(frmSavedShip->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(r.Found, 1);
    EXPECT_EQ(r.Code, d + QStringLiteral("3005"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("찾을 수 없습니다."));
    EXPECT_EQ(boxes[0].caption, QCoreApplication::applicationName());

    // A day without sheets says so as soon as the dialog opens; Esc from the list closes.
    boxes.clear();
    // For a day without sheets, the box appears as the dialog opens, and both OK and the locate
    // button are disabled. Escape in the empty list closes the dialog at once.
    const TPopResult none = runModal([&] { return ShowShipperSheetLookup(*dm, nullptr, QStringLiteral("20240616")); },
                                     [] {
                                         EXPECT_FALSE(frmSavedShip->btnOK->isEnabled());
                                         EXPECT_FALSE(frmSavedShip->btnLocate->isEnabled());
                                         press(frmSavedShip->DBGrid1, Qt::Key_Escape);
                                         EXPECT_FALSE(frmSavedShip->isVisible());
                                     });
    EXPECT_EQ(none.Found, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u("등록된 내역이 없습니다."));
    EXPECT_EQ(boxes[0].caption, u("원장내역조회"));
}

TEST_P(SheetLookupTest, WheelOverTheFocusedListMovesItsRow)
{
    seedSheets();
    TfrmMaster dlg(*dm);
    dlg.Date = D;
    dlg.show();
    press(dlg.edtNo, Qt::Key_Return);
    ASSERT_EQ(dlg.model().rows().count(), 5);
    ASSERT_EQ(dlg.focusWidget(), dlg.DBGrid1);
    // Sends one wheel event with a vertical angle delta; 120 is one notch. The row only moves once
    // posted events are delivered, so each turn flushes them.
    const auto turn = [&](QWidget* target, int delta) {
        const QPointF pos(5, 5);
        QWheelEvent e(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
        QCoreApplication::sendPostedEvents(); // the queued key strokes
    };
    // Two notches towards the user move the current row from 0 to 2.
    turn(dlg.DBGrid1->viewport(), -120); // towards the user: down
    turn(dlg.DBGrid1->viewport(), -120);
    EXPECT_EQ(dlg.currentRow(), 2);
    turn(dlg.DBGrid1->viewport(), 120);  // away: up
    EXPECT_EQ(dlg.currentRow(), 1);
    // While the list has the focus, a wheel over another widget of the same window moves the list
    // as well.
    turn(dlg.edtNo, -120);               // anywhere in the window while the list has the focus
    EXPECT_EQ(dlg.currentRow(), 2);

    dlg.edtNo->setFocus();
    // Once the focus has left the list, the wheel no longer moves its row.
    turn(dlg.DBGrid1->viewport(), -120); // the search field focused: nothing
    EXPECT_EQ(dlg.currentRow(), 2);
}

VLN_DB_TEST_SUITE(SheetLookupTest);

// ---- code pick list ------------------------------------------------------------

struct PickFolder {
    // The data module gets a temporary ini file and program folder, and its code caches are filled
    // by hand, so these tests need no database.
    PickFolder()
    {
        TdmIpHa::Options o;
        o.iniPath = dir.filePath(QStringLiteral("gp.ini"));
        o.programDir = dir.path();
        dm = std::make_unique<TdmIpHa>(o);
        dm->RS_DANWI.assign({{QStringLiteral("01"), u("kg")}, {QStringLiteral("02"), u("상자")}});
        dm->RS_POJA.assign({{QStringLiteral("11"), u("골판지")}});
        // The third field of a size row is shown after the name only in the first case. 대 with L
        // lists as "대| L", while 중 (whose third field equals its code) and 소 (with none) list as
        // the bare name.
        TSizeRow big{QStringLiteral("01"), u("대"), QStringLiteral("L"), {}};
        TSizeRow mid{QStringLiteral("02"), u("중"), QStringLiteral("02"), {}};
        TSizeRow small{QStringLiteral("03"), u("소"), {}, {}};
        dm->RS_SIZE.assign({big, mid, small});
        dm->RS_DUNK.assign({{QStringLiteral("1"), u("특")}, {QStringLiteral("2"), u("상")}});
    }
    // dir is declared before dm, so dm is destroyed first and the folder is removed only after the
    // module using it is gone.
    QTemporaryDir dir;
    std::unique_ptr<TdmIpHa> dm;
};

TEST(CodeHelp, EachKindListsItsCacheAndReturnsCodeAndName)
{
    PickFolder f;
    struct Case {
        int kind;
        QStringList titles;
        QStringList names; // column 1 as listed
        int pickRow;
        const char* code;
        const char* name;
    };
    // Kinds 4 to 7 each list one cache with its own header titles. pickRow counts the Downs from
    // the first row before Return picks. The returned name is the plain cache name, without the
    // text appended in the list.
    const Case cases[] = {
        {4, {u("단위코드"), u("단위명")}, {u("kg"), u("상자")}, 1, "02", "상자"},
        {5, {u("포장코드"), u("포장코드명")}, {u("골판지")}, 0, "11", "골판지"},
        {6, {u("코드명"), u("크기명")}, {u("대| L"), u("중"), u("소")}, 0, "01", "대"}, // extra text cut off
        {7, {u("등급코드"), u("코드명")}, {u("특"), u("상")}, 1, "2", "상"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The script captures the case by reference. It runs inside the call, while c is still
        // alive.
        const TPopResult r = runModal([&] { return ShowCodeHelp(*f.dm, nullptr, c.kind); }, [&] {
            ASSERT_TRUE(frmCodeHelp);
            QTableWidget* g = frmCodeHelp->SS_SEARCH;
            EXPECT_EQ(frmCodeHelp->windowTitle(), u("코드조회"));
            EXPECT_EQ(g->horizontalHeaderItem(0)->text(), c.titles[0]);
            EXPECT_EQ(g->horizontalHeaderItem(1)->text(), c.titles[1]);
            QStringList names;
            for (int row = 0; row < g->rowCount(); ++row)
                names << g->item(row, 1)->text();
            EXPECT_EQ(names, c.names);
            for (int i = 0; i < c.pickRow; ++i)
                press(g, Qt::Key_Down);
            press(g, Qt::Key_Return);
        });
        EXPECT_EQ(r.Found, 1);
        EXPECT_EQ(r.Code, QString::fromLatin1(c.code));
        EXPECT_EQ(r.Name, u(c.name));
    }
}

TEST(CodeHelp, OtherKindAndEscReturnNothing)
{
    PickFolder f;
    // Kind 3 fills no rows, so Return picks nothing. Escape on a filled list also returns no code.
    const TPopResult other = runModal([&] { return ShowCodeHelp(*f.dm, nullptr, 3); }, [] {
        EXPECT_EQ(frmCodeHelp->SS_SEARCH->rowCount(), 0);
        press(frmCodeHelp->SS_SEARCH, Qt::Key_Return);
    });
    EXPECT_EQ(other.Found, 0);
    const TPopResult esc = runModal([&] { return ShowCodeHelp(*f.dm, nullptr, 4); },
                                    [] { press(frmCodeHelp->SS_SEARCH, Qt::Key_Escape); });
    EXPECT_EQ(esc.Found, 0);
    EXPECT_EQ(esc.Code, QString());
}

// ---- item history ------------------------------------------------------------

// An entry-grid row: 25 columns, the ones the history keeps filled.
QStringList gridRow(const QString& item, const QString& weight, const QString& unitCode, const QString& qty = {})
{
    // Every column gets a "cN" filler, so the entries show which grid columns the history copies
    // and where each one lands.
    QStringList g;
    for (int c = 0; c < 25; ++c)
        g << QStringLiteral("c%1").arg(c);
    g[1] = item;
    g[3] = weight;
    g[8] = qty;
    g[12] = unitCode;
    return g;
}

TEST(ItemHistory, RecordsDistinctLinesNewestFirst)
{
    TfrmItemHistory h;
    // A new history holds one empty row, which HasEntries does not count.
    ASSERT_EQ(h.Entries().size(), 1u);
    EXPECT_FALSE(h.HasEntries());

    h.RecordRows({gridRow("000001", "10", "01", "1234")}, u("홍길동"));
    ASSERT_EQ(h.Entries().size(), 1u); // the empty starting row is used
    const QStringList e = h.Entries()[0];
    // Grid columns 1 to 8 become entry fields 0 to 7, and grid columns 12 to 16 become fields 8 to
    // 12. The producer name passed in, and grid columns 22 and 23, fill the named fields.
    EXPECT_EQ(e.mid(0, 8), (QStringList{"000001", "c2", "10", "c4", "c5", "c6", "c7", "1234"}));
    EXPECT_EQ(e.mid(8, 5), (QStringList{"01", "c13", "c14", "c15", "c16"}));
    EXPECT_EQ(e[hcProducer], u("홍길동"));
    EXPECT_EQ(e[hcAutoUnload], QStringLiteral("c22"));
    EXPECT_EQ(e[hcStdFlag], QStringLiteral("c23"));
    EXPECT_TRUE(h.HasEntries());

    struct Step {
        QStringList row;
        size_t entries;
        const char* topWeight;
    };
    // A line is the same when item, numeric weight and unit code match. A known line is neither
    // changed nor moved, while a new one goes on top. After the steps the order is 10/02, 12/01,
    // 10/01.
    const Step steps[] = {
        {gridRow("000001", "10", "01"), 1, "10"},     // the same line again
        {gridRow("000001", "10.0", "01"), 1, "10"},   // weights compare as numbers
        {gridRow("000001", "12", "01"), 2, "12"},     // another weight: a new top entry
        {gridRow("000001", "10", "02"), 3, "10"},     // another unit
        {gridRow("000001", "12", "01"), 3, "10"},     // known: neither changed nor moved
    };
    for (const Step& s : steps) {
        h.RecordRows({s.row}, u("다른이"));
        EXPECT_EQ(h.Entries().size(), s.entries);
        EXPECT_EQ(h.Entries()[0][hcWeight], QString::fromLatin1(s.topWeight));
    }

    THistoryModel& m = *static_cast<THistoryModel*>(h.grdHistory->model());
    // Row 2 is the first entry recorded, quantity 1234. Its quantity shows with a thousands
    // separator in red; row 1's background colour is checked too.
    EXPECT_EQ(m.data(m.index(2, hcQuantity), Qt::DisplayRole).toString(), QStringLiteral("1,234"));
    EXPECT_EQ(m.data(m.index(2, hcQuantity), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(m.data(m.index(1, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(196, 217, 251));
}

TEST(ItemHistory, PickAndClearThroughTheWindow)
{
    TfrmItemHistory h;
    // Both grid rows are recorded in one call, and the later one, 000002, ends on top.
    h.RecordRows({gridRow("000001", "10", "01"), gridRow("000002", "5", "01")}, u("홍길동"));
    // The remembered column 5 places the cursor on row 0, column 5. Down and Left reach row 1,
    // column 4. Return picks that row and remembers its column.
    h.RememberedCol = 5;
    runModal([&] { return h.exec(); }, [&] {
        EXPECT_EQ(h.PickedRow, -1);
        EXPECT_EQ(h.grdHistory->currentIndex().row(), 0);
        EXPECT_EQ(h.grdHistory->currentIndex().column(), 5);
        press(h.grdHistory, Qt::Key_Down);
        press(h.grdHistory, Qt::Key_Left);
        press(h.grdHistory, Qt::Key_Return);
    });
    EXPECT_EQ(h.PickedRow, 1);
    EXPECT_EQ(h.RememberedCol, 4);
    EXPECT_EQ(h.PickedEntry().value(hcItem), QStringLiteral("000001"));

    std::map<int, QString> cells;
    // The copy reports each grid column with its value: columns 1 to 8, 12 to 16, 22 and 23, the
    // reverse of the recording.
    CopyHistoryToGridRow(h.PickedEntry(), [&](int c, const QString& v) { cells[c] = v; });
    std::vector<int> columns;
    for (const auto& [c, v] : cells)
        columns.push_back(c);
    EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 16, 22, 23}));
    EXPECT_EQ(cells[1], QStringLiteral("000001"));
    EXPECT_EQ(cells[16], QStringLiteral("c16"));

    // Esc: no pick. "내역삭제" (Enter on the focused button): one empty row, the window stays open.
    runModal([&] { return h.exec(); }, [&] {
        // Enter on the focused clear button leaves one empty row and keeps the window open. Escape
        // then closes it, and PickedRow is reset to -1.
        h.BitBtn1->setFocus();
        press(h.BitBtn1, Qt::Key_Return);
        EXPECT_TRUE(h.isVisible());
        EXPECT_EQ(h.Entries().size(), 1u);
        EXPECT_FALSE(h.HasEntries());
        press(h.grdHistory, Qt::Key_Escape);
    });
    EXPECT_EQ(h.PickedRow, -1);
    EXPECT_TRUE(h.PickedEntry().isEmpty());
}

TEST(ItemHistory, PanelValuesAndWeightFormat)
{
    // Weights are shown with at most one decimal and thousands separators. A trailing .0 is
    // dropped, commas in the input are read, and 0.04 and empty both give 0.
    const std::pair<const char*, const char*> weights[] = {
        {"10", "10"}, {"1234.56", "1,234.6"}, {"1,234", "1,234"}, {"0.04", "0"}, {"", "0"}, {"1234567.5", "1,234,567.5"},
    };
    for (const auto& [in, out] : weights)
        EXPECT_EQ(FormatWeightText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    QStringList e;
    // Each field gets blanks on both sides. ItemName and QualName come back trimmed, ProdPlace
    // comes back as stored, and "1" in the auto-unload field reads as true.
    for (int c = 0; c < HistoryColumnCount; ++c)
        e << QStringLiteral(" v%1 ").arg(c);
    e[hcWeight] = QStringLiteral("2.5");
    e[hcAutoUnload] = QStringLiteral("1");
    const THistoryPanelValues v = HistoryPanelValues(e);
    EXPECT_EQ(v.ItemName, QStringLiteral("v1"));
    EXPECT_EQ(v.Weight, QStringLiteral("2.5"));
    EXPECT_EQ(v.QualName, QStringLiteral("v6"));
    EXPECT_EQ(v.ProdPlace, QStringLiteral(" v12 "));
    EXPECT_TRUE(v.AutoUnload);
}

} // namespace
