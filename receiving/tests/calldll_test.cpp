// Binding of the dialog libraries: every library through a real dlopen from the
// test program's own folder, for a missing file, a file that does not load, a
// library without the entry and a recording stand-in.
#include "receiving/forms/calldll.h"

#include "common/GpLib.h"
#include "platform/Cp949.h"
#include "platform/Dialogs.h"
#include "platform/testing/RecordedBoxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString kStubDir = QStringLiteral(VLN_STUB_DIR);

struct Library {
    const char* file;
    std::function<void()> call;
};

QString g_vln008Answer;

const Library kLibraries[] = {
    {VLN550_FILE, [] { CallChangeOrder(2, QStringLiteral("2"), QStringLiteral("07"), QStringLiteral("20240105")); }},
    {VLN501_FILE, [] { CallMkReport(1, QStringLiteral("1")); }},
    {VLN008_FILE, [] { CallVLN008(QStringLiteral("123456"), QString::fromUtf8("가나농장"), g_vln008Answer); }},
};

class Binding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_record = m_tmp.filePath(QStringLiteral("record.txt"));
        qputenv("VLN_DIALOG_STUB_RECORD", QFile::encodeName(m_record));
        removeLibraries();
        g_vln008Answer = QStringLiteral("stale");
    }
    void TearDown() override
    {
        qunsetenv("VLN_DIALOG_STUB_RECORD");
        removeLibraries();
    }
    static void removeLibraries()
    {
        for (const Library& lib : kLibraries)
            QFile::remove(HostFolder() + QLatin1String(lib.file));
    }
    static void place(const char* file, const QString& source)
    {
        ASSERT_TRUE(QFile::copy(source, HostFolder() + QLatin1String(file))) << source.toStdString();
    }
    QStringList recordLines() const
    {
        QFile f(m_record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The stub writes the bytes it received: code page 949.
        return vln::fromCp949(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_tmp;
    QString m_record;
    vln::testing::RecordedBoxes m_recorded{vln::MsgOk};
};

TEST_F(Binding, PathIsTheProgramFolderWithItsSeparatorDoubled)
{
    EXPECT_EQ(DialogLibraryPath(VLN550_FILE), HostFolder() + QStringLiteral("/VLN550.so"));
    EXPECT_TRUE(DialogLibraryPath(VLN501_FILE).endsWith(QStringLiteral("//VLN501.so")));
    EXPECT_TRUE(QDir::isAbsolutePath(DialogLibraryPath(VLN008_FILE)));
}

TEST_F(Binding, MissingFileShowsTheFileMessageForEveryLibrary)
{
    for (const Library& lib : kLibraries) {
        m_recorded.boxes.clear();
        lib.call();
        ASSERT_EQ(m_recorded.boxes.size(), 1u) << lib.file;
        const vln::MsgRequest& box = m_recorded.boxes.front();
        EXPECT_EQ(box.text, QString::fromUtf8("해당 파일이 존재하지 않습니다\r\r파일명 : ") + DialogLibraryPath(lib.file));
        EXPECT_EQ(box.icon, vln::MsgIcon::Error);
        EXPECT_EQ(box.buttons, int(vln::MsgOk));
    }
    EXPECT_TRUE(g_vln008Answer.isEmpty());
}

TEST_F(Binding, FileThatDoesNotLoadShowsTheLoadMessage)
{
    // Not a library at all, and a library whose own dependency is missing.
    const QString notALibrary = m_tmp.filePath(QStringLiteral("plain.so"));
    {
        QFile f(notALibrary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no shared object\n");
    }
    for (const QString& source : {notALibrary, kStubDir + QStringLiteral("/stub_needsdep.so")}) {
        for (const Library& lib : kLibraries) {
            removeLibraries();
            m_recorded.boxes.clear();
            place(lib.file, source);
            lib.call();
            ASSERT_EQ(m_recorded.boxes.size(), 1u) << lib.file;
            EXPECT_EQ(m_recorded.boxes.front().text,
                      QString::fromUtf8("DLL 파일 호출 오류입니다\r\r파일명 : ") + DialogLibraryPath(lib.file));
            EXPECT_EQ(m_recorded.boxes.front().icon, vln::MsgIcon::Error);
        }
    }
}

TEST_F(Binding, LibraryWithoutTheEntryDoesNothing)
{
    for (const Library& lib : kLibraries)
        place(lib.file, kStubDir + QStringLiteral("/stub_noentry.so"));
    for (const Library& lib : kLibraries)
        lib.call();
    EXPECT_TRUE(m_recorded.boxes.empty());
    EXPECT_TRUE(recordLines().isEmpty());
    EXPECT_TRUE(g_vln008Answer.isEmpty());
}

TEST_F(Binding, EntriesReceiveTheirArgumentsAndTheAnswerIsCopied)
{
    for (const Library& lib : kLibraries)
        place(lib.file, kStubDir + QStringLiteral("/stub_dialogs.so"));
    for (const Library& lib : kLibraries)
        lib.call();
    EXPECT_TRUE(m_recorded.boxes.empty());
    EXPECT_EQ(recordLines(), (QStringList{
                                 QStringLiteral("CHANGE_ORDER\t1\t2\t2\t07\t20240105"),
                                 QStringLiteral("MK_REPORT\t1\t1\t1"),
                                 QString::fromUtf8("vbVLN008\t1\t123456\t가나농장"),
                             }));
    // The answer outlives the library, which is released by now.
    EXPECT_EQ(g_vln008Answer, QString::fromUtf8("123456789012가나농장"));
}

TEST_F(Binding, EveryCallLoadsTheLibraryAfresh)
{
    place(VLN501_FILE, kStubDir + QStringLiteral("/stub_dialogs.so"));
    CallMkReport(2, QStringLiteral("2"));
    CallMkReport(2, QStringLiteral("2"));
    // The stub counts its calls since it was loaded: 1 both times.
    EXPECT_EQ(recordLines(), (QStringList{QStringLiteral("MK_REPORT\t1\t2\t2"), QStringLiteral("MK_REPORT\t1\t2\t2")}));
}

} // namespace
