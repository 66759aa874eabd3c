/* Stand-in for the three dialog libraries in binding tests. Every entry appends
   one line to the file named by VLN_DIALOG_STUB_RECORD: the entry name, the
   number of calls since this copy of the library was loaded, then its arguments,
   separated by tabs (texts as the raw bytes received). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

static int calls; /* starts at 0 on every fresh load */
static char answer[64];

static FILE* record_file(void)
{
    const char* path = getenv("VLN_DIALOG_STUB_RECORD");
    return path ? fopen(path, "ab") : NULL;
}

EXPORT void CHANGE_ORDER(uint16_t placeNo, const char* placeCode, const char* sectorCode,
                         const char* workDate)
{
    FILE* f = record_file();
    ++calls;
    if (!f)
        return;
    fprintf(f, "CHANGE_ORDER\t%d\t%u\t%s\t%s\t%s\n", calls, (unsigned)placeNo, placeCode, sectorCode,
            workDate);
    fclose(f);
}

EXPORT void MK_REPORT(uint16_t placeNo, const char* placeCode)
{
    FILE* f = record_file();
    ++calls;
    if (!f)
        return;
    fprintf(f, "MK_REPORT\t%d\t%u\t%s\n", calls, (unsigned)placeNo, placeCode);
    fclose(f);
}

/* Answers the declaration number right-aligned in 12 characters and the
   shipper name, in a buffer of this library. */
EXPORT const char* vbVLN008(const char* shipCd, const char* shipNm)
{
    FILE* f = record_file();
    ++calls;
    if (f) {
        fprintf(f, "vbVLN008\t%d\t%s\t%s\n", calls, shipCd ? shipCd : "(null)", shipNm ? shipNm : "(null)");
        fclose(f);
    }
    snprintf(answer, sizeof answer, "%12s%s", "123456789012", shipNm ? shipNm : "");
    return answer;
}
