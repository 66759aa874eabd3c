#include "platform/Dialogs.h"

#include <QFile>
#include <QInputDialog>
#include <QMessageBox>

namespace vln {
namespace {

MessageHandler& messageHandler()
{
    static MessageHandler h;
    return h;
}

InputHandler& inputHandler()
{
    static InputHandler h;
    return h;
}

// A library loaded by a test program keeps its own copy of this module; the
// environment variable VLN_DIALOG_LOG lets such a test record the library's boxes
// (one line per box, UTF-8, CR and LF escaped) instead of showing them.
bool logToFile(const MsgRequest& r)
{
    const QByteArray path = qgetenv("VLN_DIALOG_LOG");
    if (path.isEmpty())
        return false;
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::Append)) {
        QString text = r.text;
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
        const QString line = QStringLiteral("%1|%2|%3|%4|%5\n")
                                 .arg(r.caption)
                                 .arg(static_cast<int>(r.icon))
                                 .arg(r.buttons)
                                 .arg(r.defaultButton)
                                 .arg(text);
        f.write(line.toUtf8());
    }
    return true;
}

QMessageBox::StandardButton toQt(int b)
{
    switch (b) {
    case MsgOk: return QMessageBox::Ok;
    case MsgCancel: return QMessageBox::Cancel;
    case MsgYes: return QMessageBox::Yes;
    case MsgNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

} // namespace

QString displayText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

MessageHandler setMessageHandler(MessageHandler handler)
{
    MessageHandler old = std::move(messageHandler());
    messageHandler() = std::move(handler);
    return old;
}

InputHandler setInputHandler(InputHandler handler)
{
    InputHandler old = std::move(inputHandler());
    inputHandler() = std::move(handler);
    return old;
}

int messageBox(const MsgRequest& r, QWidget* parent)
{
    if (messageHandler())
        return messageHandler()(r);
    if (logToFile(r))
        return r.defaultButton;

    QMessageBox box(parent);
    box.setWindowTitle(r.caption);
    box.setText(displayText(r.text));
    switch (r.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons buttons;
    for (int b : {MsgOk, MsgCancel, MsgYes, MsgNo})
        if (r.buttons & b)
            buttons |= toQt(b);
    box.setStandardButtons(buttons);
    if (r.defaultButton != MsgNone)
        box.setDefaultButton(toQt(r.defaultButton));
    box.setEscapeButton(toQt(r.defaultButton));
    const int res = box.exec();
    for (int b : {MsgOk, MsgCancel, MsgYes, MsgNo})
        if (res == toQt(b))
            return b;
    return r.defaultButton;
}

void showMessage(const QString& caption, MsgIcon icon, const QString& text, QWidget* parent)
{
    messageBox(MsgRequest{caption, icon, MsgOk, MsgOk, text}, parent);
}

bool inputQuery(const QString& caption, const QString& prompt, QString& value, QWidget* parent)
{
    if (inputHandler())
        return inputHandler()(caption, prompt, value);
    bool ok = false;
    const QString v = QInputDialog::getText(parent, caption, displayText(prompt), QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

} // namespace vln
