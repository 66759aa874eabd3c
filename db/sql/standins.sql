-- Stand-ins for the stored functions that the desk programs call inside their
-- SELECT statements. Each is one SELECT over the code tables, with its rule
-- written above it.
--
-- The same text serves both backends: on PostgreSQL each block becomes
-- "CREATE OR REPLACE FUNCTION ... LANGUAGE sql STABLE"; on SQLite the body is
-- run by a function registered on the connection, with $1..$n bound to the
-- call's arguments. Keep each body to portable SQL (no casts with ::, no
-- Oracle-only functions), one statement, one result column.
-- Format: CREATE FUNCTION name(type, ...) RETURNS type AS $$ body $$;

-- GET_MAPPING_PACG(package code) -> package code.
-- Rule: the STD_PACG_CD of the package's SAAPACGT row when it has one,
-- otherwise the package code itself (NULL stays NULL).
CREATE FUNCTION GET_MAPPING_PACG(VARCHAR) RETURNS VARCHAR AS $$
  SELECT COALESCE((SELECT p.STD_PACG_CD FROM SAAPACGT p WHERE p.PACG_CD = $1), $1)
$$;

-- F_IS_STD_PACG_CD(date "YYYYMMDD", item, unit, package, weight) -> 1 or 0.
-- Rule: 1 when SAASTDPACG holds a row for the item and unit whose package is
-- GET_MAPPING_PACG(package), whose weight equals the given weight (to within
-- 0.001) and whose period DT_APPL..DT_END (DT_END NULL = open) contains the
-- date; otherwise 0.
CREATE FUNCTION F_IS_STD_PACG_CD(VARCHAR, VARCHAR, VARCHAR, VARCHAR, NUMERIC) RETURNS INTEGER AS $$
  SELECT CASE WHEN EXISTS (
           SELECT 1
             FROM SAASTDPACG s
            WHERE s.GOOD_S = $2
              AND s.SPEC_CD = $3
              AND s.PACG_CD = GET_MAPPING_PACG($4)
              AND ABS(s.WEIGHT - $5) < 0.001
              AND s.DT_APPL <= $1
              AND (s.DT_END IS NULL OR s.DT_END >= $1))
         THEN 1 ELSE 0 END
$$;

-- GET_DEF_CHULA_SANJI(zip code) -> production place code.
-- Rule: the smallest PROD_PLACE of the SAAPLACT_VELAN rows whose ZIPCODE equals
-- the zip code with its '-' removed; NULL when there is none.
CREATE FUNCTION GET_DEF_CHULA_SANJI(VARCHAR) RETURNS VARCHAR AS $$
  SELECT MIN(z.PROD_PLACE) FROM SAAPLACT_VELAN z WHERE z.ZIPCODE = REPLACE($1, '-', '')
$$;

-- GET_MAPPING_PLACE_POINTOF(date "YYYYMMDD", production place) -> production place.
-- Rule: the MAP_PLACE of the place's SAAPLACEMAP row with the latest DT_APPL
-- not after the date; otherwise the place itself (NULL stays NULL).
CREATE FUNCTION GET_MAPPING_PLACE_POINTOF(VARCHAR, VARCHAR) RETURNS VARCHAR AS $$
  SELECT COALESCE((SELECT m.MAP_PLACE
                     FROM SAAPLACEMAP m
                    WHERE m.PROD_PLACE = $2
                      AND m.DT_APPL <= $1
                    ORDER BY m.DT_APPL DESC
                    LIMIT 1), $2)
$$;

-- GET_CHULHAJA_ID(shipper code, producer name, declaration number of the line,
--                 sheet number) -> declaration number to print.
-- Rule: the line's own number when it has 12 characters. Otherwise the 12-character
-- CHULHAJA_ID of the shipper's SAASHITT producer whose name (trailing blanks
-- ignored) is the given name and that was not deleted before the sheet's
-- arrival date (the first 8 characters of the sheet number), the smallest
-- PROD_CD first. Otherwise '0'.
CREATE FUNCTION GET_CHULHAJA_ID(VARCHAR, VARCHAR, VARCHAR, VARCHAR) RETURNS VARCHAR AS $$
  SELECT CASE WHEN LENGTH($3) = 12 THEN $3
              ELSE COALESCE((SELECT h.CHULHAJA_ID
                               FROM SAASHITT h
                              WHERE h.SHIP_CD = $1
                                AND RTRIM(h.PROD_NM) = RTRIM($2)
                                AND LENGTH(h.CHULHAJA_ID) = 12
                                AND (h.DT_DEL IS NULL OR h.DT_DEL >= SUBSTR($4, 1, 8))
                              ORDER BY h.PROD_CD
                              LIMIT 1), '0')
         END
$$;
