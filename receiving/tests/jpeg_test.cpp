// The logo picture decoded through libjpeg.
#include "receiving/forms/JpegImage.h"
#include "receiving/forms/uIpHa000.h"

#include <gtest/gtest.h>

// Decodes the built-in logo bytes, expects the fixed 380 by 98 size, and requires the error text
// to stay empty on success; on failure that text is printed with the assertion.
TEST(Jpeg, LogoDecodesToItsDesignedSize)
{
    QString error;
    const QImage logo = DecodeJpeg(MarketChoiceLogoJpeg(), &error);
    ASSERT_FALSE(logo.isNull()) << error.toStdString();
    EXPECT_EQ(logo.size(), QSize(380, 98));
    EXPECT_TRUE(error.isEmpty());
}

TEST(Jpeg, ColoursSurviveEncodingAndDecoding)
{
    // The left half is green and the right half (x 20 to 39) is orange. The samples at x=5 and
    // x=35 sit far from the seam, where compression blurs colours.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(QColor(0, 128, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            img.setPixelColor(x, y, QColor(255, 200, 60));
    const QImage back = DecodeJpeg(EncodeJpeg(img, 95));
    ASSERT_EQ(back.size(), img.size());
    // After a quality-95 round trip, each channel may drift by at most 11.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
    };
    EXPECT_TRUE(near(back.pixelColor(5, 10), QColor(0, 128, 0)));
    EXPECT_TRUE(near(back.pixelColor(35, 10), QColor(255, 200, 60)));
}

TEST(Jpeg, DataThatIsNoJpegGivesANullImageAndTheReason)
{
    // Three inputs: no bytes, a header of another format, and a real JPEG cut after its first two
    // bytes.
    for (const QByteArray& bad : {QByteArray(), QByteArray("GIF89a not a jpeg"), MarketChoiceLogoJpeg().left(2)}) {
        QString error;
        EXPECT_TRUE(DecodeJpeg(bad, &error).isNull());
        EXPECT_FALSE(error.isEmpty());
    }
}
