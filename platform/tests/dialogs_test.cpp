#include "platform/Dialogs.h"

#include <gtest/gtest.h>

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
