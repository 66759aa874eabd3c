/*
 * Tests CallKW70RTModal against stub libraries copied beside the test program, checking the
 * message boxes it raises and the bytes the stub's entry receives, then checks the fixed-width
 * fields of TCallParams and the shared code tables. The fixture deletes whatever sits at the
 * target path before and after each test, so one test's stub never leaks into the next. It also
 * points VLN_STUB_RECORD at a file in a temporary folder, and the stub's bytes are read back from
 * there. The boxes shown during a test are read from rec.boxes.
 */
#include "common/GpLib.h"
#include "common/uDLLib.h"

#include "platform/Cp949.h"
#include "platform/testing/RecordedBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Puts a stub in place of KW70RT beside the test program for one test.
class KW70RTBinding : public ::testing::Test {
protected:
    // The same path that CallKW70RTModal builds, so an installed stub is the library it loads.
    QString target = HostFolder() + KW70RT_FILE;
    QTemporaryDir dir;
    QString record = dir.filePath("record.bin");
    vln::testing::RecordedBoxes rec;

    void SetUp() override
    {
        QFile::remove(target);
        // The stub reads this variable to learn where to append what its entry received; unset,
        // the record file is never written.
        qputenv("VLN_STUB_RECORD", QFile::encodeName(record));
    }
    void TearDown() override
    {
        qunsetenv("VLN_STUB_RECORD");
        QFile::remove(target);
    }
    // A failed copy ends the test at once, because a test run without its stub would only check
    // the missing-file case again.
    void install(const char* stub) { ASSERT_TRUE(QFile::copy(QString(VLN_STUB_DIR "/") + stub, target)); }
    // A record file that was never written fails to open and yields an empty array, which
    // MissingEntryDoesNothing relies on.
    QByteArray recorded()
    {
        QFile f(record);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    static TCallParams sampleBlock()
    {
        TCallParams p;
        p.set(TCallParams::PlaceCd, "01");
        p.set(TCallParams::PlaceName, vln::toCp949(QString::fromUtf8("과일")));
        p.set(TCallParams::CallerId, "EIPHA");
        p.set(TCallParams::WorkDate, "20261212");
        return p;
    }
};

} // namespace

TEST_F(KW70RTBinding, MissingFileShowsFileNotFound)
{
    CallKW70RTModal("Provider=SQLite", sampleBlock());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_EQ(rec.boxes[0].buttons, vln::MsgOk);
    // The text holds two carriage returns between the message and the full path that was tried.
    EXPECT_EQ(rec.boxes[0].text, "File Not Found.\r\rFile Name: " + target);
}

TEST_F(KW70RTBinding, LibraryWhoseImageLibraryIsMissingFailsToLoad)
{
    install("stub_needsdep.so");
    CallKW70RTModal("x", sampleBlock());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, "load library error!");
    EXPECT_EQ(rec.boxes[0].icon, vln::MsgIcon::None);
}

TEST_F(KW70RTBinding, MissingEntryDoesNothing)
{
    install("stub_noentry.so");
    CallKW70RTModal("x", sampleBlock());
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_TRUE(recorded().isEmpty());
}

TEST_F(KW70RTBinding, EntryReceivesConnectionAndBlockByteForByte)
{
    install("stub_kw70rt.so");
    TCallParams block = sampleBlock();
    // Byte 139 lies past WorkDate (128..136), so it shows that the whole 140-byte block is passed,
    // not just its fields.
    block.Bytes[139] = 0x5A; // a byte outside every field travels as well
    const TCallParams before = block;
    for (int call = 0; call < 2; ++call)
        CallKW70RTModal("Provider=SQLite;Data Source=a.db", block);
    EXPECT_TRUE(rec.boxes.empty());
    // 33 bytes are the 32 characters of the connection string plus its zero terminator, followed
    // by the 140 block bytes; two calls append the record twice.
    const QByteArray one = QByteArray("Provider=SQLite;Data Source=a.db", 33)
                           + QByteArray(reinterpret_cast<const char*>(before.Bytes), 140);
    EXPECT_EQ(recorded(), one + one);
    // The entry gets a copy, so the caller's block is left unchanged.
    EXPECT_EQ(std::memcmp(block.Bytes, before.Bytes, 140), 0);
}

TEST(CallParams, FieldsAreZeroTerminatedOrFullWidth)
{
    TCallParams p;
    for (unsigned char b : p.Bytes)
        ASSERT_EQ(b, 0);
    // CallerId covers bytes 76..81, so only "EIPHAX" fits and no zero byte follows inside the
    // field.
    p.set(TCallParams::CallerId, "EIPHAXYZ"); // 8 bytes into a 6-byte field
    EXPECT_EQ(p.get(TCallParams::CallerId), "EIPHAX");
    // Byte 82 is the first byte of ScreenTitle.
    EXPECT_EQ(p.Bytes[82], 0); // the next field is untouched
    // Set zero-fills the field first, so the shorter text leaves no tail of the earlier one.
    p.set(TCallParams::CallerId, "ab");
    EXPECT_EQ(p.get(TCallParams::CallerId), "ab");
    EXPECT_EQ(p.get(TCallParams::ScreenTitle), "");
    p.set(TCallParams::PlaceName, vln::toCp949(QString::fromUtf8("야채")));
    // In code page 949 each of the two Hangul syllables takes two bytes.
    EXPECT_EQ(p.get(TCallParams::PlaceName).size(), 4);
}

TEST(SharedRecords, ClearResultValAndCodeTables)
{
    TResultVal r{5, 1, QStringLiteral("msg")};
    ClearResultVal(r);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Detail, 0);
    EXPECT_TRUE(r.Message.isEmpty());
    TCMResult fresh;
    EXPECT_EQ(fresh.Code, 0);
    EXPECT_TRUE(fresh.Message.isEmpty());
    ASSERT_EQ(PayMethodCodes.size(), 6);
    EXPECT_EQ(PayMethodCodes[1].Name, QString::fromUtf8("PC뱅킹"));
    EXPECT_EQ(SaleKindCodes[1].Code, "2");
    EXPECT_EQ(HoldStatusCodes[2].Name, QString::fromUtf8("회송"));
}
