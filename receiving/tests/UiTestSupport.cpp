#include "UiTestSupport.h"

#include <QFile>

namespace recvtest {

void ProgramFolder::writeIni(const QByteArray& content) const
{
    QFile f(iniPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}

std::unique_ptr<TdmIpHa> ProgramFolder::makeDataModule() const
{
    TdmIpHa::Options o;
    o.iniPath = iniPath();
    o.programDir = dir.path();
    return std::make_unique<TdmIpHa>(o);
}

} // namespace recvtest
