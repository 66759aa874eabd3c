// The Korean desktop's texts of the toolkit's own widgets: Qt's Korean translation
// (qtbase_ko.qm of the Qt translations package) for the standard buttons
// ("예", "아니요", "확인", "취소", ...) and the default captions of the
// standard boxes ("오류", "경고", "정보"). The program installs them once at start;
// every library loaded by it then shows the same texts.
#pragma once

namespace vln {

// Installs both translations into the running application. False when Qt's
// Korean translation file cannot be loaded (the captions are installed anyway).
bool installKoreanTranslations();

} // namespace vln
