#include "common/ConnSettings.h"

#include "common/Base64.h"
#include "platform/Cp949.h"
#include "platform/IniFile.h"

QString ReadConnString(const QString& iniPath, const QString& defaultString)
{
    const QString stored = vln::IniFile(iniPath).readString(QStringLiteral("DBCONNECTION"), QStringLiteral("CONNSTRING"));
    if (stored.isEmpty())
        return defaultString;
    return vln::fromCp949(DecodeBase64(vln::toCp949String(stored)));
}
