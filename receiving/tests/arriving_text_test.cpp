// Text that reaches the form's fields other than by keys: pasted with Ctrl+V,
// Shift+Insert or the field's menu, the selection pasted with the middle
// button (where the platform has one), dropped, or committed by an input
// method. Built into the offscreen tests and into the X11 tests, where the
// clipboard and the selection come from another program (ArrivingText.h).
#include "ArrivingText.h"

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

struct ArrivingCase {
    const char* text;
    bool severalCells; // a tab or a line break stands between values
};
const ArrivingCase kArrivingTexts[] = {
    {"123456789012345678", false}, {"1.5", false},   {"2.5", false},        {"2.675", false},
    {"1,234", false},              {"-12", false},   {"12a3", false},       {"12가\n3456", true},
    {"박\r\n철민\t", true},        {"가나다라마바", false}, {"1,500\r\n", false}, {"1,500\t2,000", true},
};

// Whatever way a text arrives, each field takes exactly what typing its
// characters would give (a line break or a tab is no key of a single-line
// field), except that a number field refuses the cells of a spreadsheet's
// row or column whole. The clerk is told of a refusal once.
TEST(ArrivingText, TakenAsTheTypedKeysWouldBe)
{
    QToolTip::hideText();
    for (const FieldKind& kind : kFieldKinds)
        for (const ArrivingCase& c : kArrivingTexts) {
            const QString text = QString::fromUtf8(c.text);
            QString printable = text;
            printable.remove(QRegularExpression(QStringLiteral("[\\r\\n\\t]")));
            // A pasted number's sign is the whole number's, not a key typed in
            // front of its digits (APastedNumberReplacesTheSelectionWithItsSign).
            if (kind.number && (text.startsWith(u'-') || text.startsWith(u'+')))
                continue;
            const std::unique_ptr<QLineEdit> typed(kind.make());
            const bool refusedWhole = kind.number && c.severalCells;
            if (!refusedWhole)
                typeKeys(typed.get(), printable);
            for (const Arrival how : arrivals()) {
                SCOPED_TRACE(std::string(kind.name) + " " + visible(c.text) + " by " + nameOf(how));
                const std::unique_ptr<QLineEdit> e(kind.make());
                TPasteWatch watch(e.get());
                arrive(e.get(), how, text);
                EXPECT_EQ(e->text(), typed->text());
                if (refusedWhole)
                    EXPECT_EQ(watch.notices, QStringList{OneCellRefusalText()});
                else
                    EXPECT_LE(watch.notices.size(), 1) << watch.notices.join(u'|').toStdString();
            }
        }
}

// What the clerk gets: no digit beyond the amount's 14, no magnitude changed
// by a point, no line break kept.
TEST(ArrivingText, APasteKeepsTheFieldsRules)
{
    struct Case {
        const char* kind;
        const char* pasted;
        const char* want;
    } const cases[] = {
        {"Amount", "123456789012345678", "12,345,678,901,234"},
        {"Amount", "1.5", "1"},
        {"Amount", "2.5", "2"},
        {"Amount", "1,234", "1,234"},
        {"TwoDecimals", "2.675", "2.67"}, // a decimal typed at the end of the decimals changes nothing
        {"Count", "2.5", "2"},
        {"Weight", "2.675", "2.675"}, // rounded once, when the cell takes it
        {"CarNo", "12가\n3456", "12가3456"},
        {"Producer", "박\n철민", "박철민"},
        {"Producer", "가나다라마바", "가나다라마"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.pasted);
        const std::unique_ptr<QLineEdit> e(kindNamed(c.kind).make());
        arrive(e.get(), Arrival::CtrlV, QString::fromUtf8(c.pasted));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.want));
    }
}

// A number field never joins the cells of a spreadsheet's row or column into
// one number: such a text is refused whole, with one notice, and the field
// keeps what it held; one cell, with the line break a spreadsheet puts after
// it, is taken.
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
        {"Count", "5\t", nullptr},
        {"Count", "5\n\n", nullptr},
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
// inside the pasted text) is no number's sign: such a text is refused whole,
// and so is a negative number where the field holds none.
TEST(ArrivingText, APastedNumberReplacesTheSelectionWithItsSign)
{
    const QString misplaced = MisplacedSignText();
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
        {"Amount", "12,345,678,901,234", 0, 0, "-5", "12,345,678,901,234", {}}, // full: no digit, no sign
        {"Amount", "1,500", 0, 5, "12-3", nullptr, misplaced},
        {"Amount", "1,500", 0, 5, "300-", nullptr, misplaced},
        {"Amount", "1,500", 0, 5, "-abc", nullptr, misplaced},
        {"Amount", "1,500", 5, 0, "-", "-1,500", {}}, // a lone sign is a key: it turns the sign, as typed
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

// A long paste is typed in only until the field can take nothing more: the
// field holds what typing the text's first characters gives, it gets a few
// keys more than it holds (at most kMostArrivingKeys where nothing fills it),
// and the clerk is told at most once.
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
                typeKeys(typed.get(), content.text.left(kMostArrivingKeys + 8));
                const std::unique_ptr<QLineEdit> e(kind.make());
                TPasteWatch watch(e.get());
                arrive(e.get(), how, content.text);
                EXPECT_EQ(e->text(), typed->text());
                // A field that fills gets its characters' keys and the one it
                // refuses then; a number field refuses every letter and
                // syllable, up to the most keys of a paste.
                const bool refusesAll = kind.number && content.name != std::string("digits");
                EXPECT_LE(watch.keys, refusesAll ? kMostArrivingKeys : int(typed->text().size()) + 1);
                EXPECT_LE(watch.notices.size(), 1) << watch.notices.join(u'|').toStdString();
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
