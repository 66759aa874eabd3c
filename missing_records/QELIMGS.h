/* QELIMGS: OUR OWN STAND-IN for the outside image library that the
   missing-record library takes its button pictures from. It is not the outside
   library: it draws three small pictures itself (see QELIMGS.c).

   GET_ASTREAM(image number) answers a read-only stream holding a Windows
   bitmap (a complete .bmp file), or NULL when it has no such image. The stream
   stays this library's; callers only read it, and only while the library is
   loaded. */
#ifndef QELIMGS_H
#define QELIMGS_H
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QELIMGS_Stream {
    const unsigned char* data; /* the bitmap file's bytes */
    uint32_t size;             /* their number */
} QELIMGS_Stream;

const QELIMGS_Stream* GET_ASTREAM(int32_t imageNo);

#ifdef __cplusplus
}
#endif
#endif
