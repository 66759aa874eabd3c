/* KW70RT.so called by a host program that has no Qt application object: both
   entries return without a window and without a crash (exit code 0). */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef struct { unsigned char bytes[140]; } TCallParams;

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    for (int load = 0; load < 2; ++load) {
        void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            fprintf(stderr, "%s\n", dlerror());
            return 1;
        }
        void (*modal)(const char*, TCallParams) = (void (*)(const char*, TCallParams))dlsym(lib, "MODAL_KW70RT");
        void (*show)(void*, void*, const char*, TCallParams) =
            (void (*)(void*, void*, const char*, TCallParams))dlsym(lib, "SHOW_KW70RT");
        if (!modal || !show)
            return 1;
        TCallParams p;
        memset(&p, 0, sizeof p);
        memcpy(p.bytes + 76, "EIPHA", 5);
        modal(NULL, p);
        modal("Provider=SQLite;Data Source=x.db", p);
        show(NULL, NULL, NULL, p);
        dlclose(lib);
    }
    puts("no window without an application object");
    return 0;
}
