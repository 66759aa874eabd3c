// SQLite: a database file that goes out of reach under its open connections,
// as one on a network share does when the share drops. While the file is
// away, every lock, read and write that a connection opened through this
// object makes fails with an I/O error, and no connection can be opened;
// once back, they work on as before. Connections opened before the object
// was made are not touched.
#pragma once

class SqliteAway {
public:
    // Connections opened from now on (SQLite's default file system while
    // this object lives) can be put out of reach.
    SqliteAway();
    // The default file system as it was; close the connections opened
    // through it first.
    ~SqliteAway();
    SqliteAway(const SqliteAway&) = delete;
    SqliteAway& operator=(const SqliteAway&) = delete;

    void setAway(bool away);
};
