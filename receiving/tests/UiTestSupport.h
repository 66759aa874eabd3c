// Shared pieces of the program's window tests: recorded message boxes and a
// data module whose gp.ini, database file and log live in a temporary folder.
#pragma once
#include "platform/Dialogs.h"
#include "platform/testing/RecordedBoxes.h"
#include "receiving/datamodule/udmIpHa.h"

#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <vector>

namespace recvtest {

// Records every box instead of showing it; answers from a queue.
using RecordedBoxes = vln::testing::RecordedBoxes;

// A program folder of its own: gp.ini, the default SQLite file and the log.
struct ProgramFolder {
    QTemporaryDir dir;
    QString iniPath() const { return dir.filePath(QStringLiteral("gp.ini")); }
    void writeIni(const QByteArray& content) const;
    std::unique_ptr<TdmIpHa> makeDataModule() const;
};

} // namespace recvtest
