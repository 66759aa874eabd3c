// A host without a widgets application calls the entries of VLN008.so: they
// return (vbVLN008 with "0") and say why, instead of ending the host.
//   vln008_noapp_check <path of VLN008.so> none|core
#include "platform/testing/NoAppHost.h"

#include <cstdio>

int main(int argc, char** argv)
{
    vln::testing::NoAppHost host = vln::testing::LoadWithoutWidgets(argc, argv);
    if (!host.lib)
        return host.failure;
    void* lib = host.lib;
    using VbEntry = const char* (*)(const char*, const char*);
    using ModalEntry = void (*)();
    auto vb = reinterpret_cast<VbEntry>(dlsym(lib, "vbVLN008"));
    auto modal = reinterpret_cast<ModalEntry>(dlsym(lib, "show_modal"));
    if (!vb || !modal)
        return 4;
    // Everything on stderr, in the order it happens.
    std::fprintf(stderr, "vbVLN008 gave [%s]\n", vb("100001", nullptr));
    modal();
    dlclose(lib);
    std::fputs("returned\n", stderr);
    return 0;
}
