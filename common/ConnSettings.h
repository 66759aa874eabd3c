// The database connection string of gp.ini: section DBCONNECTION, key
// CONNSTRING, Base64 of the code-page-949 text. Every deliverable with a data
// module reads it this way.
#pragma once
#include <QString>

// The decoded string, or defaultString when the key is missing or empty.
// Throws Base64Error when the stored text is no Base64.
QString ReadConnString(const QString& iniPath, const QString& defaultString);
