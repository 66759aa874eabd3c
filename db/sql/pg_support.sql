-- PostgreSQL only: helpers that SQLite gets as functions registered on the
-- connection (db/SqliteFunctions.cpp), so that the same SQL runs on both.
-- Run before tables.sql.

-- NVL(a, b): b when a is NULL, otherwise a (Oracle's NVL).
CREATE OR REPLACE FUNCTION NVL(anycompatible, anycompatible) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE AS $$ SELECT COALESCE($1, $2) $$;

-- SYSDATE(): the server's local date and time, to the second (Oracle's SYSDATE).
CREATE OR REPLACE FUNCTION SYSDATE() RETURNS timestamp
  LANGUAGE sql VOLATILE AS $$ SELECT CAST(date_trunc('second', clock_timestamp()) AS timestamp) $$;

-- Trigger function: every text column that would receive '' receives NULL,
-- as Oracle stores an empty text. Attached to every table after tables.sql.
CREATE OR REPLACE FUNCTION vln_empty_to_null() RETURNS trigger
  LANGUAGE plpgsql AS $$
DECLARE
  blanks jsonb;
BEGIN
  SELECT jsonb_object_agg(e.key, NULL)
    INTO blanks
    FROM jsonb_each(to_jsonb(NEW)) e
   WHERE e.value = to_jsonb(''::text);
  IF blanks IS NOT NULL THEN
    NEW := jsonb_populate_record(NEW, blanks);
  END IF;
  RETURN NEW;
END
$$;
