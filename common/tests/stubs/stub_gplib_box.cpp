// Stand-in for a window library: shows the common error box from its own copy
// of GpLib and the platform layer, as every dialog library does.
#include "common/GpLib.h"

extern "C" __attribute__((visibility("default"))) void SHOW_ERROR_BOX(const char* text)
{
    try {
        ShowError(QString::fromUtf8(text ? text : ""));
    } catch (...) {
    }
}
