#include "platform/Dialogs.h"
#include "platform/testing/LibraryBoxes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace vln;

TEST(Dialogs, HandlerReceivesTheExactRequest)
{
    MsgRequest seen;
    auto old = setMessageHandler([&](const MsgRequest& r) { seen = r; return int(MsgNo); });
    const int answer = messageBox({QString::fromUtf8("입하내역등록"), MsgIcon::Question, MsgYes | MsgNo, MsgNo,
                                   QStringLiteral("a\r\rb\r\n")});
    setMessageHandler(std::move(old));
    EXPECT_EQ(answer, MsgNo);
    EXPECT_EQ(seen.caption, QString::fromUtf8("입하내역등록"));
    EXPECT_EQ(seen.text, QStringLiteral("a\r\rb\r\n"));
    EXPECT_EQ(seen.buttons, MsgYes | MsgNo);
    EXPECT_EQ(displayText(seen.text), QStringLiteral("a\n\nb\n"));
}

// An entry point's failure ends in its error box; nothing leaves the entry,
// not even a failure of the box.
TEST(Dialogs, EntryFailuresEndInTheErrorBox)
{
    std::vector<MsgRequest> seen;
    auto old = setMessageHandler([&](const MsgRequest& r) {
        seen.push_back(r);
        if (seen.size() == 3)
            throw std::runtime_error("the box failed");
        return int(MsgOk);
    });
    const QString caption = QString::fromUtf8("판매원표출력");
    runEntry(caption, QStringLiteral("unknown"), [] { throw std::runtime_error("DB에 접속할 수 없습니다."); });
    runEntry(caption, QStringLiteral("unknown"), [] { throw 42; });
    EXPECT_NO_THROW(runEntry(caption, QStringLiteral("unknown"), [] { throw std::runtime_error("again"); }));
    bool ran = false;
    runEntry(caption, QStringLiteral("unknown"), [&] { ran = true; });
    setMessageHandler(std::move(old));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen[0].caption, caption);
    EXPECT_EQ(seen[0].icon, MsgIcon::Error);
    EXPECT_EQ(seen[0].text, QString::fromUtf8("DB에 접속할 수 없습니다."));
    EXPECT_EQ(seen[1].text, QStringLiteral("unknown"));
}

// What the box log records (a library's own copy of this module writes it),
// the test support reads back unchanged: backslashes, CR, LF and bars in the
// text, each box answered with its default button.
TEST(Dialogs, BoxLogReadsBackWhatWasWritten)
{
    const std::vector<MsgRequest> written = {
        {QString::fromUtf8("판매원표출력"), MsgIcon::Question, MsgYes | MsgNo, MsgNo, QStringLiteral("a\\nb\r\nc|d\\")},
        {QStringLiteral("FAX"), MsgIcon::Error, MsgOk, MsgOk, QStringLiteral("\\\\r\r\r")},
        {QString(), MsgIcon::None, MsgOk, MsgOk, QString()},
    };
    vln::testing::LibraryBoxes log;
    for (const MsgRequest& r : written)
        EXPECT_EQ(messageBox(r), r.defaultButton);
    const std::vector<MsgRequest> read = log.boxes();
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].caption, written[i].caption) << i;
        EXPECT_EQ(read[i].icon, written[i].icon) << i;
        EXPECT_EQ(read[i].buttons, written[i].buttons) << i;
        EXPECT_EQ(read[i].defaultButton, written[i].defaultButton) << i;
        EXPECT_EQ(read[i].text, written[i].text) << i;
    }
}

// ---------------------------------------------------------------------------
// Boxes as the clerk sees them (shown for real, offscreen).

#include "platform/Translations.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>

namespace {

// Runs `inside` with the box once it is open, from within its modal loop.
void WhenBoxOpens(std::function<void(QMessageBox*)> inside)
{
    QTimer::singleShot(0, [inside] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        inside(box);
    });
}

} // namespace

TEST(DialogsShown, EscAnswersCancelOrOkButNeverAYesNoQuestion)
{
    const struct { int buttons, defaultButton, afterEsc; } cases[] = {
        {MsgYes | MsgNo, MsgYes, MsgNone}, // "날짜오류": Esc must not answer Yes
        {MsgYes | MsgNo, MsgNo, MsgNone},
        {MsgOk, MsgOk, MsgOk},
        {MsgOk | MsgCancel, MsgOk, MsgCancel},
        {MsgYes | MsgNo | MsgCancel, MsgYes, MsgCancel},
    };
    for (const auto& c : cases) {
        bool stayedOpen = false;
        WhenBoxOpens([&](QMessageBox* box) {
            QTest::keyClick(box, Qt::Key_Escape);
            if (!box->isVisible())
                return;
            box->close(); // the window's close box does nothing either
            stayedOpen = box->isVisible();
            box->button(QMessageBox::No)->click();
        });
        const int answer = messageBox({QStringLiteral("q"), MsgIcon::Warning, c.buttons, c.defaultButton,
                                       QStringLiteral("?")});
        if (c.afterEsc == MsgNone) {
            EXPECT_TRUE(stayedOpen) << c.buttons << " " << c.defaultButton;
            EXPECT_EQ(answer, MsgNo) << c.buttons << " " << c.defaultButton;
        } else {
            EXPECT_EQ(answer, c.afterEsc) << c.buttons;
        }
    }
}

// A short message under the registration form's caption: the box is wide
// enough for the whole caption and the title bar's buttons beside it.
TEST(DialogsShown, ShortTextUnderALongCaptionKeepsTheCaptionWhole)
{
    const QString caption = QString::fromUtf8("입하내역등록");
    int width = 0, needed = 0;
    WhenBoxOpens([&](QMessageBox* box) {
        width = box->width();
        needed = box->fontMetrics().horizontalAdvance(caption) + 100;
        box->button(QMessageBox::Ok)->click();
    });
    messageBox({caption, MsgIcon::Information, MsgOk, MsgOk, QString::fromUtf8("저장하였습니다.")});
    EXPECT_GE(width, needed);
}

TEST(DialogsShown, BoxWithoutParentBelongsToTheWindowInSight)
{
    // A window that stays on top (the market choice): the box is its own and
    // stays on top as well, so that the window cannot cover it.
    QWidget top(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    top.resize(200, 100);
    top.show();
    QWidget* owner = nullptr;
    bool onTop = false;
    WhenBoxOpens([&](QMessageBox* box) {
        owner = box->parentWidget();
        onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        box->accept();
    });
    showMessage(QStringLiteral("c"), MsgIcon::Error, QStringLiteral("DB"));
    EXPECT_EQ(owner, &top);
    EXPECT_TRUE(onTop);
    top.hide();

    // A modal window open: the box belongs to it.
    QDialog modal;
    QTimer::singleShot(0, [&] {
        WhenBoxOpens([&](QMessageBox* box) {
            owner = box->parentWidget();
            onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
            box->accept();
        });
        showMessage(QStringLiteral("c"), MsgIcon::Error, QStringLiteral("x"));
        modal.accept();
    });
    modal.exec();
    EXPECT_EQ(owner, &modal);
    EXPECT_FALSE(onTop);
}

// The title bar of a box, as of the desktop's boxes: the caption and a close
// button, no minimise or maximise button; also on a box that stays on top.
TEST(DialogsShown, TitleBarHoldsTheCaptionAndACloseButtonOnly)
{
    auto closeOnly = [](QWidget* w) {
        const Qt::WindowFlags f = w->windowFlags();
        EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_TRUE(f & Qt::CustomizeWindowHint); // the window manager adds no buttons of its own
        EXPECT_TRUE(f & Qt::WindowTitleHint);
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(f & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    };
    QWidget top(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    for (bool onTop : {false, true}) {
        SCOPED_TRACE(onTop);
        top.setVisible(onTop);
        int seen = 0;
        WhenBoxOpens([&](QMessageBox* box) {
            closeOnly(box);
            ++seen;
            box->accept();
        });
        showMessage(QStringLiteral("c"), MsgIcon::Information, QStringLiteral("x"));
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            closeOnly(dialog);
            ++seen;
            dialog->close();
        });
        QString value;
        inputQuery(QStringLiteral("c"), QStringLiteral("p"), value);
        EXPECT_EQ(seen, 2);
    }
}

TEST(DialogsShown, KoreanTranslationsGiveTheDesktopsButtonsAndCaptions)
{
    EXPECT_EQ(standardCaption(MsgIcon::Error), QStringLiteral("Error"));
    ASSERT_TRUE(installKoreanTranslations());
    EXPECT_EQ(standardCaption(MsgIcon::Error), QString::fromUtf8("오류"));
    EXPECT_EQ(standardCaption(MsgIcon::Warning), QString::fromUtf8("경고"));
    EXPECT_EQ(standardCaption(MsgIcon::Information), QString::fromUtf8("정보"));
    QStringList texts;
    auto record = [&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        box->buttons().first()->click();
    };
    WhenBoxOpens(record);
    messageBox({QStringLiteral("q"), MsgIcon::Question, MsgYes | MsgNo, MsgNo, QStringLiteral("?")});
    WhenBoxOpens(record);
    messageBox({QStringLiteral("q"), MsgIcon::Question, MsgOk | MsgCancel, MsgOk, QStringLiteral("?")});
    texts.sort();
    QStringList expected{QString::fromUtf8("예(&Y)"), QString::fromUtf8("아니요(&N)"), QString::fromUtf8("확인"),
                         QString::fromUtf8("취소")};
    expected.sort();
    EXPECT_EQ(texts, expected);

    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_EQ(standardCaption(MsgIcon::Error), QStringLiteral("Error"));
}
