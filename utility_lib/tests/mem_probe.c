/* Peak memory of one replace export beside the size of its input, in a process
   of its own (the peak resident size is per process):
     mem_probe <QELUtils.so> replace|replaces <MiB>
   prints the growth of the peak resident size during the call divided by the
   input size. The result block that the export hands out counts (once). */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

typedef void (*Replace)(char**, const char*, const char*, const char*);
typedef void (*Replaces)(char**, const char*, const char* const*, int32_t, const char* const*, int32_t);

static long PeakKiB(void)
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    Replace replace = (Replace)dlsym(lib, "QEL_GetStrReplace");
    Replaces replaces = (Replaces)dlsym(lib, "QEL_GetStrReplaces");
    if (!replace || !replaces)
        return 2;

    /* ASCII of both cases and the double-byte characters B0 A1 B3 AA. */
    static const char unit[] = "abcABC\xB0\xA1\xB3\xAA";
    const size_t size = (size_t)atoi(argv[3]) << 20;
    char* text = malloc(size + 1);
    if (!text)
        return 2;
    for (size_t i = 0; i < size; ++i)
        text[i] = unit[i % 10];
    text[size] = 0;
    char* warm = NULL;
    replace(&warm, "aB", "b", "x"); /* settings and tables in place */

    const long before = PeakKiB();
    char* out = NULL;
    if (strcmp(argv[2], "replace") == 0) {
        replace(&out, text, "b", "x");
    } else {
        const char* olds[] = {"b", "C"};
        const char* news[] = {"x"};
        replaces(&out, text, olds, 1, news, 0);
    }
    const long after = PeakKiB();
    if (!out || strlen(out) != size)
        return 3;
    printf("%.2f\n", (double)(after - before) * 1024.0 / (double)size);
    free(text);
    dlclose(lib);
    return 0;
}
