/* Stand-in for the missing-record library in binding tests: records what it
   receives (the connection text, a NUL, then the 140-byte block) in the file
   named by VLN_STUB_RECORD. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct { unsigned char bytes[140]; } TCallParams;

__attribute__((visibility("default"))) void MODAL_KW70RT(const char* conn, TCallParams params)
{
    const char* path = getenv("VLN_STUB_RECORD");
    if (!path)
        return;
    FILE* f = fopen(path, "ab");
    if (!f)
        return;
    fwrite(conn, 1, strlen(conn) + 1, f);
    fwrite(params.bytes, 1, sizeof params.bytes, f);
    fclose(f);
}
