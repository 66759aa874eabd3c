// The database connection string that every deliverable with its own
// connection keeps in gp.ini beside the host program: section DBCONNECTION,
// key CONNSTRING, Base64 of the code-page-949 text.
#pragma once
#include "db/Database.h"

#include <QString>

class QWidget;

// CONNSTRING of the file decoded; the built-in default string when the key is
// empty. An undecodable value is shown in the standard error box ("Base64:
// Incorrect string format") and returned as it stands, so that the first
// connection then fails with its own message. A file that exists but cannot be
// read is never taken for an empty one: the result is empty and *error says
// why ("Unable to read <file>: ..."); without error the standard error box
// shows it.
QString ReadConnectionString(const QString& iniPath);
QString ReadConnectionString(const QString& iniPath, QString* error);

// Writes s Base64-encoded under DBCONNECTION/CONNSTRING, changing no other byte
// of the file; false and *error ("Unable to write to <file>") when the file
// cannot be read or written. A string with a password leaves the file readable
// by its owner alone.
bool WriteConnectionString(const QString& iniPath, const QString& s, QString* error = nullptr);

// "DB에 접속할 수 없습니다." CR LF, a line of dashes '-' (50 unless given), CR LF
// and the error: the text of a failed connection.
QString DbConnectFailureText(const QString& error, int dashes = 50);

// The string names the built-in database: the SQLite file of the built-in
// string beside the program (programDir), by that string or by any other path
// to the same file (as the connection editor may have saved it).
bool IsBuiltInDatabase(const QString& connStr, const QString& programDir);

// The gp.ini setting a connection string was read from, for the text of a
// failed connection: the file and key, then what the key holds (the string,
// its password hidden) or that it is empty and so names the built-in database.
QString ConnectionSettingText(const QString& iniPath, const QString& connStr);

// A PostgreSQL schema older than this build (it lacks indexes the build adds:
// missingSchemaIndexes, Schema.h) works, but slowly, until
// "vln-dbinit <connection string> --upgrade" has run once; the desks never
// build the indexes themselves (that would hold up the other desks' writes).
// The text that tells the clerk so, with the indexes, and the command beside
// the program (programDir) with the string, its password left out (vln-dbinit
// reads it from PGPASSWORD or ~/.pgpass); empty when nothing is due (SQLite
// files are upgraded when they are opened). Throws vln::db::DbError.
QString SchemaUpgradeNotice(vln::db::Database& db, const QString& connStr, const QString& programDir);

// Who opens a connection to the system's database.
enum class TDbOpener {
    Program,  // velanIPHA
    Library,  // VLN501, VLN550, VLN008, KW70RT
};

// Opens a deliverable's connection by the one rule of the system: the database
// is the program's. Only the program creates one, and only its built-in
// database (IsBuiltInDatabase: the embedded file with its schema, demo code
// tables and the markets' recent past, on first start). A library opens the program's database as it is: a missing
// SQLite file, or one without the system's tables, is an error naming the file,
// never a new database. An empty string whose settings could not be read
// (settingsError) fails with that error. Throws vln::db::DbError.
void OpenSystemDatabase(vln::db::Database& db, const QString& connStr, const QString& settingsError,
                        const QString& connName, const QString& programDir, TDbOpener opener,
                        vln::db::OpenOptions options = {});

// A library's connection (VLN501, VLN550, VLN008, KW70RT): opens db unless it
// is open, as OpenSystemDatabase opens a library's. False when it cannot, with
// the error's text in *error.
bool OpenLibraryDatabase(vln::db::Database& db, const QString& connStr, const QString& settingsError,
                         const QString& connName, const QString& programDir, QString* error);

// The same with the failure shown in the box of VLN501, VLN550 and VLN008:
// caption "FAX전송", the information icon, DbConnectFailureText with `dashes`
// dashes (the producer library's 30), owned by parent.
bool ConnectLibraryDatabase(vln::db::Database& db, const QString& connStr, const QString& settingsError,
                            const QString& connName, const QString& programDir, QWidget* parent = nullptr,
                            int dashes = 50);
