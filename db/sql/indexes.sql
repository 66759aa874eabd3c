-- Indexes added to the schema after databases were in use. A new database gets
-- them right after tables.sql; an existing one through the schema upgrade
-- (vln::db::upgradeSchema: SQLite when a program opens the file, PostgreSQL by
-- "vln-dbinit --upgrade"), which adds every one whose name it lacks.
-- Only "CREATE INDEX IF NOT EXISTS <name> ON ..." statements belong here.

-- A market's sheets of a day or month: PLACE_CD with a range of sheet numbers
-- (the arrival-number repair, the auction-order list, the recorder and
-- previous-day checks of the numbering, the missing-record search).
CREATE INDEX IF NOT EXISTS IX_SBBSHEET_PLACE_SHEET ON SBBSHEET (PLACE_CD, SHEET_NO);

-- The sales history of a producer name (the producer library refuses to
-- rename a producer whose name stands on sheets of the shipper).
CREATE INDEX IF NOT EXISTS IX_SBBSHETT_PROD_NM ON SBBSHETT (PROD_NM, SHEET_NO);

-- The producer list of the producer library, read page by page: the live
-- producers in code order and in name order (ascending and descending, equal
-- names by code, no name first), and their count.
CREATE INDEX IF NOT EXISTS IX_SAASHITT_LIVE_CD ON SAASHITT (PROD_CD) WHERE DT_DEL IS NULL;
CREATE INDEX IF NOT EXISTS IX_SAASHITT_LIVE_NM ON SAASHITT (COALESCE(PROD_NM, ''), PROD_CD) WHERE DT_DEL IS NULL;
CREATE INDEX IF NOT EXISTS IX_SAASHITT_LIVE_NM_DESC ON SAASHITT (COALESCE(PROD_NM, '') DESC, PROD_CD)
  WHERE DT_DEL IS NULL;
