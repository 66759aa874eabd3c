// The SQL scripts of db/sql, embedded into the library at build time.
#pragma once

namespace vln::db::sqlfiles {

extern const char* const tables;       // tables, keys, indexes, views (both backends)
extern const char* const indexes;      // indexes added since: new databases and upgrades
extern const char* const standins;     // stand-ins for the stored functions
extern const char* const pg_support;   // PostgreSQL helpers (NVL, SYSDATE, empty-text trigger)
extern const char* const pg_triggers;  // PostgreSQL: attach the empty-text trigger
extern const char* const pg_indexes;   // PostgreSQL: indexes that need pg_trgm (new schemas and upgrades)
extern const char* const demo;         // demo code tables

} // namespace vln::db::sqlfiles
