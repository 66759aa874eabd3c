// GpLib: the small shared routines of every deliverable (Qt side).
#pragma once
#include "common/GpText.h"

#include <QString>
#include <QStringList>

// The "all" entry of the denied-goods list: a denied-goods row with this code
// denies every item.
struct TAllItems {
    QString Code;
    QString Name;
};
extern const TAllItems AllItems;

// Result of a command of a data module or form.
// Code: 1 success, 0 nothing done, -1 error, -20 auction already begun,
// -1024 nothing changed.
struct TCMResult {
    int Code = 0;
    QString Message;
};
enum : int {
    CM_OK = 1,
    CM_NONE = 0,
    CM_ERROR = -1,
    CM_AUCTION_STARTED = -20,
    CM_UNCHANGED = -1024,
};

using TArrayOfString = QStringList;

// QString forms of the text routines.
inline QString DigitsOnly(const QString& s) { return QString::fromStdU16String(DigitsOnlyT<char16_t>(s.toStdU16String())); }
inline QString AlphaNumOnly(const QString& s) { return QString::fromStdU16String(AlphaNumOnlyT<char16_t>(s.toStdU16String())); }
inline QString NumericTextOnly(const QString& s) { return QString::fromStdU16String(NumericTextOnlyT<char16_t>(s.toStdU16String())); }
inline QString FormatDateDigitsDash(const QString& s) { return QString::fromStdU16String(FormatDateDigitsDashT<char16_t>(s.toStdU16String())); }
inline bool IsValidYYYYMMDD(const QString& s) { return IsValidYYYYMMDDT<char16_t>(s.toStdU16String()); }
inline QString RemoveBlanks(const QString& s) { return QString::fromStdU16String(RemoveBlanksT<char16_t>(s.toStdU16String())); }
QString JoinStrings(const QStringList& items, const QString& separator);
QString ReplaceMany(const QString& text, const QStringList& patterns, const QStringList& replacements);

// The PC's host name and its first IPv4 address (loopback excluded). False when
// the PC has no such address.
bool GetLocalIPAndHost(QString& ip, QString& hostName);

// "major.minor.release.build" of a deliverable, or empty for a missing file or
// one without a version.
QString GetFileVersionText(const QString& fileName);

// Standard boxes: the desktop's default caption of the kind ("Error", "Warning",
// "Information"; "오류", "경고", "정보" on the Korean desktop) and one OK button.
void ShowError(const QString& message);
void ShowWarning(const QString& message);
void ShowInformation(const QString& message);
// ShowError of the lines joined by CR LF (the text so ends with a line break).
void ShowErrorLines(const QStringList& lines);

// Values of the settings section "기본정보", filled by LoadGpIni.
struct TGpIniValues {
    QString user_id, user_nm, server_name, server_ip, database_name, connect_user, alias_name, program_allow;
};
extern TGpIniValues GpIni;
// Reads "기본정보" of gp.ini beside the host program; writes nothing.
void LoadGpIni();
// Same, from a given file (the routine above passes gp.ini's path).
void LoadGpIniFrom(const QString& iniPath);

// The host program's folder with its trailing '/', worked out on first use and
// kept for the rest of the run.
const QString& HostFolder();
