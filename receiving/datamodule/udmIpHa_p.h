// Inner state of the data module, shared by its source files. Nothing outside
// the data module includes it (the build refuses): what others need of the
// data module is in its public headers.
#pragma once
#ifndef VLN_DATAMODULE_INNER
#error "udmIpHa_p.h is the data module's inner state; include receiving/datamodule/udmIpHa.h"
#endif
#include "receiving/datamodule/udmIpHa.h"

#include "db/Database.h"

#include <exception>
#include <functional>

// One answered standard-package question.
struct TStdPackMemoRow {
    QString DtApply, GoodS, SpecCd, PacgCd;
    double Weight = 0;
    QString RPacg;
    int IsStd = 0;
};

// A reservation to give back: its placeholder row and mark.
struct TGiveBack {
    QString placeCd, date, sheetNo, token;
    int inWareNo = 0;
};

struct TdmIpHa::Impl {
    vln::db::Database db;
    vln::db::OpenOptions openOptions;  // lock limits of the Options
    QString settingsError;             // gp.ini could not be read
    QString settingsConnStr;           // the connection string gp.ini holds, as last read or saved
    bool schemaChecked = false;        // the schema's age was looked at (once per run)
    std::vector<TStdPackMemoRow> stdPackMemo; // rxmd1
    int commitCheckMs = 15000;
    std::vector<TGiveBack> giveBacks;  // failed give-backs, oldest first
    bool givingBack = false;           // GiveBackPending is running
};

namespace udm {

// "DB에 접속할 수 없습니다." CR LF, 50 '-', CR LF, the error.
QString connectFailureText(const QString& error);
// Opens the program's connection with s: only the built-in default string may
// create its (embedded) database file. Throws vln::db::DbError.
void openConnection(vln::db::Database& db, vln::db::OpenOptions options, const QString& s, const QString& name,
                    const QString& programDir);
// A text on one line (for the log): line breaks become blanks.
QString oneLine(const QString& text);
// The program's own boxes carry the application title "입하내역등록".
void showAppError(const QString& text);

extern const QString kAppTitle;

} // namespace udm
