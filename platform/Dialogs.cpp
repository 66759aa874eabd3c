#include "platform/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPointer>

#include <cstdio>
#include <exception>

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

// The window a box without a parent belongs to: the one the clerk is looking at.
// A box without an owner would open behind a window that stays on top.
QWidget* boxOwner(QWidget* parent)
{
    if (parent)
        return parent;
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    QWidget* anyVisible = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        if (w->windowFlags() & Qt::WindowStaysOnTopHint)
            return w;
        if (!anyVisible)
            anyVisible = w;
    }
    return anyVisible;
}

// A box stands in front of every window: on the top layer while a window that
// stays on top is shown, whatever the window manager does with transient windows.
void standInFront(QWidget* box)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != box && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
            box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            return;
        }
}

// A Yes/No question without Cancel has no Esc answer: Esc and the window's close
// box do nothing; only a button ends it.
// Like the desktop's boxes, a box's title bar holds its caption and a close
// button only: no minimise, no maximise.
constexpr Qt::WindowFlags kBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

class Box : public QMessageBox {
public:
    Box(QWidget* owner, bool noEscape) : QMessageBox(owner), m_noEscape(noEscape) { setWindowFlags(kBoxFlags); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (m_noEscape && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (m_noEscape && !clickedButton()) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    bool m_noEscape;
};

// The desktop's message box is at least as wide as its caption: a short text
// under a long caption ("저장하였습니다." under "입하내역등록") must not leave
// the window manager to elide the caption. Room is left for the title bar's
// icon and buttons.
void fitCaption(QMessageBox* box)
{
    constexpr int titleBarControls = 120;
    const int width = box->fontMetrics().horizontalAdvance(box->windowTitle()) + titleBarControls;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

QString standardCaption(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Error: return QCoreApplication::translate("vln::Dialogs", "Error");
    case MsgIcon::Warning: return QCoreApplication::translate("vln::Dialogs", "Warning");
    case MsgIcon::Information: return QCoreApplication::translate("vln::Dialogs", "Information");
    default: return QString();
    }
}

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

    const bool noEscape = (r.buttons & MsgYes) && (r.buttons & MsgNo) && !(r.buttons & MsgCancel);
    QWidget* owner = boxOwner(parent);
    // On the heap: an owner that goes away while the box is open takes it along.
    QPointer<Box> box = new Box(owner, noEscape);
    box->setWindowTitle(r.caption);
    box->setText(displayText(r.text));
    switch (r.icon) {
    case MsgIcon::Information: box->setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box->setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box->setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box->setIcon(QMessageBox::Question); break;
    case MsgIcon::None: box->setIcon(QMessageBox::NoIcon); break;
    }
    QMessageBox::StandardButtons buttons;
    for (int b : {MsgOk, MsgCancel, MsgYes, MsgNo})
        if (r.buttons & b)
            buttons |= toQt(b);
    box->setStandardButtons(buttons);
    if (r.defaultButton != MsgNone)
        box->setDefaultButton(toQt(r.defaultButton));
    if (r.buttons & MsgCancel)
        box->setEscapeButton(QMessageBox::Cancel);
    else if (r.buttons == MsgOk)
        box->setEscapeButton(QMessageBox::Ok);
    fitCaption(box);
    standInFront(box);
    const int res = box->exec();
    delete box.data();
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
    QWidget* owner = boxOwner(parent);
    QPointer<QInputDialog> dialog = new QInputDialog(owner, kBoxFlags);
    dialog->setWindowTitle(caption);
    dialog->setLabelText(displayText(prompt));
    dialog->setTextValue(value);
    standInFront(dialog);
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok)
        value = dialog->textValue();
    delete dialog.data();
    return ok;
}

bool widgetApplicationFor(const char* entry)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    std::fprintf(stderr, "%s needs a running Qt Widgets application; no window is shown.\n", entry);
    return false;
}

void runEntry(const QString& caption, const QString& unknownFailure, const std::function<void()>& work)
{
    auto report = [&caption](const QString& text) {
        try {
            showMessage(caption, MsgIcon::Error, text);
        } catch (...) {
        }
    };
    try {
        work();
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(unknownFailure);
    }
}

} // namespace vln
