// The currency edit, driven by keystrokes; text that reaches the form's fields
// other than by keys (a paste, a drop, an input method) taken as typed keys.
#include "receiving/forms/CEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Keys of a case: '\b' Backspace, '\x7f' Delete, anything else typed as is.
void type(QWidget* w, const char* keys)
{
    for (const char* k = keys; *k; ++k) {
        if (*k == '\b')
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (*k == '\x7f')
            QTest::keyClick(w, Qt::Key_Delete);
        else
            QTest::keyClick(w, *k);
    }
}

struct KeyCase {
    const char* name;
    bool comma;
    int point;
    const char* start; // text before the keys
    int caret;         // SelStart
    int sel;           // SelLength
    const char* keys;
    const char* want;
    int wantCaret;
};

const KeyCase kKeyCases[] = {
    {"DigitsIntoZero", true, 0, "0", 1, 0, "1234", "1,234", 5},
    {"ZeroIntoZero", true, 0, "0", 1, 0, "0", "0", 1},
    {"DigitInFrontOfSeparator", true, 0, "1,234", 1, 0, "5", "15,234", 2},
    {"SelectedDigitsReplaced", true, 0, "1,234", 2, 2, "9", "194", 2},
    {"MinusToggles", true, 0, "1,234", 5, 0, "-", "-1,234", 6},
    {"MinusTwiceBack", true, 0, "1,234", 5, 0, "--", "1,234", 5},
    {"PlusMakesPositive", true, 0, "-1,234", 6, 0, "+", "1,234", 5},
    {"PlusOnPositiveNothing", true, 0, "1,234", 5, 0, "+", "1,234", 5},
    {"MinusOnZeroStaysZero", false, 0, "0", 1, 0, "-", "0", 1},
    {"NegativeGrowsSeparator", true, 0, "-123", 4, 0, "4", "-1,234", 6},
    {"NegativeNoLeadingSeparator", true, 0, "-12", 3, 0, "3", "-123", 4},
    {"BackspaceAtEnd", true, 0, "1,234", 5, 0, "\b", "123", 3},
    {"BackspaceAfterSeparator", true, 0, "1,234", 2, 0, "\b", "1,234", 1},
    {"BackspaceToZero", false, 2, "5.00", 1, 0, "\b", "0.00", 1},
    {"DeleteInFrontOfSeparator", true, 0, "1,234", 1, 0, "\x7f", "134", 1},
    {"DeleteSelection", true, 0, "1,234,567", 2, 5, "\x7f", "167", 1},
    {"DecimalOverwritten", false, 2, "12.34", 3, 0, "5", "12.54", 4},
    {"DecimalAtEndNothing", false, 2, "12.34", 5, 0, "9", "12.34", 5},
    {"DecimalSelectionReplaced", false, 2, "12.34", 3, 2, "5", "12.50", 4},
    {"IntegerPartBeforePoint", true, 2, "1,234.50", 5, 0, "6", "12,346.50", 6},
    {"PointJumpsOverPoint", false, 2, "12.34", 0, 0, ".7", "12.74", 4},
    {"DeleteInFrontOfPoint", false, 2, "12.34", 2, 0, "\x7f", "12.40", 3},
    {"BackspaceAfterPoint", false, 2, "12.34", 3, 0, "\b", "1.34", 1},
    {"BackspaceAfterPointWithSeparator", true, 2, "1,234.00", 6, 0, "\b", "123.00", 3},
    {"LettersDropped", false, 0, "12", 2, 0, "a ,x", "12", 2},
    // Without decimals a point is refused, and the digits typed after it with it.
    {"PointWithoutDecimalsRefusedWithItsDigits", false, 0, "12", 2, 0, ".35", "12", 2},
    {"DigitsTakenAgainAfterAnotherKey", false, 0, "12", 2, 0, ".3\b4", "14", 2},
    {"FullIntegerTakesNoDigit", false, 0, "123456789012345678", 18, 0, "9", "123456789012345678", 18},
    {"FullTakesDigitOverSelection", false, 0, "123456789012345678", 0, 1, "9", "923456789012345678", 1},
    {"FullTakesDecimal", false, 2, "123456789012345.00", 16, 0, "5", "123456789012345.50", 17},
    {"FullIntegerWithDecimals", false, 2, "123456789012345.00", 15, 0, "5", "123456789012345.00", 15},
};

class CEditKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CEditKeys, TextAndCaret)
{
    const KeyCase& c = GetParam();
    TCEdit e;
    e.setCurrencyComma(c.comma);
    e.setCurrencyPoint(c.point);
    e.setText(QString::fromLatin1(c.start));
    if (c.sel > 0)
        e.setSelection(c.caret, c.sel);
    else
        e.setCursorPosition(c.caret);
    type(&e, c.keys);
    EXPECT_EQ(e.text(), QString::fromLatin1(c.want));
    EXPECT_EQ(e.cursorPosition(), c.wantCaret);
}

INSTANTIATE_TEST_SUITE_P(Table, CEditKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CEdit, NewAndClearedShowZero)
{
    TCEdit e;
    EXPECT_EQ(e.text(), "0");
    EXPECT_TRUE(e.CurrencyEdit());
    EXPECT_FALSE(e.CurrencyComma());
    EXPECT_EQ(e.CurrencyPoint(), 0);
    EXPECT_EQ(e.CurrMaxLength(), 18);
    EXPECT_EQ(e.Value(), 0.0);
    EXPECT_EQ(e.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    e.setCurrencyPoint(2);
    EXPECT_EQ(e.text(), "0.00");
    e.setValue(5);
    e.Clear();
    EXPECT_EQ(e.text(), "0.00");
    e.setCurrencyPoint(-3);
    EXPECT_EQ(e.CurrencyPoint(), 0);
    EXPECT_EQ(e.text(), "0");
}

TEST(CEdit, TypingShowsEachStep)
{
    TCEdit e;
    e.setCurrencyComma(true);
    e.setCursorPosition(1);
    const char* steps[] = {"1", "12", "123", "1,234"};
    const char keys[] = "1234";
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&e, keys[i]);
        EXPECT_EQ(e.text(), steps[i]);
        EXPECT_EQ(e.cursorPosition(), e.text().size());
    }
}

TEST(CEdit, ValueReadAndWrite)
{
    TCEdit e;
    e.setCurrencyComma(true);
    e.setCurrencyPoint(2);
    e.setValue(1234.5);
    EXPECT_EQ(e.text(), "1,234.50");
    EXPECT_DOUBLE_EQ(e.Value(), 1234.5);
    e.setCurrencyPoint(0);
    e.setText("-1,234");
    EXPECT_DOUBLE_EQ(e.Value(), -1234);
    // No number in the text: the value last read stays.
    e.setText("1-2");
    EXPECT_DOUBLE_EQ(e.Value(), -1234);
    e.setText("");
    EXPECT_EQ(e.Value(), 0.0);
    // Rounded to the shown decimals when the caret stands in the integer part.
    e.setCurrencyPoint(1);
    e.setCursorPosition(0);
    e.setValue(2.26);
    EXPECT_EQ(e.text(), "2.3");
}

TEST(CEdit, EighteenDigitsKeptExactly)
{
    TCEdit e;
    e.setCursorPosition(1);
    type(&e, "123456789012345678");
    ASSERT_EQ(e.text(), "123456789012345678");
    e.setCurrencyComma(true);
    EXPECT_EQ(e.text(), "123,456,789,012,345,678");
    EXPECT_EQ(e.CurrLength(), 18);
}

TEST(CEdit, LowerMaxLengthResetsText)
{
    TCEdit e;
    e.setValue(123456);
    e.setCurrMaxLength(6);
    EXPECT_EQ(e.text(), "123456");
    e.setCurrMaxLength(5);
    EXPECT_EQ(e.text(), "0");
    EXPECT_EQ(e.CurrMaxLength(), 5);
}

TEST(CEdit, ReadOnlyIgnoresKeysButTakesValue)
{
    TCEdit e;
    e.setCurrencyComma(true);
    e.setValue(1234);
    e.setReadOnly(true);
    e.setCursorPosition(5);
    type(&e, "\b\x7f" "5-+.");
    EXPECT_EQ(e.text(), "1,234");
    e.setValue(99);
    EXPECT_EQ(e.text(), "99");
}

TEST(CEdit, PlainEditWhenCurrencyEditOff)
{
    TCEdit e;
    e.setCurrencyComma(true);
    e.setCurrencyPoint(2);
    e.setValue(12);
    e.setCurrencyEdit(false);
    EXPECT_EQ(e.text(), "12.00"); // the text stays
    EXPECT_FALSE(e.CurrencyComma());
    EXPECT_EQ(e.CurrencyPoint(), 0);
    e.setCursorPosition(5);
    type(&e, "\b\bab-");
    EXPECT_EQ(e.text(), "12.ab-");
    EXPECT_EQ(e.Value(), 0.0);
    e.setValue(5);
    EXPECT_EQ(e.text(), "12.ab-");
    e.setCurrencyEdit(true);
    EXPECT_EQ(e.text(), "0");
}

TEST(CEdit, EnterPutsCaretBeforePointExitReformats)
{
    TCEdit e;
    e.setCurrencyComma(true);
    e.setCurrencyPoint(2);
    e.setValue(1234.5);
    e.setCursorPosition(0);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&e, &in);
    EXPECT_EQ(e.cursorPosition(), 5);
    EXPECT_FALSE(e.hasSelectedText());
    e.setText("12345.678");
    e.setCursorPosition(0);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&e, &out);
    EXPECT_EQ(e.text(), "12,345.68");
}

TEST(CEdit, EnterReachesTheLineEdit)
{
    TCEdit e;
    int returns = 0;
    QObject::connect(&e, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(e.text(), "0");
}

// The clerk is told when a key is refused: a point where the field has no
// decimals, a letter anywhere.
TEST(CEdit, ARefusedKeyIsToldUnderTheField)
{
    TCEdit e;
    e.setCurrencyComma(true);
    e.show();
    QTest::keyClicks(&e, QStringLiteral("1"));
    EXPECT_FALSE(QToolTip::isVisible());
    QTest::keyClicks(&e, QStringLiteral(".5"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("소수점 이하는 입력할 수 없습니다."));
    EXPECT_EQ(e.Value(), 1);
    QToolTip::hideText();
    QTest::keyClicks(&e, QStringLiteral("x"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("정수만 입력할 수 있습니다."));
    EXPECT_EQ(e.text(), QStringLiteral("1"));
}

// ---------------------------------------------------------------------------
// Text arriving other than by keys

// The fields of the form by the way they take input.
struct FieldKind {
    const char* name;
    std::function<QLineEdit*()> make;
};

QLineEdit* arriving(QLineEdit* e)
{
    TypeInArrivingText(e);
    return e;
}

const FieldKind kFieldKinds[] = {
    {"Amount", [] { // 기타공제액
         auto* e = new TCEdit;
         e->setCurrencyComma(true);
         e->setCurrMaxLength(14);
         return static_cast<QLineEdit*>(e);
     }},
    {"TwoDecimals", [] {
         auto* e = new TCEdit;
         e->setCurrencyPoint(2);
         e->setCursorPosition(1); // in front of the point, where the field puts the caret
         return static_cast<QLineEdit*>(e);
     }},
    {"Count", [] { return static_cast<QLineEdit*>(new TNumberEdit(CountKind)); }},
    {"Weight", [] { return static_cast<QLineEdit*>(new TNumberEdit(WeightKind)); }},
    {"CarNo", [] { // 차량번호
         auto* e = new TFittingEdit;
         e->setMaxLength(20);
         return arriving(e);
     }},
    {"Producer", [] { // 생산자, 10 bytes of code page 949
         auto* e = new QLineEdit;
         LimitCp949Bytes(e, 10);
         return arriving(e);
     }},
};

// Keys typed as the clerk types them: ASCII by its key, a syllable as the
// input method commits it.
void typeKeys(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

enum class Arrival { CtrlV, ShiftInsert, MenuPaste, Drop, InputMethod };
const Arrival kArrivals[] = {Arrival::CtrlV, Arrival::ShiftInsert, Arrival::MenuPaste, Arrival::Drop, Arrival::InputMethod};

void arrive(QLineEdit* e, Arrival how, const QString& text)
{
    switch (how) {
    case Arrival::CtrlV:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        break;
    case Arrival::ShiftInsert:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Arrival::MenuPaste: {
        QGuiApplication::clipboard()->setText(text);
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(1, 1), e->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(e, &menuEvent);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        const QString pasteKey = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().endsWith(pasteKey))
                paste = a;
        ASSERT_NE(paste, nullptr);
        paste->trigger();
        menu->close();
        break;
    }
    case Arrival::Drop: {
        QMimeData data;
        data.setText(text);
        const QPoint at = e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e, &drop);
        break;
    }
    case Arrival::InputMethod: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(e, &commit);
        break;
    }
    }
}

const char* const kArrivingTexts[] = {
    "123456789012345678", "1.5", "2.5", "2.675", "1,234", "-12", "12a3", "12가\n3456", "박\r\n철민\t", "가나다라마바",
};

// Whatever way a text arrives, each field takes exactly what typing its
// characters would give (a line break or a tab is no key of a single-line field).
TEST(ArrivingText, TakenAsTheTypedKeysWouldBe)
{
    QToolTip::hideText();
    for (const FieldKind& kind : kFieldKinds)
        for (const char* t : kArrivingTexts) {
            const QString text = QString::fromUtf8(t);
            QString printable = text;
            printable.remove(QRegularExpression(QStringLiteral("[\\r\\n\\t]")));
            const std::unique_ptr<QLineEdit> typed(kind.make());
            typeKeys(typed.get(), printable);
            for (const Arrival how : kArrivals) {
                SCOPED_TRACE(std::string(kind.name) + " " + t + " way " + std::to_string(int(how)));
                const std::unique_ptr<QLineEdit> e(kind.make());
                arrive(e.get(), how, text);
                EXPECT_EQ(e->text(), typed->text());
            }
        }
}

// What the clerk gets: no digit beyond the amount's 14, no magnitude changed
// by a point, no line break kept.
TEST(ArrivingText, APasteKeepsTheFieldsRules)
{
    struct Case {
        int kind;
        const char* pasted;
        const char* want;
    } const cases[] = {
        {0, "123456789012345678", "12,345,678,901,234"},
        {0, "1.5", "1"},
        {0, "2.5", "2"},
        {0, "1,234", "1,234"},
        {1, "2.675", "2.67"}, // a decimal typed at the end of the decimals changes nothing
        {2, "2.5", "2"},
        {3, "2.675", "2.675"}, // rounded once, when the cell takes it
        {4, "12가\n3456", "12가3456"},
        {5, "박\n철민", "박철민"},
        {5, "가나다라마바", "가나다라마"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kFieldKinds[c.kind].name) + " " + c.pasted);
        const std::unique_ptr<QLineEdit> e(kFieldKinds[c.kind].make());
        arrive(e.get(), Arrival::CtrlV, QString::fromUtf8(c.pasted));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.want));
    }
}

// An input method's commit is typed in while it goes on composing the next
// syllable in the field.
TEST(ArrivingText, AnInputMethodGoesOnComposing)
{
    const std::unique_ptr<QLineEdit> e(kFieldKinds[5].make()); // 생산자
    auto send = [&](const QString& commit, const QString& preedit) {
        QInputMethodEvent im(preedit, {});
        im.setCommitString(commit);
        QApplication::sendEvent(e.get(), &im);
    };
    send(QString(), QString::fromUtf8("기"));
    send(QString::fromUtf8("김"), QString::fromUtf8("여"));
    EXPECT_EQ(e->text(), QString::fromUtf8("김"));
    EXPECT_EQ(e->inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("김"));
    send(QString::fromUtf8("영"), QString::fromUtf8("수"));
    send(QString::fromUtf8("수"), QString());
    EXPECT_EQ(e->text(), QString::fromUtf8("김영수"));
    EXPECT_EQ(e->cursorPosition(), 3);
}

// A read-only field takes nothing, however it comes (an input method does not
// write to a read-only field).
TEST(ArrivingText, AReadOnlyFieldTakesNothing)
{
    TCEdit e;
    e.setValue(5);
    e.setReadOnly(true);
    for (const Arrival how : {Arrival::CtrlV, Arrival::ShiftInsert, Arrival::Drop}) {
        arrive(&e, how, QStringLiteral("123"));
        EXPECT_EQ(e.text(), QStringLiteral("5"));
    }
}

} // namespace
