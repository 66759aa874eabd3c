-- PostgreSQL only: indexes beside indexes.sql that need the pg_trgm extension
-- (a trusted extension of the server's contrib). A new schema gets them after
-- indexes.sql, an existing one through the schema upgrade ("vln-dbinit
-- --upgrade"); both install pg_trgm in the schema "public" when the database
-- lacks it and name its operator classes by the schema they are in (which may
-- be another; they are left out where the role may not use it).
-- Only "CREATE INDEX IF NOT EXISTS <name> ON ..." statements belong here.

-- The producer lookup of the producer library: a part of a name anywhere in it
-- ("PROD_NM LIKE '%text%'"), found through the name's trigrams instead of
-- reading every producer.
CREATE INDEX IF NOT EXISTS IX_SAASHITT_PROD_NM_TRGM ON SAASHITT USING GIN (PROD_NM gin_trgm_ops);
