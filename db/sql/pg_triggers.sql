-- PostgreSQL only: attach the empty-text trigger to every table of the
-- current schema. Run after tables.sql.
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT c.table_name
             FROM information_schema.tables c
            WHERE c.table_schema = current_schema()
              AND c.table_type = 'BASE TABLE'
  LOOP
    EXECUTE format('CREATE TRIGGER %I BEFORE INSERT OR UPDATE ON %I '
                   'FOR EACH ROW EXECUTE FUNCTION vln_empty_to_null()',
                   t.table_name || '_empty_null', t.table_name);
  END LOOP;
END
$$;
