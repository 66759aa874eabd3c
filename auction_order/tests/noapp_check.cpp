// A host without a widgets application calls CHANGE_ORDER: the entry must
// return with its message instead of crashing.
//   vln550_noapp_check <path of VLN550.so> none|core
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::unique_ptr<QCoreApplication> app;
    if (std::strcmp(argv[2], "core") == 0)
        app = std::make_unique<QCoreApplication>(argc, argv);
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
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
