#include "platform/Fonts.h"

#include <QFont>
#include <QStringList>

namespace vln {

void installFontSubstitutions()
{
    struct Map { const char* windowsName; QStringList substitutes; };
    const Map maps[] = {
        {"굴림", {"NanumGothic", "UnDotum"}},
        {"Gulim", {"NanumGothic", "UnDotum"}},
        {"돋움", {"NanumGothic", "UnDotum"}},
        {"Dotum", {"NanumGothic", "UnDotum"}},
        {"굴림체", {"NanumGothicCoding", "UnDotum"}},
        {"GulimChe", {"NanumGothicCoding", "UnDotum"}},
        {"맑은 고딕", {"NanumBarunGothic", "NanumGothic"}},
        {"Malgun Gothic", {"NanumBarunGothic", "NanumGothic"}},
        {"궁서", {"UnGungseo", "NanumMyeongjo"}},
        {"Gungsuh", {"UnGungseo", "NanumMyeongjo"}},
        {"Arial", {"Liberation Sans"}},
    };
    for (const Map& m : maps) {
        const QString name = QString::fromUtf8(m.windowsName);
        if (QFont::substitutes(name).isEmpty())
            QFont::insertSubstitutions(name, m.substitutes);
    }
}

} // namespace vln
