#include "platform/FileVersion.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vln;

TEST(FileVersion, FilesWithoutTheRecordGiveNothing)
{
    QTemporaryDir dir;
    EXPECT_FALSE(readFileVersion(dir.filePath("missing")).has_value());
    QFile f(dir.filePath("text"));
    f.open(QIODevice::WriteOnly);
    f.write("\x7f" "ELF not really");
    f.close();
    EXPECT_FALSE(readFileVersion(f.fileName()).has_value());
    // A real ELF file without our section.
    EXPECT_FALSE(readFileVersion(QStringLiteral(VLN_STUB_DIR "/stub_noentry.so")).has_value());
}

TEST(FileVersion, ReadsTheVersionEmbeddedByTheBuild)
{
    const auto v = readFileVersion(QStringLiteral(VLN_STUB_DIR "/stub_versioned.so"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ((*v)[0], 3);
    EXPECT_EQ((*v)[1], 1);
    EXPECT_EQ((*v)[2], 7);
    EXPECT_GE((*v)[3], 1);
}
