/* QELIMGS.so: OUR OWN STAND-IN for the outside image library QELIMGS.
   The real library is not part of this system; this one only answers the three
   picture numbers that the missing-record library asks for, with pictures drawn
   here as 24 x 24 Windows bitmaps (24 bits per pixel, bottom-up rows):
     1202  search  (a magnifying glass)
     1203  apply   (a green check mark)
     1209  close   (a red cross)
   Every other number has no picture. */
#include "QELIMGS.h"

#include <math.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

enum { SIDE = 24, ROW = SIDE * 3, PIXELS = ROW * SIDE, HEADER = 54, FILE_SIZE = HEADER + PIXELS };

typedef struct { float x0, y0, x1, y1, width; } Stroke;

typedef struct {
    int32_t number;
    unsigned char rgb[3];
    const Stroke* strokes;
    int strokeCount;
    float ringRadius, ringWidth; /* a ring around (9.5, 9.5) when ringWidth > 0 */
    unsigned char file[FILE_SIZE];
    int drawn;
    QELIMGS_Stream stream;
} Picture;

static const Stroke kHandle[] = {{14.5f, 14.5f, 21.0f, 21.0f, 3.0f}};
static const Stroke kCheck[] = {{3.5f, 12.5f, 9.0f, 18.0f, 3.0f}, {9.0f, 18.0f, 20.5f, 5.5f, 3.0f}};
static const Stroke kCross[] = {{5.0f, 5.0f, 19.0f, 19.0f, 3.0f}, {19.0f, 5.0f, 5.0f, 19.0f, 3.0f}};

static Picture pictures[] = {
    {1202, {0x20, 0x40, 0x90}, kHandle, 1, 6.0f, 2.4f, {0}, 0, {0, 0}},
    {1203, {0x10, 0x90, 0x20}, kCheck, 2, 0.0f, 0.0f, {0}, 0, {0, 0}},
    {1209, {0xC0, 0x10, 0x10}, kCross, 2, 0.0f, 0.0f, {0}, 0, {0, 0}},
};

static void put16(unsigned char* p, unsigned v) { p[0] = (unsigned char)v; p[1] = (unsigned char)(v >> 8); }
static void put32(unsigned char* p, unsigned long v)
{
    put16(p, (unsigned)(v & 0xFFFFu));
    put16(p + 2, (unsigned)(v >> 16));
}

static float segmentDistance(const Stroke* s, float px, float py)
{
    const float dx = s->x1 - s->x0, dy = s->y1 - s->y0;
    float t = ((px - s->x0) * dx + (py - s->y0) * dy) / (dx * dx + dy * dy);
    if (t < 0.0f)
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    const float ex = px - (s->x0 + t * dx), ey = py - (s->y0 + t * dy);
    return sqrtf(ex * ex + ey * ey);
}

static int inked(const Picture* pic, float px, float py)
{
    if (pic->ringWidth > 0.0f) {
        const float r = sqrtf((px - 9.5f) * (px - 9.5f) + (py - 9.5f) * (py - 9.5f));
        if (fabsf(r - pic->ringRadius) <= pic->ringWidth / 2.0f)
            return 1;
    }
    for (int i = 0; i < pic->strokeCount; ++i)
        if (segmentDistance(&pic->strokes[i], px, py) <= pic->strokes[i].width / 2.0f)
            return 1;
    return 0;
}

static void draw(Picture* pic)
{
    unsigned char* f = pic->file;
    memset(f, 0, sizeof pic->file);
    f[0] = 'B';
    f[1] = 'M';
    put32(f + 2, FILE_SIZE);
    put32(f + 10, HEADER);
    put32(f + 14, 40); /* BITMAPINFOHEADER */
    put32(f + 18, SIDE);
    put32(f + 22, SIDE); /* positive: bottom-up */
    put16(f + 26, 1);
    put16(f + 28, 24);
    put32(f + 34, PIXELS);
    put32(f + 38, 2835); /* 72 dpi */
    put32(f + 42, 2835);
    for (int y = 0; y < SIDE; ++y) {
        unsigned char* row = f + HEADER + (SIDE - 1 - y) * ROW;
        for (int x = 0; x < SIDE; ++x) {
            unsigned char* px = row + x * 3; /* blue, green, red */
            if (inked(pic, (float)x + 0.5f, (float)y + 0.5f)) {
                px[0] = pic->rgb[2];
                px[1] = pic->rgb[1];
                px[2] = pic->rgb[0];
            } else {
                px[0] = px[1] = px[2] = 0xF0;
            }
        }
    }
    pic->stream.data = pic->file;
    pic->stream.size = FILE_SIZE;
    pic->drawn = 1;
}

EXPORT const QELIMGS_Stream* GET_ASTREAM(int32_t imageNo)
{
    for (size_t i = 0; i < sizeof pictures / sizeof pictures[0]; ++i) {
        if (pictures[i].number != imageNo)
            continue;
        if (!pictures[i].drawn)
            draw(&pictures[i]);
        return &pictures[i].stream;
    }
    return NULL;
}
