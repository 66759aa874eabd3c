// KW70RT.so: the missing-record library's entries.
//   MODAL_KW70RT(connection string, block)  the window modally; returns when it closes
//   SHOW_KW70RT(host application, host main window, connection string, block)
//                                           the window as an MDI child of the host's
//                                           main window; returns at once
// The block (TCallParams, 140 bytes) travels by value. Texts are code page 949.
// No exception leaves an entry; a failure is shown in an error box.
#include "common/GpLib.h"
#include "common/uTypes.h"
#include "missing_records/KW70RTParams.h"
#include "missing_records/uKW70RT.h"
#include "missing_records/udmKW70RT.h"
#include "platform/Cp949.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <cstring>
#include <memory>

#define KW70RT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The last block received (zero-filled, then overwritten by every call).
TCallParams g_block;
// Windows opened for an outside host, and the last of them; closed when the
// library is unloaded.
QList<QPointer<QMdiSubWindow>>* g_hostWindows = nullptr;
QPointer<TfrmKW70RT01> g_lastWindow;

void takeBlock(const TCallParams& params)
{
    std::memset(g_block.Bytes, 0, sizeof g_block.Bytes);
    std::memcpy(g_block.Bytes, params.Bytes, sizeof g_block.Bytes);
}

// Every failure of an entry ends in the standard error box.
void guarded(const std::function<void()>& work)
{
    vln::runEntry(vln::standardCaption(vln::MsgIcon::Error), QStringLiteral("KW70RT: unexpected failure."), work);
}

// The host's MDI area: hostWindow must be one of the application's top-level
// windows (compared before it is used) holding a QMdiArea.
QMdiArea* hostMdiArea(void* hostWindow)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (static_cast<void*>(w) == hostWindow)
            return w->findChild<QMdiArea*>();
    return nullptr;
}

// Opens the window as an MDI child of the host; the data module goes with it.
void ShowMdiChildForm(QMdiArea* area, const QString& connStr, const TCallParams& params)
{
    auto dm = std::make_unique<TdmKW70RT>();
    dm->setConnectionString(connStr);
    auto frm = std::make_unique<TfrmKW70RT01>(*dm);
    frm->adoptDataModule(std::move(dm));
    takeBlock(params);
    const THostTitles titles = HostTitles(g_block);
    frm->lblTitle->setText(titles.Label);
    frm->setWindowTitle(titles.Caption);
    QMdiSubWindow* sub = area->addSubWindow(frm.get());
    TfrmKW70RT01* window = frm.release();  // owned by the sub-window from here on
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (!g_hostWindows)
        g_hostWindows = new QList<QPointer<QMdiSubWindow>>;
    g_hostWindows->removeIf([](const QPointer<QMdiSubWindow>& w) { return w.isNull(); });
    g_hostWindows->append(sub);
    g_lastWindow = window;
    sub->show();
}

} // namespace

KW70RT_EXPORT void MODAL_KW70RT(const char* ConnStr, TCallParams Params)
{
    if (!vln::widgetApplicationFor("KW70RT: MODAL_KW70RT"))
        return;
    guarded([&] {
        vln::installFontSubstitutions();
        auto dm = std::make_unique<TdmKW70RT>();
        dm->setConnectionString(vln::fromCp949(ConnStr));
        auto frm = std::make_unique<TfrmKW70RT01>(*dm);
        takeBlock(Params);
        const TModalPreset preset = ModalPreset(g_block);
        frm->edtYM->setText(preset.YearMonth);
        frm->setMarketIndex(preset.PlaceIndex);
        frm->rgMaejang->setEnabled(preset.PlaceEnabled);
        frm->exec();
        frm.reset();
        dm.reset();
    });
}

KW70RT_EXPORT void SHOW_KW70RT(void* HostApplication, void* HostScreen, const char* ConnStr, TCallParams Params)
{
    if (!vln::widgetApplicationFor("KW70RT: SHOW_KW70RT"))
        return;
    guarded([&] {
        // Qt has one application object per process: the host's must be it.
        if (HostApplication && HostApplication != static_cast<void*>(QCoreApplication::instance())) {
            ShowError(QStringLiteral("KW70RT: the application object handed over is not the running application."));
            return;
        }
        QMdiArea* area = hostMdiArea(HostScreen);
        if (!area) {
            ShowError(QStringLiteral("KW70RT: the host's main window is no MDI frame window; the window cannot be opened."));
            return;
        }
        vln::installFontSubstitutions();
        ShowMdiChildForm(area, vln::fromCp949(ConnStr), Params);
    });
}

// DllExitProc: when the library is unloaded, the windows it opened for a host
// go first (their code goes with the library).
__attribute__((destructor)) static void DllExitProc()
{
    if (!g_hostWindows)
        return;
    if (QCoreApplication::instance()) {
        for (const QPointer<QMdiSubWindow>& w : *g_hostWindows)
            delete w.data();
    }
    delete g_hostWindows;
    g_hostWindows = nullptr;
}
