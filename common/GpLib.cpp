/*
 * QString-side helpers shared by the deliverables. The text helpers convert to std::u16string,
 * call the GpText templates and convert back. The local address comes from vln::addressProvider()
 * and the file version from vln::readFileVersion. The message boxes use the desktop's standard
 * caption for each kind. The global GpIni holds empty strings until LoadGpIni or LoadGpIniFrom
 * fills it.
 */
#include "common/GpLib.h"

#include "platform/Dialogs.h"
#include "platform/FileVersion.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "platform/LocalAddress.h"

const TAllItems AllItems{QStringLiteral("*"), QString::fromUtf8("전체")};
TGpIniValues GpIni;

QString JoinStrings(const QStringList& items, const QString& separator)
{
    std::vector<std::u16string> v;
    v.reserve(size_t(items.size()));
    for (const QString& s : items)
        v.push_back(s.toStdU16String());
    const std::u16string sep = separator.toStdU16String();
    return QString::fromStdU16String(JoinStringsT<char16_t>(v, sep));
}

QString ReplaceMany(const QString& text, const QStringList& patterns, const QStringList& replacements)
{
    auto conv = [](const QStringList& l) {
        std::vector<std::u16string> v;
        for (const QString& s : l)
            v.push_back(s.toStdU16String());
        return v;
    };
    return QString::fromStdU16String(ReplaceManyT<char16_t>(text.toStdU16String(), conv(patterns), conv(replacements)));
}

bool GetLocalIPAndHost(QString& ip, QString& hostName)
{
    // Both outputs are cleared first. On failure ip stays empty, but hostName is still set from
    // the provider.
    ip.clear();
    hostName.clear();
    const vln::AddressProvider& p = vln::addressProvider();
    const QStringList addresses = p.ipv4Addresses();
    hostName = p.hostName();
    if (addresses.isEmpty())
        return false;
    // The provider's order decides which address is returned: only the first listed one is used.
    ip = addresses.first();
    return true;
}

QString GetFileVersionText(const QString& fileName)
{
    const auto v = vln::readFileVersion(fileName);
    if (!v)
        return {};
    return QStringLiteral("%1.%2.%3.%4").arg((*v)[0]).arg((*v)[1]).arg((*v)[2]).arg((*v)[3]);
}

void ShowError(const QString& message)
{
    vln::showMessage(vln::standardCaption(vln::MsgIcon::Error), vln::MsgIcon::Error, message);
}

void ShowWarning(const QString& message)
{
    vln::showMessage(vln::standardCaption(vln::MsgIcon::Warning), vln::MsgIcon::Warning, message);
}

void ShowInformation(const QString& message)
{
    vln::showMessage(vln::standardCaption(vln::MsgIcon::Information), vln::MsgIcon::Information, message);
}

void ShowErrorLines(const QStringList& lines)
{
    // JoinStrings puts CR LF after every element, so {"a","b"} becomes "a\r\nb\r\n", ending with a
    // line break.
    ShowError(JoinStrings(lines, QStringLiteral("\r\n")));
}

void LoadGpIniFrom(const QString& iniPath)
{
    const vln::IniFile ini(iniPath);
    const QString s = QString::fromUtf8("기본정보");
    GpIni.user_id = ini.readString(s, QStringLiteral("user_id"));
    GpIni.user_nm = ini.readString(s, QStringLiteral("user_nm"));
    GpIni.server_name = ini.readString(s, QStringLiteral("server_name"));
    GpIni.server_ip = ini.readString(s, QStringLiteral("server_ip"));
    GpIni.database_name = ini.readString(s, QStringLiteral("database_name"));
    GpIni.connect_user = ini.readString(s, QStringLiteral("connect_user"));
    GpIni.alias_name = ini.readString(s, QStringLiteral("alias_name"));
    // program_allow is the only key with an explicit default, "n". The tests show the other keys
    // coming back empty when they are absent.
    GpIni.program_allow = ini.readString(s, QStringLiteral("program_allow"), QStringLiteral("n"));
}

void LoadGpIni()
{
    LoadGpIniFrom(vln::gpIniPath());
}

const QString& HostFolder()
{
    // The function-local static is computed once, on the first call. Every later call returns a
    // reference to the same string.
    static const QString folder = vln::hostProgramDir();
    return folder;
}
