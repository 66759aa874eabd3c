#include "voucher_print/VoucherPrint.h"

#include "voucher_print/LedgerNumbers.h"
#include "voucher_print/VoucherReport.h"
#include "voucher_print/ufPreview.h"
#include "voucher_print/uVLN501.h"
#include "voucher_print/uVLN501Rules.h"
#include "voucher_print/udmVLN501.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>

void ReleaseVoucherPrinting() {}

QPointF PrintOffset(const QString& iniPath)
{
    const vln::IniFile ini(iniPath);
    const QString section = QStringLiteral("VOUCHERPRINT");
    return QPointF(ini.readString(section, QStringLiteral("OFFSETX")).toDouble(),
                   ini.readString(section, QStringLiteral("OFFSETY")).toDouble());
}

qint64 LedgerEditNumber(const QString& edit, quint16 placeNo, const QString& placeCode)
{
    bool ok = false;
    const qint64 s = edit.trimmed().toLongLong(&ok);
    return ok && s > 0 ? LedgerStartNumber(s, placeNo, placeCode) : 0;
}

std::optional<QSet<QString>> NumbersShown(const std::optional<TAssignedRun>& run, const QDate& workDate,
                                          qint64 first, qint64 last)
{
    if (!run || run->workDate != workDate || run->first != first || run->last != last)
        return std::nullopt;
    return run->numbers;
}

std::vector<rpt::TPage> VoucherPages(vln::db::Database& db, const TReportFilter& f, std::vector<TReportRow> rows,
                                     const QString& jobText, QPointF offset)
{
    std::vector<THeaderSum> groups = BuildVoucherGroups(db, f.workDate, rows);

    TVoucherVariables vars;
    vars.S_YYYY = f.workDate.left(4);
    vars.S_MM = f.workDate.mid(4, 2);
    vars.S_DD = f.workDate.mid(6, 2);
    vars.COMMNT = FixedPriceComment(jobText);
    const TVoucherSource source(std::move(rows), std::move(groups), vars);
    return rpt::TReportLayout(VoucherTemplate(f.job != 2), offset).run(source);
}

void PrintVouchers(TfrmWPPrint& w, TdmVLN501& dm)
{
    TReportFilter f;
    f.workDate = w.WorkDate();
    f.placeNo = dm.PlaceNo;
    f.placeCode = dm.PlaceCode;
    f.job = w.cbJob->currentIndex();
    const qint64 first = LedgerEditNumber(w.txtSNumsk->text(), dm.PlaceNo, dm.PlaceCode);
    const qint64 last = LedgerEditNumber(w.txtENumsk->text(), dm.PlaceNo, dm.PlaceCode);
    if (first > 0)
        f.firstLedger = LedgerText(first);
    if (last > 0)
        f.lastLedger = LedgerText(last);
    f.ledgerNumbers = NumbersShown(w.LastAssignment(), w.mskDat1->date(), first, last);
    if (w.cbSector->currentIndex() > 0)
        f.sector = w.cbSector->currentText().left(2);
    f.firstSheet = w.txtSShtNoMSK->text().trimmed();
    f.lastSheet = w.txtEShtNoMSK->text().trimmed();
    if (w.pnlModified_Sheet_nos->isVisible()) {
        for (int i = 0; i < w.clModified_Sheet_nos->count(); ++i) {
            const QListWidgetItem* item = w.clModified_Sheet_nos->item(i);
            if (item->checkState() == Qt::Checked)
                f.sheetList << item->text().left(12);
        }
        if (!f.sheetList.isEmpty()) {
            w.txtSShtNoMSK->clear();
            w.txtEShtNoMSK->clear();
            f.firstSheet.clear();
            f.lastSheet.clear();
        }
    }

    const auto box = [&w](vln::MsgIcon icon, const QString& text) {
        vln::messageBox(vln::MsgRequest{w.windowTitle(), icon, vln::MsgOk, vln::MsgOk, text}, &w);
    };
    // A database that fails is told as a failure, never as nothing to print.
    // A connection the server dropped meanwhile is made again once.
    std::optional<std::vector<TReportRow>> rows;
    try {
        vln::db::Database& db = dm.Db();
        vln::db::readReconnecting(db, [&] { rows = OpenReportQuery(db, f); });
    } catch (const std::exception& e) {
        box(vln::MsgIcon::Error, ProcessFailureText(vln::db::errorText(e)));
        return;
    }
    if (!rows) {
        box(vln::MsgIcon::Warning, QString::fromUtf8("출력할 데이타가 없습니다."));
        return;
    }
    const std::vector<rpt::TPage> pages
        = VoucherPages(dm.Db(), f, std::move(*rows), w.cbJob->currentText(), PrintOffset(vln::gpIniPath()));
    TfrmfPreview preview(pages, PrintTitle(dm.PlaceNo, f.workDate, w.cbJob->currentText()), &w);
    preview.exec();
}
