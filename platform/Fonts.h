// The Windows font names the windows ask for, mapped to Debian's fonts.
#pragma once

namespace vln {

// 굴림, 돋움, 굴림체, 맑은 고딕, 궁서 and Arial get substitutes from fonts-nanum,
// fonts-unfonts-core and fonts-liberation2. Safe to call more than once.
void installFontSubstitutions();

} // namespace vln
