#include "platform/DynLib.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vln;

TEST(DynLib, DistinguishesMissingFileFailedLoadAndMissingEntry)
{
    {
        DynLib lib(QStringLiteral(VLN_STUB_DIR "/no_such_library.so"));
        EXPECT_EQ(lib.status(), DynLib::Status::FileMissing);
        EXPECT_EQ(lib.symbol("MODAL_KW70RT"), nullptr);
    }
    {
        DynLib lib(QStringLiteral(VLN_STUB_DIR "/stub_needsdep.so"));
        EXPECT_EQ(lib.status(), DynLib::Status::LoadFailed);
        EXPECT_TRUE(lib.error().contains("QELIMGS"));
    }
    {
        DynLib lib(QStringLiteral(VLN_STUB_DIR "/stub_noentry.so"));
        ASSERT_TRUE(lib.loaded());
        EXPECT_EQ(lib.symbol("MODAL_KW70RT"), nullptr);
        EXPECT_NE(lib.symbol("vln_stub_other_entry"), nullptr);
    }
}

TEST(DynLib, RefusesRelativePathAndLoadsTwiceInARow)
{
    DynLib rel(QStringLiteral("stub_noentry.so"));
    EXPECT_FALSE(rel.loaded());
    for (int i = 0; i < 2; ++i) {
        DynLib lib(QStringLiteral(VLN_STUB_DIR "/stub_noentry.so"));
        ASSERT_TRUE(lib.loaded());
        auto fn = lib.entry<int (*)()>("vln_stub_other_entry");
        ASSERT_NE(fn, nullptr);
        EXPECT_EQ(fn(), 42);
    }
}

TEST(DynLib, ADirectoryIsNoLibraryFile)
{
    QTemporaryDir dir;
    DynLib lib(dir.path());
    EXPECT_EQ(lib.status(), DynLib::Status::FileMissing);
}
