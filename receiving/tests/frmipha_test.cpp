// The registration form's frame: layout, captions, status bar, market panel,
// key map, Enter in the header, entry mode and its setting in gp.ini.
#include "UiTestSupport.h"
#include "FormProbe.h"

#include "receiving/forms/EntryGrid.h"
#include "receiving/forms/uIpHa001.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QTimer>
#include <QDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using recvtest::ProgramFolder;
using recvtest::RecordedBoxes;

namespace {

using vln::u;

// Reads the file as Latin-1 and returns the one character after the first "SINGLE=" anywhere in
// it, whatever its section. For "[IPHAREGMODE]\r\nSINGLE=1\r\n" the key sits at index 15, so
// mid(22, 1) gives "1". A longer value such as "10" is cut to "1". A missing file gives "<no
// file>" and a missing key gives "<no key>", so neither can pass for a stored mode.
QString iniValue(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    const QString all = QString::fromLatin1(f.readAll());
    const qsizetype at = all.indexOf(QStringLiteral("SINGLE="));
    // The 7 is the length of "SINGLE=", which skips the key to reach its value.
    return at < 0 ? QStringLiteral("<no key>") : all.mid(at + 7, 1);
}

// Sends a key the way the keyboard does: to the focused control.
void pressKey(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Falls back to the window when the focused control belongs to another window, such as a
    // dialog still open, so the key never lands outside the form under test.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target && target->window() == window ? target : window, Qt::Key(key), mods);
}

// Builds a fresh program folder, data module and form for each test. dm is declared before form
// because the form is built from *dm.
class RegistrationForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before anything is built when the temporary folder could not be made.
        ASSERT_TRUE(folder.dir.isValid());
    }
    // Creates and shows the form for the market, gp.ini as written before.
    void open(quint16 placeNo = 2)
    {
        // The place and work date are set before the form is built, because showing the form reads
        // them: the date field shows 2024-01-05. Place 1 shows the fruit market and place 2 the
        // vegetable market.
        dm = folder.makeDataModule();
        dm->PlaceNo = placeNo;
        dm->PlaceCode = QString::number(placeNo);
        dm->WorkDate = QStringLiteral("20240105");
        form = std::make_unique<TfrmIpHa>(*dm);
        form->show();
        // Focus and key checks below need the window active, not merely shown.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        // The form is released before the data module it was built from.
        form.reset();
        dm.reset();
    }

    ProgramFolder folder;
    RecordedBoxes boxes;
    std::unique_ptr<TdmIpHa> dm;
    std::unique_ptr<TfrmIpHa> form;
};

TEST_F(RegistrationForm, LayoutCaptionsAndStatusBar)
{
    open();
    EXPECT_EQ(form->windowTitle(), u("입하내역등록"));
    EXPECT_EQ(form->size(), QSize(1031, 768));
    EXPECT_EQ(form->Panel1->height(), 73);
    EXPECT_EQ(form->Panel2->height(), 165);
    EXPECT_EQ(form->pnlMaejang->width(), 209);
    EXPECT_EQ(form->GroupBox1->title(), u("수탁판매대금정산서"));
    EXPECT_EQ(form->GroupBox2->width(), 152);
    EXPECT_EQ(form->cbxSingle->text(), u("기존방식(건별)입력"));
    EXPECT_TRUE(form->btnFixNo->isHidden());
    EXPECT_TRUE(form->ItemInputPanel->isHidden());
    EXPECT_TRUE(form->ItemInputPanel->SS_SEARCH->isHidden());
    EXPECT_EQ(form->SS->gridModel()->columnCount(), 25);

    // The ten buttons, left to right, with their captions.
    const std::pair<TCaptionButton*, const char*> buttons[] = {
        {form->cmdAddNew, "신규\r\n(F1)"},           {form->cmdSearch, "원장번호\r\n조회(F2)"},
        {form->cmdSearch_CHUL, "생산자\r\n검색(F3)"}, {form->cmdSearch_SHIP, "출하처\r\n검색(F4)"},
        {form->cmdSave, "검증\r(F5)"},                {form->cmdDel_Master, "원장삭제\r\n(F7)"},
        {form->cmdDel_Detail, "행삭제(F8)"},          {form->cmdPrint, "판매원표\r\n인쇄(F10)"},
        {form->cmdProd, "생산자\r\n(F11)"},           {form->cmdExit, "종료\r\n(F12)"},
    };
    // Starts at the right edge of the market panel. Each button must lie strictly right of the one
    // before, so the order is checked along with the captions.
    int x = form->pnlMaejang->geometry().right();
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->caption(), u(caption));
        EXPECT_EQ(button->size(), QSize(79, 72));
        EXPECT_GT(button->x(), x);
        x = button->x();
    }
    // The F5 button's other caption, which the form switches to between verifying and saving.
    EXPECT_EQ(SaveCaptions[1], u("저장\r(F5)"));

    EXPECT_EQ(form->StatusBar1->panelText(0), u("메시지"));
    EXPECT_EQ(form->StatusBar1->panelText(1), u(" Ctrl + F2 : 경매순서조정"));
    EXPECT_EQ(form->StatusBar1->panelText(2), QString());
    EXPECT_EQ(form->StatusBar1->panelText(3), QStringLiteral("Ver ")); // the test program has no version
}

TEST_F(RegistrationForm, MarketPanelShowsTheChosenMarket)
{
    // Place 1 gives yellow and place 2 gives the green (0, 255, 64), matched by colour name inside
    // the style sheet.
    open(1);
    EXPECT_EQ(form->pnlMaejang->text(), u("과일"));
    EXPECT_EQ(form->cmbMjKb->text(), u("과일"));
    EXPECT_TRUE(form->pnlMaejang->styleSheet().contains(QColor(Qt::yellow).name()));
    // The form goes first: open() replaces dm, and the old form must not outlive the module it was
    // built on.
    form.reset();
    open(2);
    EXPECT_EQ(form->pnlMaejang->text(), u("채소"));
    EXPECT_EQ(form->cmbMjKb->text(), u("채소"));
    EXPECT_TRUE(form->pnlMaejang->styleSheet().contains(QColor(0, 255, 64).name()));
}

TEST_F(RegistrationForm, ShowingPreparesDateSectorsAndFocus)
{
    open();
    EXPECT_EQ(TfrmIpHaProbe::workDate(*form), QStringLiteral("20240105"));
    EXPECT_EQ(form->mskDate->date(), QDate(2024, 1, 5));
    // The denied list is filled when the form is shown, to the size the program defines.
    EXPECT_EQ(TfrmIpHaProbe::deniedList(*form).size(), size_t(DeniedListSize));
    // Twenty sectors, "01" to "20", with the first chosen.
    ASSERT_EQ(form->cmbSect->count(), 20);
    EXPECT_EQ(form->cmbSect->itemText(0), QStringLiteral("01"));
    EXPECT_EQ(form->cmbSect->itemText(19), QStringLiteral("20"));
    EXPECT_EQ(form->cmbSect->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form->txtChul);
    EXPECT_EQ(form->SS->maxRowCount(), 14);
    EXPECT_TRUE(form->lblAllowHint->text().isEmpty());
}

TEST(FormKeyMap, FunctionKeysAndTheirConditions)
{
    // MapFormKey is a pure function of key, modifiers and state, so it is tested with no form at
    // all.
    TFormKeyState none;
    TFormKeyState grid;
    grid.gridFocused = true;
    grid.gridHasRows = true;
    TFormKeyState gridSaved = grid;
    gridSaved.currentRowSaved = true;
    TFormKeyState filled;
    filled.shipperAndProducer = true;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        TFormKeyState state;
        TFormCommand expected;
    } cases[] = {
        {Qt::Key_F1, {}, none, TFormCommand::AddNew},
        {Qt::Key_F2, {}, none, TFormCommand::Search},
        {Qt::Key_F2, ctrl, none, TFormCommand::ChangeOrder},
        {Qt::Key_F2, ctrl | Qt::ShiftModifier, none, TFormCommand::Search},
        {Qt::Key_F2, ctrl | Qt::AltModifier, none, TFormCommand::Search},
        {Qt::Key_F2, Qt::AltModifier, none, TFormCommand::Search},
        {Qt::Key_F2, Qt::ShiftModifier, none, TFormCommand::Search},
        {Qt::Key_F3, {}, none, TFormCommand::SearchChul},
        {Qt::Key_F4, {}, none, TFormCommand::SearchShip},
        {Qt::Key_F4, {}, grid, TFormCommand::None},          // unsaved row: the grid's own F4
        {Qt::Key_F4, {}, gridSaved, TFormCommand::SearchShip},
        {Qt::Key_F5, {}, none, TFormCommand::Save},
        {Qt::Key_F6, {}, none, TFormCommand::None},          // producer or shipper empty
        {Qt::Key_F6, {}, filled, TFormCommand::ItemHistory},
        {Qt::Key_F7, {}, none, TFormCommand::DelMaster},
        {Qt::Key_F8, {}, none, TFormCommand::DelDetail},
        {Qt::Key_F9, {}, none, TFormCommand::None},
        {Qt::Key_F10, {}, none, TFormCommand::Print},
        {Qt::Key_F11, {}, none, TFormCommand::Prod},
        {Qt::Key_F12, {}, none, TFormCommand::Exit},
        {Qt::Key_Return, {}, none, TFormCommand::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapFormKey(c.key, c.mods, c.state), c.expected) << "key " << std::hex << c.key << " mods " << int(c.mods);
}

TEST_F(RegistrationForm, KeysReachTheFocusedControlAfterTheForm)
{
    open();
    int seen = 0;
    // Counts key presses reaching the shipper field. It returns false so the press is never
    // swallowed and the form still acts on it.
    struct Counter : QObject {
        int* n;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                ++*n;
            return false;
        }
    } counter;
    counter.n = &seen;
    form->txtChul->installEventFilter(&counter);
    pressKey(form.get(), Qt::Key_F7);
    // F7 is handled by the form and still reaches the focused control exactly once.
    EXPECT_EQ(seen, 1);
    // Removed before the local counter goes out of scope.
    form->txtChul->removeEventFilter(&counter);
}

// Enter on the form opens a lookup, which the clerk cancels; true when one opened.
static bool enterCancelsALookup(QWidget* form)
{
    bool lookup = false;
    // Queued before the key is pressed, so it runs inside the lookup's own modal loop and cancels
    // it there. If no dialog opens, it runs later during the wait below and finds no modal widget,
    // leaving lookup false.
    QTimer::singleShot(0, [&lookup] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            lookup = true;
            dlg->reject();
        }
    });
    pressKey(form, Qt::Key_Return);
    // Closing the dialog may leave the form inactive, so it is reactivated before the next key.
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    return lookup;
}

TEST_F(RegistrationForm, EnterMovesOnInsideTheHeaderOnly)
{
    open();
    // Enter in an empty shipper field is the shipper lookup: nothing chosen, the
    // focus stays.
    form->txtChul->setFocus();
    EXPECT_TRUE(enterCancelsALookup(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->txtChul);
    form->txtTeln->setFocus();
    pressKey(form.get(), Qt::Key_Return);
    // Enter acts as Tab inside the header: from the telephone field it goes to the total field.
    EXPECT_EQ(QApplication::focusWidget(), form->mskTotHaca);
    EXPECT_TRUE(form->enterAsTabAttached());

    // In the grid the Enter belongs to the grid.
    // An empty item cell: the item lookup, cancelled here.
    form->SS->setFocus();
    // The header's Enter-as-Tab is detached while the grid has the focus.
    EXPECT_FALSE(form->enterAsTabAttached());
    EXPECT_TRUE(enterCancelsALookup(form.get()));
    EXPECT_TRUE(form->SS->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == form->SS);
}

TEST_F(RegistrationForm, F12ClosesTheFormAndStoresTheEntryMode)
{
    open();
    EXPECT_FALSE(form->cbxSingle->isChecked());
    pressKey(form.get(), Qt::Key_F12);
    EXPECT_FALSE(form->isVisible());
    // No gp.ini was written before open(), so closing creates it with mode 0.
    EXPECT_EQ(iniValue(folder.iniPath()), QStringLiteral("0")); // the file is created
}

TEST_F(RegistrationForm, OneLineModeComesFromGpIniAndGoesBackToIt)
{
    // Written before open(), because the mode is read when the form is built.
    folder.writeIni("[IPHAREGMODE]\r\nSINGLE=1\r\n");
    open();
    ASSERT_TRUE(form->cbxSingle->isChecked());
    EXPECT_TRUE(form->ItemInputPanel->isVisible());
    // One-line mode turns off the grid's batch editing and key handler and makes every column
    // read-only, so lines are entered only through the panel.
    EXPECT_FALSE(form->SS->batchEditing());
    EXPECT_FALSE(form->SS->keyHandlerAttached());
    for (int c = 0; c < GridColumnCount; ++c)
        EXPECT_TRUE(form->SS->columnReadOnly(c)) << c;
    // The focus stays on the shipper while it is blank, even in one-line mode.
    EXPECT_EQ(QApplication::focusWidget(), form->txtChul); // shipper still blank

    // Back to grid mode: the designed read-only flags return.
    form->cbxSingle->setChecked(false);
    EXPECT_TRUE(form->ItemInputPanel->isHidden());
    EXPECT_TRUE(form->SS->batchEditing());
    EXPECT_TRUE(form->SS->keyHandlerAttached());
    for (int c = 0; c < GridColumnCount; ++c)
        EXPECT_EQ(form->SS->columnReadOnly(c), GridColumns[size_t(c)].readOnly) << c;

    form->cbxSingle->setChecked(true);
    form->close();
    EXPECT_EQ(iniValue(folder.iniPath()), QStringLiteral("1"));
}

TEST_F(RegistrationForm, OnlyExactlyOneSwitchesOneLineModeOn)
{
    // A value read with a leading blank needs quotes in the file, as on Windows.
    for (const char* value : {"yes", "01", "0", "2", "\" 1\""}) {
        folder.writeIni(QByteArray("[IPHAREGMODE]\r\nSINGLE=") + value + "\r\n");
        open();
        EXPECT_FALSE(form->cbxSingle->isChecked()) << value;
        EXPECT_TRUE(form->ItemInputPanel->isHidden()) << value;
        // Released each round because the next open() replaces dm.
        form.reset();
    }
}

TEST_F(RegistrationForm, OneLineModeFocusFollowsTheHeader)
{
    open();
    form->txtChul->setText(QStringLiteral("100001"));
    form->cbxSingle->setChecked(true);
    // With the shipper filled but the producer blank, either mode switch puts the focus on the
    // producer field.
    EXPECT_EQ(QApplication::focusWidget(), form->txtCHCD);
    form->cbxSingle->setChecked(false);
    EXPECT_EQ(QApplication::focusWidget(), form->txtCHCD);
    form->txtCHCD->setText(u("홍길동"));
    form->cbxSingle->setChecked(true);
    form->cbxSingle->setChecked(false);
    // Once the producer is filled, leaving one-line mode puts the focus in the grid on the item
    // column.
    EXPECT_TRUE(QApplication::focusWidget() == form->SS || form->SS->isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(form->SS->currentIndex().column(), int(colGoodS));
}

TEST_F(RegistrationForm, GridFocusSetsTheStatusHint)
{
    open();
    // Marks the loaded sheet as locked through the probe, without a database.
    TfrmIpHaProbe::setLocked(*form);
    form->SS->setFocus();
    // Status panel 1 shows the locked notice while the grid has the focus, and the Ctrl+F2 hint
    // returns when the focus leaves it.
    EXPECT_EQ(form->StatusBar1->panelText(1), u("경매 진행된 자료임."));
    form->txtChul->setFocus();
    EXPECT_EQ(form->StatusBar1->panelText(1), u(" Ctrl + F2 : 경매순서조정"));
}

} // namespace
