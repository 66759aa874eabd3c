/* Memory of the exports, in a process of its own:
     mem_probe <QELUtils.so> replace|replaces <MiB>
   prints the growth of the peak resident size (per process) during one call
   divided by the input size; the result block that the export hands out counts
   (once).
     mem_probe <QELUtils.so> numeric <MiB>
   runs GetNumeric under an address-space limit of L = what the process has
   plus 4 x <MiB> + 64 MiB: after a first call the host can still allocate
   more than half of L; a result of <MiB> digits, more than the one address
   holds, comes back as the empty text at the first result's address and
   takes no memory; a short result is there again. Exit 0 when all holds, a
   message on stderr otherwise. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

typedef void (*Replace)(char**, const char*, const char*, const char*);
typedef void (*Replaces)(char**, const char*, const char* const*, int32_t, const char* const*, int32_t);

static long PeakKiB(void)
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

typedef const char* (*Numeric)(const char*);

static size_t AddressSpaceBytes(void)
{
    unsigned long pages = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f || fscanf(f, "%lu", &pages) != 1)
        pages = 0;
    if (f)
        fclose(f);
    return (size_t)pages * (size_t)sysconf(_SC_PAGESIZE);
}

static int NumericUnderLimit(Numeric numeric, size_t mib)
{
    const size_t size = mib << 20, room = 4 * size + (64 << 20);
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = AddressSpaceBytes() + room;
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        perror("setrlimit");
        return 2;
    }
    const char* first = numeric("a1");
    if (!first || strcmp(first, "1") != 0) {
        fprintf(stderr, "GetNumeric(\"a1\") gave \"%s\"\n", first ? first : "(null)");
        return 1;
    }
    /* The host's own allocations still succeed after the first call. */
    char* host = malloc(room / 4 * 3);
    if (!host) {
        fprintf(stderr, "the host cannot allocate %zu of %zu MiB after the first call\n", (room / 4 * 3) >> 20,
                room >> 20);
        return 1;
    }
    free(host);
    /* A result longer than the one address holds ("x0x1x2..." with <MiB>
       digits) is the empty text there. */
    char* text = malloc(2 * size + 1);
    if (!text)
        return 2;
    for (size_t i = 0; i < size; ++i) {
        text[2 * i] = 'x';
        text[2 * i + 1] = (char)('0' + i % 10);
    }
    text[2 * size] = 0;
    const char* all = numeric(text);
    free(text);
    if (all != first || *first != 0) {
        fprintf(stderr, "a result of %zu MiB came back at %p (first %p) with %zu digits\n", mib, (const void*)all,
                (const void*)first, all ? strlen(all) : 0);
        return 1;
    }
    /* Short results are at the first address again, and the host has its
       address space. */
    if (numeric("b2c3") != first || strcmp(first, "23") != 0) {
        fprintf(stderr, "a short result left the first address\n");
        return 1;
    }
    host = malloc(room - size / 2 - (32 << 20));
    if (!host) {
        fprintf(stderr, "the host cannot allocate after a long result\n");
        return 1;
    }
    free(host);
    return 0;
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
    if (strcmp(argv[2], "numeric") == 0) {
        Numeric numeric = (Numeric)dlsym(lib, "GetNumeric");
        return numeric ? NumericUnderLimit(numeric, (size_t)atoi(argv[3])) : 2;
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
