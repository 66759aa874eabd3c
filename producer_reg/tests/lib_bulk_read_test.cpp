// The bulk import's reading through VLN008.so loaded by dlopen, on both
// backends: a workbook that crashes the reader and one past the reading
// limits each end in their box, the host program carries on, and once the
// library is unloaded no reader process, widget or object of it is left.
#include "HostileWorkbooks.h"
#include "LibDriver.h"

#include "producer_reg/BulkImport.h"
#include "producer_reg/XlsxExport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

bool libraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/VLN008.so");
}

} // namespace

class VLN008BulkRead : public ProducerLibTest {};

TEST_P(VLN008BulkRead, ACrashingOrOversizedWorkbookEndsInItsBoxAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString crashing = qEnvironmentVariable("VLN_SOURCE_DIR") + QStringLiteral("/producer_reg/fuzz/crashes/freexl-segv-1.xls");
    ASSERT_TRUE(QFile::exists(crashing));
    const QString oversized = dir.filePath(QStringLiteral("bomb.xlsx"));
    QString error;
    ASSERT_TRUE(WriteXlsxList(oversized, BulkColumns(), {}, &error)) << error.toStdString();
    PutParts(oversized, {{QStringLiteral("xl/sharedStrings.xml"), "<sst>", "<si><t>a</t></si>", (300 << 20) / 17, "</sst>"}});

    const std::set<int> processes = ChildProcesses();
    // The toolkit makes some objects of its own on first use (a gesture
    // manager, input devices): the second call must add nothing.
    qsizetype objects = -1, widgets = -1;
    for (int call = 0; call < 2; ++call) {
        QString crashCaption, crashText, largeCaption, largeText;
        std::vector<Step> steps{waitFor("frmReg")};
        for (const Step& s : chooseWorkbook(crashing))
            steps.push_back(s);
        steps.push_back(answerBox(&crashCaption, &crashText));
        steps.push_back(waitFor("frmReg"));
        for (const Step& s : chooseWorkbook(oversized))
            steps.push_back(s);
        steps.push_back(answerBox(&largeCaption, &largeText));
        steps.push_back(waitFor("frmReg"));
        steps.push_back(act([] { EXPECT_FALSE(child<QWidget>("pnlProgress")->isVisible()); }));
        steps.push_back(key(nullptr, Qt::Key_Escape));
        steps.push_back(expectBox(QString::fromUtf8("종료하시겠습니까?"), QMessageBox::Yes));
        callShowModal(steps);

        EXPECT_EQ(crashCaption, QString::fromUtf8("확인"));
        EXPECT_TRUE(crashText.startsWith(QString::fromUtf8("자료파일이 손상되었거나, \nSHEET명 또는 컬럼명들이 바르지 않습니다.\n")
                                         + QString(70, QLatin1Char('-'))
                                         + QString::fromUtf8("\n읽기 프로그램이 비정상 종료되었습니다(신호 11).\n")))
            << crashText.toStdString();
        EXPECT_TRUE(largeText.startsWith(QString::fromUtf8("자료파일이 너무 커서 일괄등록할 수 없습니다.\n")
                                         + QString(70, QLatin1Char('-'))
                                         + QString::fromUtf8("\n압축을 푼 자료가 한도 256MB를 넘습니다(xl/sharedStrings.xml 300MB).\n")))
            << largeText.toStdString();
        EXPECT_EQ(ChildProcesses(), processes);
        if (call == 1) {
            EXPECT_EQ(qApp->children().size(), objects);
            EXPECT_EQ(QApplication::allWidgets().size(), widgets);
        }
        objects = qApp->children().size();
        widgets = QApplication::allWidgets().size();
        EXPECT_FALSE(libraryMapped());
    }
}

VLN_DB_TEST_SUITE(VLN008BulkRead);
