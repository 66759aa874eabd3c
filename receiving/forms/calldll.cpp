#include "receiving/forms/calldll.h"

#include "common/GpLib.h"
#include "platform/Cp949.h"
#include "platform/DynLib.h"

namespace {

// Loads the library, reports a missing or unloadable file and hands the entry
// (or nullptr when the library lacks it) to the caller; the library is released
// when this returns, whatever the call did.
template <typename Entry, typename Call>
void WithDialogLibrary(const char* fileName, const char* entryName, Call&& call)
{
    const QString path = DialogLibraryPath(fileName);
    vln::DynLib lib(path);
    switch (lib.status()) {
    case vln::DynLib::Status::FileMissing:
        ShowError(QString::fromUtf8("해당 파일이 존재하지 않습니다\r\r파일명 : ") + path);
        return;
    case vln::DynLib::Status::LoadFailed:
        ShowError(QString::fromUtf8("DLL 파일 호출 오류입니다\r\r파일명 : ") + path);
        return;
    case vln::DynLib::Status::Loaded:
        break;
    }
    if (auto entry = lib.entry<Entry>(entryName))
        call(entry);
}

} // namespace

QString DialogLibraryPath(const char* fileName)
{
    // The folder keeps its own trailing separator, so the path carries two in a
    // row before the file name; the loader accepts that and the messages show
    // the path exactly as it was used.
    return HostFolder() + QLatin1Char('/') + QLatin1String(fileName);
}

void CallChangeOrder(std::uint16_t placeNo, const QString& placeCode, const QString& sector,
                     const QString& workDate)
{
    const QByteArray place = vln::toCp949(placeCode);
    const QByteArray sect = vln::toCp949(sector);
    const QByteArray date = vln::toCp949(workDate);
    WithDialogLibrary<TChangeOrderEntry>(VLN550_FILE, "CHANGE_ORDER", [&](TChangeOrderEntry entry) {
        entry(placeNo, place.constData(), sect.constData(), date.constData());
    });
}

void CallMkReport(std::uint16_t placeNo, const QString& placeCode)
{
    const QByteArray place = vln::toCp949(placeCode);
    WithDialogLibrary<TMkReportEntry>(VLN501_FILE, "MK_REPORT", [&](TMkReportEntry entry) {
        entry(placeNo, place.constData());
    });
}

void CallVLN008(const QString& shipCd, const QString& shipNm, QString& result)
{
    result.clear();
    const QByteArray code = vln::toCp949(shipCd);
    const QByteArray name = vln::toCp949(shipNm);
    WithDialogLibrary<TVLN008Entry>(VLN008_FILE, "vbVLN008", [&](TVLN008Entry entry) {
        // The library's text does not survive its release: copy it now.
        if (const char* answer = entry(code.constData(), name.constData()))
            result = vln::fromCp949(QByteArray(answer));
    });
}
