// The registration desk's data module as the receiving benchmarks set it up:
// gp.ini and the embedded database in the benchmark's folder, market 1.
#pragma once

#include "receiving/datamodule/udmIpHa.h"

#include <QString>

namespace vln::bench {

inline TdmIpHa::Options deskOptions(const QString& folder)
{
    TdmIpHa::Options o;
    o.iniPath = folder + QStringLiteral("/gp.ini");
    o.programDir = folder;
    return o;
}

// Market 1 on the connection; whether the connection opened.
inline bool connectDesk(TdmIpHa& dm, const QString& conn)
{
    dm.ConnStr = conn;
    dm.PlaceNo = 1;
    dm.PlaceCode = QStringLiteral("1");
    return dm.ConnectDatabase(conn);
}

} // namespace vln::bench
