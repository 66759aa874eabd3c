// Text that reaches the form's fields other than by keys: pasted with Ctrl+V,
// Shift+Insert or the field's menu, the selection pasted with the middle
// button (where the platform has one), dropped, or committed by an input
// method. Text fields have it typed in as keys; number fields take it as one
// pasted number, whole or not at all. Built into the offscreen tests and into the X11 tests, where the
// clipboard and the selection come from another program (ArrivingText.h).
#include "ArrivingText.h"
#include "PasteTable.h"

#include "receiving/forms/CEdit.h"
#include "receiving/testing/PasteWatch.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using vln::u;

// The fields of the form by the way they take input.
struct FieldKind {
    const char* name;
    bool number;
    std::function<QLineEdit*()> make;
};

QLineEdit* arriving(QLineEdit* e)
{
    TypeInArrivingText(e);
    return e;
}

const FieldKind kFieldKinds[] = {
    {"Amount", true, [] { // 기타공제액
         auto* e = new TCEdit;
         e->setCurrencyComma(true);
         e->setCurrMaxLength(14);
         return static_cast<QLineEdit*>(e);
     }},
    {"TwoDecimals", true, [] {
         auto* e = new TCEdit;
         e->setCurrencyPoint(2);
         e->setCursorPosition(1); // in front of the point, where the field puts the caret
         return static_cast<QLineEdit*>(e);
     }},
    {"Count", true, [] { return static_cast<QLineEdit*>(new TNumberEdit(CountKind)); }}, // 수량
    {"Weight", true, [] { return static_cast<QLineEdit*>(new TNumberEdit(WeightKind)); }},
    {"CarNo", false, [] { // 차량번호
         auto* e = new TFittingEdit;
         e->setMaxLength(20);
         return arriving(e);
     }},
    {"Producer", false, [] { // 생산자, 10 bytes of code page 949
         auto* e = new QLineEdit;
         LimitCp949Bytes(e, 10);
         return arriving(e);
     }},
};
const FieldKind& kindNamed(const char* name)
{
    for (const FieldKind& k : kFieldKinds)
        if (qstrcmp(k.name, name) == 0)
            return k;
    throw std::invalid_argument(name);
}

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

// A text with its tabs and line breaks shown, for a failure message.
std::string visible(const char* text)
{
    return QString::fromUtf8(text)
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"))
        .toStdString();
}

enum class Arrival { CtrlV, ShiftInsert, MenuPaste, MiddleButton, Drop, InputMethod };

const char* nameOf(Arrival how)
{
    static const char* const names[] = {"Ctrl+V", "Shift+Insert", "menu", "middle button", "drop", "input method"};
    return names[int(how)];
}

// Every way text arrives here; the middle button's only where there is a selection.
std::vector<Arrival> arrivals()
{
    std::vector<Arrival> all{Arrival::CtrlV, Arrival::ShiftInsert, Arrival::MenuPaste, Arrival::Drop, Arrival::InputMethod};
    if (QGuiApplication::clipboard()->supportsSelection())
        all.push_back(Arrival::MiddleButton);
    return all;
}
// The ways of a paste from the clipboard or the selection.
std::vector<Arrival> pastes()
{
    std::vector<Arrival> all{Arrival::CtrlV, Arrival::ShiftInsert};
    if (QGuiApplication::clipboard()->supportsSelection())
        all.push_back(Arrival::MiddleButton);
    return all;
}

void arrive(QLineEdit* e, Arrival how, const QString& text)
{
    switch (how) {
    case Arrival::CtrlV:
        PutOnClipboard(text);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        break;
    case Arrival::ShiftInsert:
        PutOnClipboard(text);
        QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Arrival::MenuPaste: {
        PutOnClipboard(text);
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
    case Arrival::MiddleButton: {
        PutOnClipboard(text, QClipboard::Selection);
        if (!e->isVisible()) {
            e->resize(200, 30);
            e->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(e, 30000));
        }
        // On the caret: the click puts the caret where it clicks.
        QTest::mouseClick(e, Qt::MiddleButton, {}, e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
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
    "123456789012345678", "1.5", "2.5", "2.675", "1,234", "-12", "12a3", "12가\n3456",
    "박\r\n철민\t", "가나다라마바", "1,500\r\n", "1,500\t2,000",
};

// Whatever way a text arrives, a text field takes exactly what typing its
// characters would give (a line break or a tab is no key of a single-line
// field). The clerk is told of a refusal once. (A number field takes a pasted
// number whole or not at all: ANumberFieldTakesAPasteWholeOrNotAtAll.)
TEST(ArrivingText, TakenAsTheTypedKeysWouldBe)
{
    QToolTip::hideText();
    for (const FieldKind& kind : kFieldKinds)
        for (const char* t : kArrivingTexts) {
            if (kind.number)
                continue;
            const QString text = QString::fromUtf8(t);
            QString printable = text;
            printable.remove(QRegularExpression(QStringLiteral("[\\r\\n\\t]")));
            const std::unique_ptr<QLineEdit> typed(kind.make());
            typeKeys(typed.get(), printable);
            for (const Arrival how : arrivals()) {
                SCOPED_TRACE(std::string(kind.name) + " " + visible(t) + " by " + nameOf(how));
                const std::unique_ptr<QLineEdit> e(kind.make());
                TPasteWatch watch(e.get());
                arrive(e.get(), how, text);
                EXPECT_EQ(e->text(), typed->text());
                EXPECT_LE(watch.notices.size(), 1) << watch.notices.join(u'|').toStdString();
            }
        }
}

// The paste table (PasteTable.h) in each kind of number field, whatever way
// the text arrives: the field shows what the table says, or refuses the text
// whole with its one notice and keeps what it held. A drop and the middle
// button put the text at the caret, so only the table's caret rows apply.
TEST(ArrivingText, ANumberFieldTakesAPasteWholeOrNotAtAll)
{
    using namespace pastetable;
    QToolTip::hideText();
    struct NumberField {
        Kind kind;
        std::function<QLineEdit*()> make;
    };
    const NumberField fields[] = {
        {Kind::Amount, kindNamed("Amount").make},
        {Kind::Count, kindNamed("Count").make},
        {Kind::Weight, kindNamed("Weight").make},
        {Kind::PanelWeight, [] { return static_cast<QLineEdit*>(new TNumberEdit(PanelWeightKind)); }},
    };
    for (const NumberField& f : fields)
        for (const Row& row : kRows)
            for (const Arrival how : arrivals()) {
                const bool atCaret = how == Arrival::Drop || how == Arrival::MiddleButton;
                const auto [from, length] = selectionOf(f.kind, row.selection);
                if (atCaret && length > 0)
                    continue;
                SCOPED_TRACE(std::string(nameOf(f.kind)) + " \"" + visible(kTexts[row.text]) + "\" " + nameOf(row.selection)
                             + " by " + nameOf(how));
                const std::unique_ptr<QLineEdit> e(f.make());
                e->setText(fieldText(f.kind));
                if (how == Arrival::MiddleButton) {
                    // Focused before the caret is set: the currency edit puts
                    // the caret at its end when it gains the focus.
                    e->resize(200, 30);
                    e->show();
                    e->activateWindow();
                    ASSERT_TRUE(QTest::qWaitForWindowActive(e.get(), 30000));
                }
                if (length > 0)
                    e->setSelection(from, length);
                else
                    e->setCursorPosition(from);
                TPasteWatch watch(e.get());
                arrive(e.get(), how, textOf(row.text));
                const Outcome& want = row.of(f.kind);
                EXPECT_EQ(e->text().toStdString(), want.shown ? want.shown : fieldText(f.kind).toStdString());
                EXPECT_EQ(watch.notices.join(u'|').toStdString(),
                          want.shown ? "" : PasteRefusalText(targetOf(f.kind), want.why).toStdString());
                EXPECT_EQ(watch.keys, 0);
            }
}

// What the clerk gets: a number the field cannot hold (beyond the amount's
// 14 digits, a point in a whole number, decimals the currency edit does not
// show) refused whole, with one notice; no line break kept in a text field.
TEST(ArrivingText, APasteKeepsTheFieldsRules)
{
    struct Case {
        const char* kind;
        const char* pasted;
        const char* want;
        int notices;
    } const cases[] = {
        {"Amount", "123456789012345678", "0", 1},
        {"Amount", "12345678901234", "12,345,678,901,234", 0},
        {"Amount", "1.5", "0", 1},
        {"Amount", "2.5", "0", 1},
        {"Amount", "1,234", "1,234", 0},
        {"TwoDecimals", "2.675", "0.00", 1},
        {"TwoDecimals", "2.67", "2.67", 0},
        {"Count", "2.5", "", 1},
        {"Weight", "2.675", "2.675", 0}, // rounded once, when the cell takes it
        {"CarNo", "12가\n3456", "12가3456", 0},
        {"Producer", "박\n철민", "박철민", 0},
        {"Producer", "가나다라마바", "가나다라마", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.pasted);
        const std::unique_ptr<QLineEdit> e(kindNamed(c.kind).make());
        TPasteWatch watch(e.get());
        arrive(e.get(), Arrival::CtrlV, QString::fromUtf8(c.pasted));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.want));
        EXPECT_EQ(watch.notices.size(), c.notices) << watch.notices.join(u'|').toStdString();
    }
}

// A number field never joins the cells of a spreadsheet's row or column into
// one number: such a text is refused whole, with one notice, and the field
// keeps what it held; one cell, with the line breaks around it, is taken.
TEST(ArrivingText, ANumberFieldTakesOneCellOnly)
{
    struct Case {
        const char* kind;
        const char* pasted;
        const char* want; // nullptr: refused, the field as it was
    } const cases[] = {
        {"Amount", "1,500\t2,000", nullptr}, // not 15,002,000
        {"Amount", "1,500\r\n2,000\r\n", nullptr},
        {"Amount", "1,500\r\n", "1,500"},
        {"Amount", "1,500\n", "1,500"},
        {"Amount", "\t1,500", nullptr},
        {"Count", "5\t7", nullptr}, // not 57
        {"Count", "5\r\n7\r\n", nullptr},
        {"Count", "5\n7", nullptr},
        {"Count", "5\r7", nullptr},
        {"Count", "5\t", nullptr}, // an empty cell beside it
        {"Count", "5\n\n", "5"}, // the line breaks around the value go
        {"Count", "5\r\n", "5"},
        {"Count", "5\r", "5"},
        {"Count", "5", "5"},
        {"Weight", "2.5\t3", nullptr},
        {"Weight", "2.5\n", "2.5"},
        {"TwoDecimals", "1\t25", nullptr},
    };
    for (const Case& c : cases)
        for (const Arrival how : pastes()) {
            SCOPED_TRACE(visible(c.pasted) + " into " + c.kind + " by " + nameOf(how));
            const std::unique_ptr<QLineEdit> e(kindNamed(c.kind).make());
            const QString before = e->text();
            TPasteWatch watch(e.get());
            arrive(e.get(), how, QString::fromUtf8(c.pasted));
            if (c.want) {
                EXPECT_EQ(e->text(), QString::fromUtf8(c.want));
                EXPECT_EQ(watch.notices, QStringList());
            } else {
                EXPECT_EQ(e->text(), before);
                EXPECT_EQ(watch.notices, QStringList{OneCellRefusalText()});
            }
        }
}

// A number pasted into a number field replaces the selection, as typed digits
// do, and keeps its sign: "-300" pasted over a selected 1,500 is -300, not
// -3,001,500. Without a selection it goes in at the caret, as typed keys do. A
// sign that would stand among digits (a number pasted behind a digit, a sign
// inside the pasted text, a lone sign) is no number's sign: such a text is
// refused whole, and so is a negative number where the field holds none, or
// one with more digits than it holds.
TEST(ArrivingText, APastedNumberReplacesTheSelectionWithItsSign)
{
    const QString misplaced = MisplacedSignText();
    const QString tooLarge = PasteRefusalText(TPasteTarget::currency(0, true, 14), TPasteRefusal::TooLarge);
    struct Case {
        const char* kind;
        const char* held;
        int from, length; // the selection; without one (length 0) the caret at `from`
        const char* pasted;
        const char* want; // nullptr: refused, the field as it was
        QString notice;   // the one notice the clerk gets; empty: none
    } const cases[] = {
        {"Amount", "1,500", 0, 5, "-300", "-300", {}},
        {"Amount", "1,500", 0, 5, "300", "300", {}},
        {"Amount", "1,500", 0, 5, "+300", "300", {}},
        {"Amount", "1,500", 0, 5, "-1,500\r\n", "-1,500", {}}, // a spreadsheet's cell
        {"Amount", "-1,500", 0, 6, "300", "300", {}},
        {"Amount", "-1,500", 0, 6, "+300", "300", {}},
        {"Amount", "-1,500", 1, 5, "-300", "-300", {}}, // the field's own '-' not selected
        {"Amount", "-1,500", 1, 5, "300", "-300", {}},
        {"Amount", "1,500", 0, 3, "-3", "-300", {}}, // "1,5" selected
        {"Amount", "1,500", 2, 2, "300", "13,000", {}}, // "50" selected
        {"Amount", "1,500", 2, 2, "-3", nullptr, misplaced},
        {"Amount", "1,500", 5, 0, "300", "1,500,300", {}},
        {"Amount", "1,500", 5, 0, "-3", nullptr, misplaced},
        {"Amount", "1,500", 0, 0, "-3", "-31,500", {}},
        {"Amount", "0", 1, 0, "-12", "-12", {}},
        {"Amount", "12,345,678,901,234", 0, 0, "-5", nullptr, tooLarge}, // a 15th digit
        {"Amount", "1,500", 0, 5, "12-3", nullptr, misplaced},
        {"Amount", "1,500", 0, 5, "300-", nullptr, misplaced},
        {"Amount", "1,500", 0, 5, "-abc", nullptr, misplaced},
        {"Amount", "1,500", 5, 0, "-", nullptr, misplaced}, // a lone sign is no key turning the sign
        {"Amount", "1,500", 0, 5, "-", nullptr, misplaced},
        {"Amount", "1,500", 0, 0, "-", "-1,500", {}}, // in front of the digits: their sign
        {"TwoDecimals", "0.00", 1, 0, "-1.5", "-1.50", {}},
        {"Count", "1500", 0, 4, "300", "300", {}},
        {"Count", "1500", 0, 4, "+300", "300", {}},
        {"Count", "1500", 0, 4, "-300", nullptr, RefusalText(CountKind, u'-')},
        {"Count", "1500", 1, 2, "3", "130", {}},
        {"Count", "1500", 1, 2, "-3", nullptr, misplaced},
        {"Count", "15", 2, 0, "3", "153", {}},
        {"Weight", "2.5", 0, 3, "1.25", "1.25", {}},
        {"Weight", "2.5", 0, 3, "-1", nullptr, RefusalText(WeightKind, u'-')},
    };
    for (const Case& c : cases)
        for (const Arrival how : {Arrival::CtrlV, Arrival::ShiftInsert, Arrival::MenuPaste}) {
            SCOPED_TRACE(visible(c.pasted) + " into " + c.kind + " " + c.held + " at " + std::to_string(c.from) + "+"
                         + std::to_string(c.length) + " by " + nameOf(how));
            const std::unique_ptr<QLineEdit> e(kindNamed(c.kind).make());
            e->setText(QString::fromUtf8(c.held));
            if (c.length > 0)
                e->setSelection(c.from, c.length);
            else
                e->setCursorPosition(c.from);
            TPasteWatch watch(e.get());
            arrive(e.get(), how, QString::fromUtf8(c.pasted));
            EXPECT_EQ(e->text().toStdString(), c.want ? c.want : c.held);
            EXPECT_EQ(watch.notices.join(u'|').toStdString(), c.notice.toStdString());
        }
}

// A long paste is typed into a text field only until the field can take
// nothing more: the field holds what typing the text's first characters
// gives, it gets a few keys more than it holds, and the clerk is told at most
// once. A number field refuses it whole, without a key, with one notice.
TEST(ArrivingText, ALongPasteEndsWhereTheFieldIsFull)
{
    constexpr int kLength = 100000;
    struct Content {
        const char* name;
        QString text;
    };
    const Content contents[] = {
        {"Hangul", u("가나다라마바사아자차카타파하").repeated(kLength / 14 + 1).left(kLength)},
        {"digits", QStringLiteral("1234567890").repeated(kLength / 10)},
        {"letters", QStringLiteral("abcdefghij").repeated(kLength / 10)},
    };
    for (const FieldKind& kind : kFieldKinds)
        for (const Content& content : contents)
            for (const Arrival how : pastes()) {
                SCOPED_TRACE(std::string(kind.name) + " " + content.name + " by " + nameOf(how));
                const std::unique_ptr<QLineEdit> typed(kind.make());
                if (!kind.number)
                    typeKeys(typed.get(), content.text.left(kMostArrivingKeys + 8));
                const std::unique_ptr<QLineEdit> e(kind.make());
                TPasteWatch watch(e.get());
                arrive(e.get(), how, content.text);
                EXPECT_EQ(e->text(), typed->text());
                if (kind.number) {
                    EXPECT_EQ(watch.keys, 0);
                    EXPECT_EQ(watch.notices.size(), 1) << watch.notices.join(u'|').toStdString();
                } else {
                    // A field that fills gets its characters' keys and the one it refuses then.
                    EXPECT_LE(watch.keys, int(typed->text().size()) + 1);
                    EXPECT_LE(watch.notices.size(), 1) << watch.notices.join(u'|').toStdString();
                }
            }
}

// An input method's commit is typed in while it goes on composing the next
// syllable in the field.
TEST(ArrivingText, AnInputMethodGoesOnComposing)
{
    const std::unique_ptr<QLineEdit> e(kindNamed("Producer").make());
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
    std::vector<Arrival> ways = pastes();
    ways.push_back(Arrival::Drop);
    for (const Arrival how : ways) {
        arrive(&e, how, QStringLiteral("123"));
        EXPECT_EQ(e.text(), QStringLiteral("5"));
    }
}

} // namespace
