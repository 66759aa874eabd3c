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

// Shows a modal box and returns the button pressed (the default button when the
// box is closed otherwise).
int messageBox(const MsgRequest& request, QWidget* parent = nullptr);

// Convenience: one OK button.
void showMessage(const QString& caption, MsgIcon icon, const QString& text, QWidget* parent = nullptr);

// Input box: returns true and the edited value on OK.
bool inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent = nullptr);

// Test hooks: when set, boxes are handed to the handler instead of being shown.
using MessageHandler = std::function<int(const MsgRequest&)>;
using InputHandler = std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
MessageHandler setMessageHandler(MessageHandler handler);
InputHandler setInputHandler(InputHandler handler);

// The text as a widget shows it: CR LF and lone CR become line feeds.
QString displayText(const QString& text);

} // namespace vln
