// Message boxes and the input box, behind small functions that tests can record.
// Texts are kept exactly as given (CR or CR LF included); only the widget that
// shows a text turns a lone CR into a line break.
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace vln {

enum class MsgIcon { None, Information, Warning, Error, Question };

enum MsgButton : int {
    MsgNone = 0,
    MsgOk = 0x1,
    MsgCancel = 0x2,
    MsgYes = 0x4,
    MsgNo = 0x8,
};

struct MsgRequest {
    QString caption;
    MsgIcon icon = MsgIcon::None;
    int buttons = MsgOk;         // MsgButton flags
    int defaultButton = MsgOk;   // one MsgButton
    QString text;
};

// Shows a modal box and returns the button pressed. The box stands in front of
// its owner: the parent given, or else the window the clerk is looking at (the
// active modal window, the active window, a visible window that stays on top,
// any visible window), so that no window covers it. Esc answers Cancel when the
// box has one, OK on a box with OK alone, and nothing on a Yes/No question.
int messageBox(const MsgRequest& request, QWidget* parent = nullptr);

// Convenience: one OK button.
void showMessage(const QString& caption, MsgIcon icon, const QString& text, QWidget* parent = nullptr);

// The desktop's default caption of a standard box of the kind ("Error",
// "Warning", "Information"; "오류", "경고", "정보" once the Korean translations
// are installed, see Translations.h).
QString standardCaption(MsgIcon icon);

// Input box (owned like a message box): returns true and the edited value on OK.
bool inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr);

// Whether the host runs a Qt Widgets application, which a library's windows
// and boxes need. When it does not, says so on stderr ("<entry> needs a
// running Qt Widgets application; no window is shown.") and gives false.
bool widgetApplicationFor(const char* entry);

// Runs the work of a library's entry point so that no exception leaves the
// entry: one is shown in an error box with the caption and its text (or
// unknownFailure for one that is no std::exception); a failure of that box is
// swallowed as well.
void runEntry(const QString& caption, const QString& unknownFailure, const std::function<void()>& work);

// Test hooks: when set, boxes are handed to the handler instead of being shown.
using MessageHandler = std::function<int(const MsgRequest&)>;
using InputHandler = std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
MessageHandler setMessageHandler(MessageHandler handler);
InputHandler setInputHandler(InputHandler handler);

// The text as a widget shows it: CR LF and lone CR become line feeds.
QString displayText(const QString& text);

} // namespace vln
