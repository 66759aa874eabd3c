// Test support: a test program's own configuration home. What the toolkit
// remembers between runs (the file dialogs' recent folders in QtProject.conf,
// any QSettings of the user scope) goes to a temporary folder that is removed
// when the program ends, never to the user's ~/.config. Every test program's
// main calls it before creating its application; the programs a test starts
// inherit it.
#pragma once
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vln::testing {

// Points XDG_CONFIG_HOME at a new temporary folder, kept while the result lives.
inline std::unique_ptr<QTemporaryDir> useOwnConfigHome()
{
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vln-test-config.XXXXXX"));
    if (!dir->isValid()) {
        std::fprintf(stderr, "No temporary configuration folder: %s\n", qPrintable(dir->errorString()));
        std::exit(1);
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path()));
    return dir;
}

} // namespace vln::testing
