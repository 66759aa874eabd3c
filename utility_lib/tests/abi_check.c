/* Calls every export of a QELUtils.so given on the command line, with guard
 * bytes around every buffer, with empty, null, oversized, non-numeric,
 * non-Base64 and wrong-key input and negative or huge lengths. Built and run
 * with AddressSanitizer and UndefinedBehaviorSanitizer. */
#include "utility_lib/QELUtils.h"
#include "utility_lib/tests/QelExportList.h"

#include <dlfcn.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Each guarded buffer has 32 bytes of GUARD_BYTE on both sides. buf_free checks every one of them,
   so a write just past cap + 1 bytes, or just before the start, is counted as a failure even when
   it stays inside the heap block and the sanitizer cannot see it. */
#define GUARD 32
#define GUARD_BYTE 0xA5

/* These counters are raised by CHECK and by the explicit guard reports. main prints both and exits
   with 1 when failed is non-zero; setup errors use 2 instead. */
static int passed, failed;

/* CHECK counts a failed condition and continues rather than aborting, so one run reports every
   failing check with its file and line. */
#define CHECK(cond)                                                                   \
    do {                                                                              \
        if (cond)                                                                     \
            ++passed;                                                                 \
        else {                                                                        \
            ++failed;                                                                 \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
        }                                                                             \
    } while (0)

/* A buffer of cap + 1 bytes between guard areas, in its own heap block. */
static char* buf_new(size_t cap)
{
    /* The block holds GUARD guard bytes, then cap + 1 usable bytes filled with 'x', then GUARD
       more guard bytes. For cap 3 it is 3 + 1 + 64 = 68 bytes, and the caller gets block + 32. The
       'x' fill shows whether an export wrote a terminator or left the buffer untouched. */
    unsigned char* block = malloc(cap + 1 + 2 * GUARD);
    if (!block) {
        perror("malloc");
        /* An allocation failure ends the run with status 2, kept apart from status 1, which means
           failed checks. */
        exit(2);
    }
    memset(block, GUARD_BYTE, GUARD);
    memset(block + GUARD, 'x', cap + 1);
    memset(block + GUARD + cap + 1, GUARD_BYTE, GUARD);
    return (char*)block + GUARD;
}

static int buf_free(char* p, size_t cap)
{
    /* p must come from buf_new with the same cap, because the trailing guard is found at GUARD +
       cap + 1 from the block start. */
    unsigned char* block = (unsigned char*)p - GUARD;
    int ok = 1;
    /* One pass checks the leading and trailing guard areas together. */
    for (size_t i = 0; i < GUARD; ++i)
        ok &= block[i] == GUARD_BYTE && block[GUARD + cap + 1 + i] == GUARD_BYTE;
    /* The block is freed whether or not the guards held, and the caller decides how to report a
       failure. */
    free(block);
    return ok;
}

/* The part of the buffer that holds a text: its bytes up to a zero byte within cap + 1. */
static int has_zero_within(const char* p, size_t cap) { return memchr(p, 0, cap + 1) != NULL; }

/* For each listed export, SYM declares a file-scope pointer p_<name> with the exact type of the
   header's declaration, so every call through it is type-checked. main fills these pointers with
   dlsym. */
#define SYM(name) static __typeof__(&name) p_##name;
QEL_EXPORT_LIST(SYM)

static char* big_text;  /* 100000 bytes of letters, digits and Hangul */
/* big_code holds 20000 '%' characters, which lie outside the Base64 alphabet; it is fed to every
   decoder. */
static char* big_code;  /* a long non-Base64 text */

/* Every style helper loops over these shared inputs. Index 0 stays NULL; wrap_dhan and alloc_dhan
   test for that null to choose their numeric argument. */
static const char* inputs[8];
static void init_inputs(void)
{
    /* 100000 is divisible by 4, so the loop writes 25000 four-byte groups. Every third group,
       starting with group 0, takes the non-ASCII sequence; the rest take "1a2b". */
    big_text = malloc(100001);
    for (int i = 0; i < 100000; i += 4)
        memcpy(big_text + i, (i / 4) % 3 ? "1a2b" : "\xB0\xA1\xB3\xAA", 4);
    big_text[100000] = 0;
    big_code = malloc(20001);
    memset(big_code, '%', 20000);
    big_code[20000] = 0;
    /* inputs[6] points at big_text, so big_text must be filled before any checks run and freed
       only after both rounds. */
    inputs[0] = NULL;
    inputs[1] = "";
    inputs[2] = "20240105133059";
    inputs[3] = "  not numeric at all  ";
    inputs[4] = "\xB0\xA1\xB3\xAA\xB4"; /* ends in a lone lead byte */
    inputs[5] = "010-1234-5678";
    inputs[6] = big_text;
    inputs[7] = "a@bc.de";
}
/* N_INPUTS must equal the number of entries in inputs, because every loop indexes inputs up to it. */
#define N_INPUTS 8

/* The lengths include INT_MIN and other negatives, zero, and small and larger positive sizes. A
   negative length gets a zero-capacity buffer that must stay untouched; a non-negative length gets
   exactly len + 1 bytes. */
static const int32_t lens[] = {INT_MIN, -5, -1, 0, 1, 3, 16, 200};
#define N_LENS 8

/* Buffer style: every Len, with the buffer the Len describes. */
typedef void (*buf_fn)(char**, const char*, int32_t);
/* For every input and every length, buffer_style calls fn with a buffer sized from that length. It
   then checks the terminator, the caller's pointer and the guards, and finally passes a null *d
   and a null d. */
static void buffer_style(const char* name, buf_fn fn)
{
    for (int i = 0; i < N_INPUTS; ++i) {
        for (int l = 0; l < N_LENS; ++l) {
            const int32_t len = lens[l];
            /* Negative lengths map to a cap of 0, so buf_new still allocates one usable byte. For
               example, len -5 gives a 1-byte area that must remain 'x'. */
            const size_t cap = len > 0 ? (size_t)len : 0;
            char* b = buf_new(cap);
            char* ref = b;
            fn(&ref, inputs[i], len);
            /* With len >= 0 the export must place a zero byte within len + 1 bytes; len 0 allows
               only b[0]. With a negative len it must not write at all. */
            if (len >= 0)
                CHECK(has_zero_within(b, cap));
            else
                CHECK(b[0] == 'x');
            /* The export writes through *ref and must not replace the caller's pointer. */
            CHECK(ref == b);
            /* A damaged guard is reported with the export's name, the input index and the length,
               because CHECK alone would not say which call broke it. */
            if (!buf_free(b, cap)) {
                ++failed;
                fprintf(stderr, "%s: guard overwritten (input %d, len %d)\n", name, i, len);
            }
        }
        /* A null *d and a null d must both be accepted. Only the first case can be checked here;
           the second relies on the sanitizers catching a write. */
        char* none = NULL;
        fn(&none, inputs[i], 10);
        CHECK(none == NULL);
        fn(NULL, inputs[i], 10);
    }
}

typedef void (*alloc_fn)(char**, const char*);
/* alloc_style has the export allocate its result into *d. The result must be non-null and of
   bounded length for every input, including the null one, and a null d must be accepted. */
static void alloc_style(alloc_fn fn)
{
    for (int i = 0; i < N_INPUTS; ++i) {
        char* r = NULL;
        fn(&r, inputs[i]);
        /* The 300000 bound lies well above the longest input, so a runaway or unterminated result
           fails this check. */
        CHECK(r != NULL && strlen(r) < 300000);
        fn(NULL, inputs[i]);
    }
}

/* Length style with a result length: MaxLen of every size, then a buffer of
 * exactly the reported length with a huge MaxLen. */
typedef int32_t (*len_fn)(const void* ctx, char* dest, int32_t maxLen);
/* length_style calls fn with every length in lens, then with a buffer of exactly the reported full
   length and MaxLen INT_MAX, and finally with a null buffer. */
static void length_style(const char* name, len_fn fn, const void* ctx)
{
    /* Each non-negative length overwrites full, so it ends as the result for len 200, the last
       non-negative entry in lens. */
    int32_t full = -1;
    for (int l = 0; l < N_LENS; ++l) {
        const int32_t len = lens[l];
        const size_t cap = len > 0 ? (size_t)len : 0;
        char* b = buf_new(cap);
        const int32_t r = fn(ctx, b, len);
        if (len < 0) {
            /* A negative MaxLen must return -1 and leave the buffer untouched. */
            CHECK(r == -1);
            CHECK(b[0] == 'x');
        } else {
            CHECK(has_zero_within(b, cap));
            full = r;
        }
        if (!buf_free(b, cap)) {
            ++failed;
            fprintf(stderr, "%s: guard overwritten (len %d)\n", name, len);
        }
    }
    /* With MaxLen INT_MAX, the export must stop at the result's own length. For a full length of
       12 it gets 13 bytes, and a 14th byte written would land in the guard. */
    if (full >= 0) {
        char* b = buf_new((size_t)full);
        CHECK(fn(ctx, b, INT_MAX) == full);
        CHECK(buf_free(b, (size_t)full));
    }
    /* A null destination must return -1 rather than a length. */
    CHECK(fn(ctx, NULL, 10) == -1);
}

/* cipher_call bundles one cipher export with its key, IV and data, so call_cipher can fit the
   len_fn shape. */
struct cipher_call {
    int32_t (*fn)(const char*, const char*, const char*, char*, int32_t);
    const char *key, *iv, *data;
};
static int32_t call_cipher(const void* ctx, char* dest, int32_t maxLen)
{
    const struct cipher_call* c = ctx;
    return c->fn(c->key, c->iv, c->data, dest, maxLen);
}
/* call_bank reads only one of code or m, depending on mode. */
struct bank_call {
    int mode; /* 0: name, 1: list */
    const char* code;
    int32_t m;
};
static int32_t call_bank(const void* ctx, char* dest, int32_t maxLen)
{
    const struct bank_call* c = ctx;
    return c->mode == 0 ? p_QEL_GetBankName(c->code, dest, maxLen) : p_QEL_GetBankCodeData(c->m, dest, maxLen);
}

/* Each wrap_ adapter gives an export the buf_fn shape. Fixed extra arguments, such as 1 for
   FmtSaupJaNoEx or "A" to "xyz" for the single replacement, are the same on every call. */
static void wrap_phone(char** d, const char* s, int32_t l) { p_QEL_FmtPhoneNumber(d, s, l); }
static void wrap_zip(char** d, const char* s, int32_t l) { p_QEL_FmtZipCodeEx(d, s, l); }
static void wrap_saup(char** d, const char* s, int32_t l) { p_QEL_FmtSaupJaNoEx(d, s, 1, l); }
static void wrap_sdate(char** d, const char* s, int32_t l) { p_QEL_s_FmtHanDateEx(d, s, l); }
static void wrap_strdate(char** d, const char* s, int32_t l) { p_QEL_FmtStrDateEx(d, s, l); }
static void wrap_digit(char** d, const char* s, int32_t l) { p_QEL_GetDigitEx(d, s, l); }
static void wrap_hangeul(char** d, const char* s, int32_t l) { p_QEL_GetPrintableHangeulDataEx(d, s, l); }
static void wrap_replace(char** d, const char* s, int32_t l) { p_QEL_GetStrReplaceEx(d, s, "A", "xyz", l); }
/* This adapter makes three calls into the same buffer: arrays holding a NULL entry with fewer news
   than olds, negative counts, and null arrays with positive counts. buffer_style checks only the
   state after the last call, while guards and sanitizers cover all three. */
static void wrap_replaces(char** d, const char* s, int32_t l)
{
    const char* olds[] = {"1", NULL, "b"};
    const char* news[] = {"one", "two"};
    p_QEL_GetStrReplacesEx(d, s, olds, 2, news, 1, l);
    p_QEL_GetStrReplacesEx(d, s, olds, -1, news, -7, l);
    p_QEL_GetStrReplacesEx(d, s, NULL, 5, NULL, 5, l);
}
static void wrap_myip(char** d, const char* s, int32_t l) { p_QEL_GetMyIP(d, s, l); }
static void wrap_mac(char** d, const char* s, int32_t l) { p_QEL_GetMACByIP(d, s, l); }
/* Non-null inputs pass 45296.5 and the null input passes NAN, so both a finite and a non-finite
   date reach the buffer export. */
static void wrap_dhan(char** d, const char* s, int32_t l) { p_QEL_d_FmtHanDateEx(d, s ? 45296.5 : NAN, l); }

static void alloc_digit(char** d, const char* s) { p_QEL_GetDigit(d, s); }
static void alloc_strdate(char** d, const char* s) { p_QEL_FmtStrDate(d, s); }
static void alloc_sdate(char** d, const char* s) { p_QEL_s_FmtHanDate(d, s); }
static void alloc_saup(char** d, const char* s) { p_QEL_FmtSaupJaNo(d, s, 1); }
static void alloc_zip(char** d, const char* s) { p_QEL_FmtZipCode(d, s); }
/* alloc_replace replaces the source text with "x" inside itself, so the old text is null, empty or
   very long whenever the source is. */
static void alloc_replace(char** d, const char* s) { p_QEL_GetStrReplace(d, s, s, "x"); }
static void alloc_replaces(char** d, const char* s)
{
    /* olds has three entries, but only the first two are counted. news is shorter than olds, and
       the second call passes null news with a count of -1. */
    const char* olds[] = {"a", "\xB0\xA1", NULL};
    const char* news[] = {"", NULL};
    p_QEL_GetStrReplaces(d, s, olds, 2, news, 1);
    p_QEL_GetStrReplaces(d, s, olds, 2, NULL, -1);
}
static void alloc_hangeul(char** d, const char* s)
{
    /* The three calls overwrite *d in turn with lengths of 5, INT_MAX and INT_MIN; alloc_style
       then checks only the last result. */
    p_QEL_GetPrintableHangeulData(d, s, 5);
    p_QEL_GetPrintableHangeulData(d, s, INT_MAX);
    p_QEL_GetPrintableHangeulData(d, s, INT_MIN);
}
static void alloc_dhan(char** d, const char* s)
{
    /* This list mixes zero, a negative fraction, huge and tiny values, NaN, infinity and large
       values of both signs. The null input passes 0.0 every time. */
    const double values[] = {0.0, -1.5, 45296.75, 1e300, -1e300, NAN, INFINITY, 2958465.9, -693594.0};
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i)
        p_QEL_d_FmtHanDate(d, s ? values[i] : 0.0);
}

/* check_ciphers runs every algorithm with every key, IV and input through length_style in both
   directions, then decrypts non-Base64 text, then checks a round trip in fixed-size arrays. */
static void check_ciphers(void)
{
    /* Slot 5 is replaced below by a 300-character key. The others include a null key, an empty
       key, 4 and 6 characters, and a 17-character key whose untrimmed and trimmed lengths differ. */
    static const char* keys[] = {NULL, "", "abcd", "abcdef", "  key of twelve  ", NULL};
    static const char* ivs[] = {NULL, "", "short", "0123456789abcdef0123"};
    char* longKey = malloc(301);
    memset(longKey, 'k', 300);
    longKey[300] = 0;
    keys[5] = longKey;
    /* enc and dec are indexed alike, so dec[a] undoes enc[a]. */
    int32_t (*enc[3])(const char*, const char*, const char*, char*, int32_t) = {
        p_QEL_Get3DESCipherData, p_QEL_GetRijndaelCipherData, p_QEL_GetTwofishCipherData};
    int32_t (*dec[3])(const char*, const char*, const char*, char*, int32_t) = {
        p_QEL_Get3DESPlainData, p_QEL_GetRijndaelPlainData, p_QEL_GetTwofishPlainData};
    for (int a = 0; a < 3; ++a) {
        for (size_t k = 0; k < 6; ++k) {
            for (size_t v = 0; v < 4; ++v) {
                for (int i = 0; i < N_INPUTS; ++i) {
                    struct cipher_call e = {enc[a], keys[k], ivs[v], inputs[i]};
                    length_style("cipher", call_cipher, &e);
                    struct cipher_call d = {dec[a], keys[k], ivs[v], inputs[i]};
                    length_style("plain", call_cipher, &d);
                }
                struct cipher_call junk = {dec[a], keys[k], ivs[v], big_code};
                length_style("plain junk", call_cipher, &junk);
            }
        }
        /* A round trip through exactly sized buffers. */
        char cipher[64], plain[16];
        /* MaxLen 63 keeps the result and its terminator inside the 64-byte array. */
        const int32_t n = enc[a]("wrong key!!!", "", "secret text", cipher, 63);
        CHECK(n > 0 && n < 64);
        /* MaxLen 11 equals the length of "secret text", which leaves exactly the 12th byte of
           plain for the terminator. */
        CHECK(dec[a]("wrong key!!!", "", cipher, plain, 11) == 11 && strcmp(plain, "secret text") == 0);
        /* A different key must still decrypt to some non-negative length, capped at 15 bytes plus
           the terminator. */
        CHECK(dec[a]("other key!!!", "", cipher, plain, 15) >= 0);
    }
    free(longKey);
}

/* The ID codec exports take no length. The test therefore measures the result with a generous
   buffer first, then repeats the call with exactly n + 1 bytes, so any write past the result lands
   in the guard. */
static void check_id_codec(void)
{
    for (int i = 0; i < N_INPUTS; ++i) {
        const char* src = inputs[i];
        const size_t srcLen = src ? strlen(src) : 0;
        /* For the 5-byte input with a lone lead byte, this gives a capacity of 5 * 2 + 64 = 74. */
        char* big = buf_new(srcLen * 2 + 64);
        const int32_t n = p_GetEncodeID_VBA(src, big);
        CHECK(n >= 0 && (size_t)n <= srcLen * 2 + 64);
        CHECK(buf_free(big, srcLen * 2 + 64));
        /* Exactly as large as the result needs. */
        char* code = buf_new((size_t)n);
        CHECK(p_GetEncodeID_VBA(src, code) == n);
        char* plain = buf_new(srcLen);
        const int32_t m = p_GetDecodeID_VBA(code, plain);
        /* Decoding must restore srcLen bytes, except for sources longer than 65536 bytes, which
           must decode to 0. Among the inputs, only big_text, at 100000 bytes, is that long. */
        CHECK(m == (srcLen > 65536 ? 0 : (int32_t)srcLen));
        CHECK(buf_free(plain, srcLen));
        CHECK(buf_free(code, (size_t)n));
        /* Not codes at all: the empty text. */
        char* junk = buf_new(64);
        /* Raw inputs are not codes, so decoding them must give 0. */
        CHECK(p_GetDecodeID_VBA(src, junk) == 0);
        CHECK(buf_free(junk, 64));
    }
    char* junk = buf_new(0);
    CHECK(p_GetDecodeID_VBA(big_code, junk) == 0);
    CHECK(buf_free(junk, 0));
    /* A null destination gives -1 for both directions. */
    CHECK(p_GetEncodeID_VBA("x", NULL) == -1);
    CHECK(p_GetDecodeID_VBA("x", NULL) == -1);
}

static void check_network(void)
{
    /* ipMax steps through -2, 1, 4 and so on up to 16; hostMax steps through -2, 58 and so on up
       to 298. Both ranges include negatives and zero-capacity buffers. */
    for (int ipMax = -2; ipMax <= 16; ipMax += 3) {
        for (int hostMax = -2; hostMax <= 300; hostMax += 60) {
            const size_t ipCap = ipMax > 0 ? (size_t)ipMax : 0, hostCap = hostMax > 0 ? (size_t)hostMax : 0;
            char* ip = buf_new(ipCap);
            char* host = buf_new(hostCap);
            const int32_t r = p_QEL_GetIP4_Hostname(ip, host, ipMax, hostMax);
            /* The result packs two lengths as ip * 1000 + host. For example, 9 address bytes and
               12 host bytes give 9012, and each part must fit its own capacity. */
            CHECK(r >= 0 && r % 1000 <= (int32_t)hostCap && r / 1000 <= (int32_t)ipCap);
            CHECK(buf_free(ip, ipCap));
            CHECK(buf_free(host, hostCap));
        }
    }
    /* With null buffers, nothing is written and the result must be 0. */
    CHECK(p_QEL_GetIP4_Hostname(NULL, NULL, 100, 100) == 0);
    for (int l = 0; l < N_LENS; ++l) {
        const size_t cap = lens[l] > 0 ? (size_t)lens[l] : 0;
        char* b = buf_new(cap);
        const int32_t r = p_QEL_GetLocalIP4(b, lens[l]);
        CHECK(r >= 0 && (size_t)r <= cap);
        CHECK(buf_free(b, cap));
    }
    CHECK(p_QEL_GetLocalIP4(NULL, 10) == 0);
    /* None of the shared inputs is a dotted address, so each one must give 0. */
    for (int i = 0; i < N_INPUTS; ++i)
        CHECK(p_QEL_CheckIP4Addr(inputs[i]) == 0);
    CHECK(p_QEL_CheckIP4Addr("10.0.0.1") == 1);
    /* GetMyIP and GetMACByIP take an input text and a Len, so they get the same buffer checks as
       the formatting exports. */
    buffer_style("GetMyIP", wrap_myip);
    buffer_style("GetMACByIP", wrap_mac);
}

static void check_log(void)
{
    /* mkdtemp replaces the X characters in place, which is why dir must be a writable array rather
       than a string literal. */
    char dir[] = "/tmp/qelutils_abi_XXXXXX";
    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        exit(2);
    }
    /* The names cover null, empty, a plain name, an escape through "..", a subfolder, "..", "."
       and non-ASCII bytes. All of them are written under the same temporary folder. */
    const char* names[] = {NULL, "", "abi.log", "../abi_escape.log", "a/b.log", "..", ".", "\xB0\xA1.log"};
    for (size_t n = 0; n < sizeof names / sizeof names[0]; ++n)
        for (int i = 0; i < N_INPUTS; ++i)
            p_QELWriteLog(dir, names[n], inputs[i]);
    p_QELWriteLog("/nonexistent/folder", "qelutils_abi.log", NULL); /* the host program's Log folder */
    char path[512];
    snprintf(path, sizeof path, "%s/abi.log", dir);
    FILE* f = fopen(path, "rb");
    CHECK(f != NULL);
    int lines = 0, c;
    while (f && (c = fgetc(f)) != EOF)
        lines += c == '\n';
    if (f)
        fclose(f);
    CHECK(lines == N_INPUTS - 1); /* the 100000-byte message is cut before its CR LF */
    char escape[512];
    snprintf(escape, sizeof escape, "%s/../abi_escape.log", dir);
    /* The ".." name must not create a file outside the folder. */
    CHECK(access(escape, F_OK) != 0);
    char cmd[600];
    snprintf(cmd, sizeof cmd, "rm -rf '%s'", dir);
    if (system(cmd) != 0)
        fprintf(stderr, "could not remove %s\n", dir);
}

/* check_scalars checks that exports returning a single value stay inside their value sets for
   every input, and that CvtStrToDate writes only for a date text. */
static void check_scalars(void)
{
    for (int i = 0; i < N_INPUTS; ++i) {
        const char* s = inputs[i];
        /* The Is* exports return at most 1, while IsAlphaNumeric and CheckValidDate return the
           characters '0' or '1'. */
        CHECK(p_IsValidEmail(s) <= 1 && p_IsCellular(s) <= 1 && p_IsDDD(s) <= 1);
        CHECK(p_QEL_IsAlphaNumeric(s) == '0' || p_QEL_IsAlphaNumeric(s) == '1');
        CHECK(p_QEL_CheckValidDate(s) == '0' || p_QEL_CheckValidDate(s) == '1');
        const char* numeric = p_GetNumeric(s);
        /* GetNumeric returns a pointer instead of filling a buffer. The result must hold only
           digits, and an empty text passes because strspn and strlen are both 0. */
        CHECK(numeric != NULL && strspn(numeric, "0123456789") == strlen(numeric));
        CHECK(p_QEL_GetIndexOfBankCode(s) >= -1);
        /* value starts at 123, so any write through target would show. */
        double value = 123.0, *target = &value;
        p_QEL_CvtStrToDate(&target, s);
        CHECK(value == 123.0); /* none of the inputs is a short date */
        double* none = NULL;
        p_QEL_CvtStrToDate(&none, s);
        /* A null pointer to the date, and a null target, must both be accepted. */
        p_QEL_CvtStrToDate(NULL, s);
    }
    CHECK(p_IsValidEmail("a@bc.de") == 1);
    double value = 0, *target = &value;
    p_QEL_CvtStrToDate(&target, "2024-01-05");
    CHECK(value == 45296.0);
}

static void check_bank(void)
{
    /* The codes include a null code, an empty code, signs alone, padded, unknown and non-ASCII
       codes, and a code with two signs. */
    const char* codes[] = {NULL, "", "02", "+", "-", " 99 ", "00", "\xB0", "((", "-+02"};
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) {
        struct bank_call c = {0, codes[i], 0};
        length_style("bank name", call_bank, &c);
    }
    /* 0x1234 and INT_MIN set high bits; bank_test expects only the low byte of the mode to count. */
    const int modes[] = {'+', '-', 'A', 0, 0x1234, -1, INT_MIN};
    for (size_t i = 0; i < sizeof modes / sizeof modes[0]; ++i) {
        struct bank_call c = {1, NULL, modes[i]};
        length_style("bank list", call_bank, &c);
    }
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s /path/to/QELUtils.so\n", argv[0]);
        return 2;
    }
    init_inputs();
    /* The library is loaded, used and unloaded twice so that state left over after dlclose would
       show in the second round. Every pointer is resolved again each round. */
    for (int round = 0; round < 2; ++round) { /* loaded, used and unloaded twice */
        /* RTLD_NOW resolves every undefined symbol at load time, so a missing dependency fails
           here rather than midway through the checks. */
        void* h = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            fprintf(stderr, "dlopen: %s\n", dlerror());
            return 2;
        }
/* Storing through a void** is the POSIX way to turn dlsym's void* into a function pointer. A
   missing export ends the run with status 2. */
#define RESOLVE(name)                                                  \
    *(void**)(&p_##name) = dlsym(h, #name);                            \
    if (!p_##name) {                                                   \
        fprintf(stderr, "missing export %s\n", #name);                 \
        return 2;                                                      \
    }
        QEL_EXPORT_LIST(RESOLVE)

        buffer_style("FmtPhoneNumber", wrap_phone);
        buffer_style("FmtZipCodeEx", wrap_zip);
        buffer_style("FmtSaupJaNoEx", wrap_saup);
        buffer_style("s_FmtHanDateEx", wrap_sdate);
        buffer_style("FmtStrDateEx", wrap_strdate);
        buffer_style("GetDigitEx", wrap_digit);
        buffer_style("GetPrintableHangeulDataEx", wrap_hangeul);
        buffer_style("GetStrReplaceEx", wrap_replace);
        buffer_style("GetStrReplacesEx", wrap_replaces);
        buffer_style("d_FmtHanDateEx", wrap_dhan);
        alloc_style(alloc_digit);
        alloc_style(alloc_strdate);
        alloc_style(alloc_sdate);
        alloc_style(alloc_saup);
        alloc_style(alloc_zip);
        alloc_style(alloc_replace);
        alloc_style(alloc_replaces);
        alloc_style(alloc_hangeul);
        alloc_style(alloc_dhan);
        check_scalars();
        check_bank();
        check_network();
        check_ciphers();
        check_id_codec();
        check_log();
        /* The p_ pointers are invalid after dlclose until the next round resolves them again. */
        dlclose(h);
    }
    free(big_text);
    free(big_code);
    printf("qelutils abi: %d passed, %d failed\n", passed, failed);
    /* The exit status is 0 only when no check failed in either round. */
    return failed == 0 ? 0 : 1;
}
