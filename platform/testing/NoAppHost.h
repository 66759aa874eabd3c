// A host program without a widgets application, for the checks that a
// library's entries return (with their message) instead of ending the host:
//   <check> <path of the library> none|core
// "core" runs a QCoreApplication, "none" no application object at all.
#pragma once
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace vln::testing {

struct NoAppHost {
    std::unique_ptr<QCoreApplication> app;
    void* lib = nullptr;
    int failure = 0;  // the check's exit code when the library is not loaded
};

inline NoAppHost LoadWithoutWidgets(int argc, char** argv)
{
    NoAppHost host;
    if (argc != 3) {
        host.failure = 2;
        return host;
    }
    if (std::strcmp(argv[2], "core") == 0)
        host.app = std::make_unique<QCoreApplication>(argc, argv);
    host.lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!host.lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        host.failure = 3;
    }
    return host;
}

} // namespace vln::testing
