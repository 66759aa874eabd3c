/*
 * Tests GpLib's Qt routines against controlled inputs. A FakeAddresses provider is swapped in,
 * test libraries supply file versions, RecordedBoxes captures boxes, and a temporary gp.ini is
 * used. The last test shows a real modal box and inspects it from a zero-delay timer.
 */
#include "common/GpLib.h"

#include "platform/Cp949.h"
#include "platform/Dialogs.h"
#include "platform/DynLib.h"
#include "platform/HostPaths.h"
#include "platform/LocalAddress.h"
#include "platform/Translations.h"
#include "platform/testing/RecordedBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Returns whatever the test puts in list; an empty list stands for a PC without an IPv4 address.
struct FakeAddresses : vln::AddressProvider {
    QStringList list;
    QString hostName() const override { return QStringLiteral("desk-7"); }
    QStringList ipv4Addresses() const override { return list; }
};
} // namespace

TEST(GpLib, LocalAddressComesFromTheProvider)
{
    auto fake = std::make_unique<FakeAddresses>();
    fake->list = {"10.1.2.123", "192.168.0.5"};
    // setAddressProvider hands back the previous provider, which is restored at the end of the
    // test.
    auto old = vln::setAddressProvider(std::move(fake));
    QString ip, host;
    EXPECT_TRUE(GetLocalIPAndHost(ip, host));
    EXPECT_EQ(ip, "10.1.2.123");
    EXPECT_EQ(host, "desk-7");

    // A fresh fake has an empty list, so the lookup fails and ip is left cleared.
    vln::setAddressProvider(std::make_unique<FakeAddresses>());
    EXPECT_FALSE(GetLocalIPAndHost(ip, host));
    EXPECT_TRUE(ip.isEmpty());
    vln::setAddressProvider(std::move(old));
}

TEST(GpLib, FileVersionText)
{
    // The test program is no deliverable; a deliverable's version is checked
    // where the deliverables are built.
    EXPECT_EQ(GetFileVersionText(QStringLiteral(VLN_STUB_DIR "/stub_noentry.so")), QString());
    EXPECT_EQ(GetFileVersionText(QStringLiteral(VLN_STUB_DIR "/stub_versioned.so")), "3.1.7.1");
    EXPECT_EQ(GetFileVersionText(QStringLiteral("/no/such/file")), QString());
    const QString bin = qEnvironmentVariable("VLN_BIN_DIR");
    // The deliverables carry theirs in the file.
    if (QFile::exists(bin + "/velanIPHA")) {
        EXPECT_TRUE(GetFileVersionText(bin + "/velanIPHA").startsWith("3.1.0."));
    }
    if (QFile::exists(bin + "/QELUtils.so")) {
        EXPECT_EQ(GetFileVersionText(bin + "/QELUtils.so"), "1.1.0.21");
    }
}

TEST(GpLib, StandardBoxes)
{
    vln::testing::RecordedBoxes rec;
    ShowError(QStringLiteral("e"));
    ShowWarning(QStringLiteral("w"));
    ShowInformation(QStringLiteral("i"));
    ShowErrorLines({QStringLiteral("a"), QStringLiteral("b")});
    ASSERT_EQ(rec.boxes.size(), 4u);
    EXPECT_EQ(rec.boxes[0].caption, "Error");
    EXPECT_EQ(rec.boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_EQ(rec.boxes[1].caption, "Warning");
    EXPECT_EQ(rec.boxes[2].caption, "Information");
    EXPECT_EQ(rec.boxes[2].buttons, vln::MsgOk);
    EXPECT_EQ(rec.boxes[3].text, "a\r\nb\r\n");
}

TEST(GpLib, LoadGpIniReadsBasicSectionWithDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gp.ini");
    // The file does not exist yet. Reading gives empty values plus the "n" default, and creates no
    // file.
    LoadGpIniFrom(path);
    EXPECT_EQ(GpIni.user_id, QString());
    EXPECT_EQ(GpIni.program_allow, "n");
    EXPECT_FALSE(QFile::exists(path));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The Hangul section name is written as code page 949 bytes, the encoding this test expects
    // LoadGpIniFrom to read.
    f.write(vln::toCp949(QString::fromUtf8("[기본정보]\r\nuser_id=02001234\r\nprogram_allow=y\r\n")));
    f.close();
    LoadGpIniFrom(path);
    EXPECT_EQ(GpIni.user_id, "02001234");
    EXPECT_EQ(GpIni.user_nm, QString());
    EXPECT_EQ(GpIni.program_allow, "y");
}

TEST(GpLib, HostFolderIsTheExecutablesFolder)
{
    EXPECT_EQ(HostFolder(), vln::hostProgramDir());
    EXPECT_TRUE(HostFolder().endsWith('/'));
    // Both calls return the same address, so the folder is cached rather than rebuilt.
    EXPECT_EQ(&HostFolder(), &HostFolder());
    EXPECT_EQ(AllItems.Code, "*");
    EXPECT_EQ(AllItems.Name, QString::fromUtf8("전체"));
}

// A library's boxes, shown for real: once the host has installed the Korean
// translations, the library's own copy of the boxes reads as the Korean desktop.
TEST(GpLibShown, LibraryBoxesFollowTheHostsKoreanTranslations)
{
    vln::DynLib lib(QStringLiteral(VLN_STUB_DIR "/stub_gplib_box.so"));
    ASSERT_TRUE(lib.loaded()) << lib.error().toStdString();
    auto show = lib.entry<void (*)(const char*)>("SHOW_ERROR_BOX");
    ASSERT_NE(show, nullptr);
    ASSERT_TRUE(vln::installKoreanTranslations());
    QString caption, button;
    // The box is modal, so show() blocks. The zero-delay timer fires inside the box's event loop,
    // records the caption and button text, then clicks to close it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        button = box->buttons().value(0)->text();
        box->buttons().value(0)->click();
    });
    show("Base64: Incorrect string format");
    EXPECT_EQ(caption, QString::fromUtf8("오류"));
    EXPECT_EQ(button, QString::fromUtf8("확인"));
    // Removes and deletes the installed translators, so later tests no longer get the Korean
    // texts.
    for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}
