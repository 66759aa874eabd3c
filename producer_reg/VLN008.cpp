// The entries of VLN008.so. Each call makes a fresh data module and window,
// shows the window modally over the host's active window and deletes both
// before it returns; nothing but the result text outlives a call, and no
// exception leaves an entry.
#include "producer_reg/uVLN008.h"
#include "producer_reg/udmVLN008.h"

#include "platform/Cp949.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <string>

namespace {

// The text vbVLN008 hands back; valid until its next call or the unloading.
std::string ResultText = "0";

// Every failure of an entry ends in the window's error box.
void guarded(const std::function<void()>& work)
{
    vln::runEntry(QString::fromUtf8("생산자정보등록"), QStringLiteral("VLN008: unexpected failure"), work);
}

template <typename Run>
void runWindow(const QString& shipCd, const QString& shipNm, bool maximized, Run&& after)
{
    TdmVLN008 dm;
    TfrmReg form(dm, QApplication::activeWindow());
    form.FShipCd = shipCd;
    form.FShipNm = shipNm;
    if (!maximized) {
        form.adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen())
            form.move(screen->availableGeometry().center() - form.rect().center());
    }
    form.execute(maximized);
    after(form);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void show_modal()
{
    if (!vln::widgetApplicationFor("VLN008: show_modal"))
        return;
    guarded([] { runWindow({}, {}, true, [](TfrmReg&) {}); });
}

extern "C" __attribute__((visibility("default"))) const char* vbVLN008(const char* shipCd, const char* shipNm)
{
    ResultText.assign(1, '0');
    if (!vln::widgetApplicationFor("VLN008: vbVLN008"))
        return ResultText.c_str();
    guarded([&] {
        runWindow(vln::fromCp949(shipCd), vln::fromCp949(shipNm), false, [](TfrmReg& form) {
            const QString text = QStringLiteral("%1").arg(form.FResultDeclNo, 12) + form.FResultProdNm;
            ResultText = vln::toCp949String(text);
        });
    });
    return ResultText.c_str();
}
