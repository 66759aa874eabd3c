/*
 * Defines the code tables and CallKW70RTModal. The function resolves the library path, reports a
 * missing file or a failed load with a message box, and returns silently when the MODAL_KW70RT
 * symbol is absent. Otherwise it calls the entry with the connection string and a copy of the
 * parameter block.
 */
#include "common/uDLLib.h"
#include "common/GpLib.h"

#include "platform/Dialogs.h"
#include "platform/DynLib.h"

#include <QGuiApplication>
#include <string>

const QList<TSCodeData> HoldStatusCodes{
    {QStringLiteral("1"), QString::fromUtf8("보류")},
    {QStringLiteral("2"), QString::fromUtf8("유치")},
    {QStringLiteral("3"), QString::fromUtf8("회송")},
};

const QList<TSCodeData> SaleKindCodes{
    {QStringLiteral("1"), QString::fromUtf8("경매")},
    {QStringLiteral("2"), QString::fromUtf8("수의매")},
};

const QList<TSCodeData> PayMethodCodes{
    {QStringLiteral("1"), QString::fromUtf8("펌뱅킹")},
    {QStringLiteral("2"), QString::fromUtf8("PC뱅킹")},
    {QStringLiteral("3"), QString::fromUtf8("현금")},
    {QStringLiteral("4"), QString::fromUtf8("온라인송금")},
    {QStringLiteral("5"), QString::fromUtf8("경리과보류")},
    {QStringLiteral("6"), QString::fromUtf8("대체")},
};

void CallKW70RTModal(const char* connStr, const TCallParams& params)
{
    using ModalEntry = void (*)(const char*, TCallParams);
    const QString path = HostFolder() + QLatin1String(KW70RT_FILE);
    vln::DynLib lib(path);
    switch (lib.status()) {
    case vln::DynLib::Status::FileMissing:
        vln::showMessage(vln::standardCaption(vln::MsgIcon::Error), vln::MsgIcon::Error,
                         QStringLiteral("File Not Found.\r\rFile Name: ") + path);
        return;
    case vln::DynLib::Status::LoadFailed:
        vln::showMessage(QGuiApplication::applicationDisplayName(), vln::MsgIcon::None,
                         QStringLiteral("load library error!"));
        return;
    case vln::DynLib::Status::Loaded:
        break;
    }
    // A library without this symbol is not reported; the call just ends.
    auto entry = lib.entry<ModalEntry>("MODAL_KW70RT");
    if (!entry)
        return;
    // A null connection string is passed on as an empty one.
    const std::string conn = connStr ? connStr : "";
    // The entry takes the block by value, so the 140 bytes are passed as a copy and the caller's
    // params stay untouched.
    TCallParams copy = params;
    entry(conn.c_str(), copy);
}
