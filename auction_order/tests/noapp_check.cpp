// A host without a widgets application calls CHANGE_ORDER: the entry must
// return with its message instead of crashing.
//   vln550_noapp_check <path of VLN550.so> none|core
#include "platform/testing/NoAppHost.h"

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    vln::testing::NoAppHost host = vln::testing::LoadWithoutWidgets(argc, argv);
    if (!host.lib)
        return host.failure;
    void* lib = host.lib;
    using Entry = void (*)(std::uint16_t, const char*, const char*, const char*);
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "CHANGE_ORDER"));
    if (!entry)
        return 4;
    entry(1, nullptr, nullptr, nullptr);
    entry(2, "2", "07", "20240105");
    dlclose(lib);
    std::puts("returned");
    return 0;
}
