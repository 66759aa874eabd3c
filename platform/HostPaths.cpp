#include "platform/HostPaths.h"

#include <QFileInfo>
#include <QDir>

namespace vln {

QString hostProgramPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString hostProgramDir()
{
    QString dir = QFileInfo(hostProgramPath()).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString gpIniPath()
{
    return hostProgramDir() + QStringLiteral("gp.ini");
}

} // namespace vln
