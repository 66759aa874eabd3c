// The database connection string that every deliverable with its own
// connection keeps in gp.ini beside the host program: section DBCONNECTION,
// key CONNSTRING, Base64 of the code-page-949 text.
#pragma once
#include <QString>

// CONNSTRING of the file decoded; the built-in default string when the key is
// empty. An undecodable value is shown in the standard error box ("Base64:
// Incorrect string format") and returned as it stands, so that the first
// connection then fails with its own message. A file that exists but cannot be
// read gives an empty string and its error in *settingsError: never the
// default in its place, which would create and number a second database.
QString ReadConnectionString(const QString& iniPath, QString* settingsError = nullptr);

// Writes s Base64-encoded under DBCONNECTION/CONNSTRING; false and *error
// ("Unable to write to <file>") when the file cannot be written. A string that
// holds a password leaves the file readable by its owner alone.
bool WriteConnectionString(const QString& iniPath, const QString& s, QString* error = nullptr);

// "DB에 접속할 수 없습니다." CR LF, 50 '-', CR LF and the error: the text of a
// failed connection.
QString DbConnectFailureText(const QString& error);
