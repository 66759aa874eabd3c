// The program's main block: launcher warning, application title, the data
// module and the market-choice window, the message loop.
#pragma once
#include <QString>

// Started under the shipped file name (case ignored) without any argument.
bool NeedsLauncherWarning(const QString& executablePath, int argumentCount);
// "최신 버전 사용을 위해" CRLF CRLF "VLNeIPHA.exe 로 실행하십시오!" CRLF
QString LauncherWarningText();

// The application title: what QGuiApplication::applicationDisplayName() reads,
// without adding it to the windows' captions.
void SetApplicationTitle(const QString& title);

int RunVelanIPHA(int argc, char** argv);
