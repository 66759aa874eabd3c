#include "receiving/forms/ProgramStart.h"

#include "common/GpLib.h"
#include "platform/Fonts.h"
#include "platform/HostPaths.h"
#include "platform/Translations.h"
#include "receiving/forms/uIpHa000.h"
#include "receiving/datamodule/udmIpHa.h"

#include <QApplication>
#include <QFileInfo>

bool NeedsLauncherWarning(const QString& executablePath, int argumentCount)
{
    return argumentCount == 0 && QFileInfo(executablePath).fileName().toLower() == QLatin1String("velanipha");
}

QString LauncherWarningText()
{
    return JoinStrings({QString::fromUtf8("최신 버전 사용을 위해"), QString(),
                        QString::fromUtf8("VLNeIPHA.exe 로 실행하십시오!")},
                       QStringLiteral("\r\n"));
}

void SetApplicationTitle(const QString& title)
{
    // The application name, not a display name: Qt appends a display name to
    // every window title on the desktop ("날짜오류 — 입하내역등록"), and the
    // boxes must show their own captions only. The display name follows it.
    QCoreApplication::setApplicationName(title);
}

int RunVelanIPHA(int argc, char** argv)
{
    // Every argument counts, also those that the application below takes for
    // itself (-platform, -style, ...).
    const int argumentCount = argc - 1;

    // 1. The application.
    QApplication app(argc, argv);
    vln::installFontSubstitutions();
    // The Korean desktop's standard buttons and captions, also for the libraries.
    vln::installKoreanTranslations();

    // 2. Meant to be started through the launcher; the warning stops nothing.
    if (NeedsLauncherWarning(vln::hostProgramPath(), argumentCount))
        ShowWarning(LauncherWarningText());

    // 3. The application title.
    SetApplicationTitle(QString::fromUtf8("입하내역등록"));

    // 4. Data module (reads the connection string), then the main window. The
    // code pick-list window is created here too, once it exists.
    TdmIpHa dm;
    dmIpHa = &dm;
    int rc = 0;
    {
        TfrmSelectKind selectKind(dm);
        frmSelectKind = &selectKind;
        QObject::connect(&selectKind, &TfrmSelectKind::applicationEndRequested, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        selectKind.show();

        // 5. The message loop; the program ends with its main window.
        rc = app.exec();
        frmSelectKind = nullptr;
    }
    dmIpHa = nullptr;
    return rc; // the data module goes last and logs the end of the run
}
