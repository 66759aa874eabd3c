-- Tables, keys, indexes and views of the arrival-desk schema.
--
-- One text for both backends. Conventions:
--  * Text columns are VARCHAR(n); on PostgreSQL the loader adds COLLATE "C" to
--    every VARCHAR(n), so texts sort and compare by code point as on SQLite.
--  * DATE columns hold a calendar date: DATE on PostgreSQL, the text
--    'YYYY-MM-DD' on SQLite. TIMESTAMP columns hold a date and time: TIMESTAMP
--    on PostgreSQL, the text 'YYYY-MM-DD HH:MM:SS' on SQLite. Programs bind and
--    read them through vln::db (bindDate, bindDateTime, dateText), never as
--    free text in a session format.
--  * Columns that hold a date as the text "YYYYMMDD" (deletion marks, ledger
--    work dates, denied-goods periods) are VARCHAR(8).
--  * Money is NUMERIC(18,4); values that the desk enters as floating-point
--    numbers (weights, quantities, rates) are DOUBLE PRECISION.
--  * Key columns are NOT NULL. An empty text is stored as NULL on both backends
--    (triggers added by the loader), so '' never reaches a row.

-- One-row table for SELECT ... FROM DUAL.
CREATE TABLE DUAL (
  DUMMY VARCHAR(1)
);
INSERT INTO DUAL (DUMMY) VALUES ('X');

------------------------------------------------------------------------------
-- Code tables (maintained outside the desk programs)
------------------------------------------------------------------------------

-- Code classes: EX_CD is the class, BOL_CD the code within it ('00' is the
-- class header row). Classes used: '01' banks (EX_NM2 the bank name), '07' item
-- classes (GOOD_L of SAAGOOST), '25' line-number step (row '01', EX_NM1).
CREATE TABLE SAAEXCDT (
  EX_CD   VARCHAR(2)  NOT NULL,
  BOL_CD  VARCHAR(2)  NOT NULL,
  EX_NM1  VARCHAR(40),
  EX_NM2  VARCHAR(40),
  DT_DEL  VARCHAR(8),
  CONSTRAINT PK_SAAEXCDT PRIMARY KEY (EX_CD, BOL_CD)
);

-- Items. DT_DEL: deletion date "YYYYMMDD" or NULL; GOOD_S_UN '1' marks an
-- automatic-unloading item; GOOD_RATE above 0 overrides the sheet's fee rate.
CREATE TABLE SAAGOOST (
  GOOD_S      VARCHAR(6)  NOT NULL,
  GOOD_S_NM1  VARCHAR(20),
  GOOD_S_NM2  VARCHAR(40),
  GOOD_S_UN   VARCHAR(1),
  GOOD_L      VARCHAR(2),
  GOOD_RATE   DOUBLE PRECISION DEFAULT 0,
  DT_REG      DATE,
  DT_DEL      VARCHAR(8),
  CONSTRAINT PK_SAAGOOST PRIMARY KEY (GOOD_S)
);
CREATE INDEX IX_SAAGOOST_GOOD_L ON SAAGOOST (GOOD_L);

-- Units.
CREATE TABLE SAASPECT (
  SPEC_CD  VARCHAR(2)  NOT NULL,
  SPEC_NM  VARCHAR(20),
  DT_DEL   VARCHAR(8),
  CONSTRAINT PK_SAASPECT PRIMARY KEY (SPEC_CD)
);

-- Packages. STD_PACG_CD: the standard package this package counts as
-- (see GET_MAPPING_PACG); NULL when it is its own standard.
CREATE TABLE SAAPACGT (
  PACG_CD      VARCHAR(2)  NOT NULL,
  PACG_NM      VARCHAR(20),
  STD_PACG_CD  VARCHAR(2),
  DT_DEL       VARCHAR(8),
  CONSTRAINT PK_SAAPACGT PRIMARY KEY (PACG_CD)
);

-- Sizes. SIZE_EX: a second code the clerk may type for the size (e.g. "L").
CREATE TABLE SAASIZET (
  SIZE_CD  VARCHAR(2)  NOT NULL,
  SIZE_NM  VARCHAR(20),
  SIZE_EX  VARCHAR(10),
  DT_DEL   VARCHAR(8),
  CONSTRAINT PK_SAASIZET PRIMARY KEY (SIZE_CD)
);

-- Grades.
CREATE TABLE SAAQUALT (
  QUAL_CD  VARCHAR(2)  NOT NULL,
  QUAL_NM  VARCHAR(20),
  DT_DEL   VARCHAR(8),
  CONSTRAINT PK_SAAQUALT PRIMARY KEY (QUAL_CD)
);

-- Production places.
CREATE TABLE SAAPLACT (
  PROD_PLACE     VARCHAR(6)  NOT NULL,
  PROD_PLACE_NM  VARCHAR(40),
  ZONE           VARCHAR(2),
  ADMN_PLACE     VARCHAR(20),
  CONSTRAINT PK_SAAPLACT PRIMARY KEY (PROD_PLACE)
);

-- Zip codes (ZIPCODE six digits). PROD_PLACE: the default production place of
-- an address with this zip code (see GET_DEF_CHULA_SANJI).
CREATE TABLE SAAPLACT_VELAN (
  ZIPCODE     VARCHAR(6)  NOT NULL,
  SIDO        VARCHAR(40),
  DONG        VARCHAR(60) NOT NULL,
  PROD_PLACE  VARCHAR(6),
  CONSTRAINT PK_SAAPLACT_VELAN PRIMARY KEY (ZIPCODE, DONG)
);
CREATE INDEX IX_SAAPLACT_VELAN_DONG ON SAAPLACT_VELAN (DONG);

-- Renumbered production places: from DT_APPL ("YYYYMMDD") on, PROD_PLACE is
-- written as MAP_PLACE (see GET_MAPPING_PLACE_POINTOF).
CREATE TABLE SAAPLACEMAP (
  PROD_PLACE  VARCHAR(6)  NOT NULL,
  DT_APPL     VARCHAR(8)  NOT NULL,
  MAP_PLACE   VARCHAR(6)  NOT NULL,
  CONSTRAINT PK_SAAPLACEMAP PRIMARY KEY (PROD_PLACE, DT_APPL)
);

-- Standard packages of an item: unit, package and weight of one package, valid
-- from DT_APPL to DT_END ("YYYYMMDD", DT_END NULL = open) (see F_IS_STD_PACG_CD).
CREATE TABLE SAASTDPACG (
  GOOD_S   VARCHAR(6)  NOT NULL,
  SPEC_CD  VARCHAR(2)  NOT NULL,
  PACG_CD  VARCHAR(2)  NOT NULL,
  WEIGHT   DOUBLE PRECISION NOT NULL,
  DT_APPL  VARCHAR(8)  NOT NULL,
  DT_END   VARCHAR(8),
  CONSTRAINT PK_SAASTDPACG PRIMARY KEY (GOOD_S, SPEC_CD, PACG_CD, WEIGHT, DT_APPL)
);

-- Fee rates. PRM_GU '2' rows give the default fee rate valid from DT_APPL.
CREATE TABLE SAARATET (
  PRM_GU     VARCHAR(1)  NOT NULL,
  DT_APPL    DATE        NOT NULL,
  BASE_RATE  DOUBLE PRECISION DEFAULT 0,
  GOOD_RATE  DOUBLE PRECISION DEFAULT 0,
  CONSTRAINT PK_SAARATET PRIMARY KEY (PRM_GU, DT_APPL)
);

-- Automatic unloading fee per package of an item.
CREATE TABLE SAAUNLDT (
  GOOD_S      VARCHAR(6)  NOT NULL,
  PACG_CD     VARCHAR(2)  NOT NULL,
  UNLOAD_AMT  NUMERIC(18,4) DEFAULT 0,
  CONSTRAINT PK_SAAUNLDT PRIMARY KEY (GOOD_S, PACG_CD)
);

-- Shippers. The first digit of SHIP_CD is the shipper class (1 individual,
-- 2 collector, 3 producers' association, 4 shipping organisation, 5 importer).
CREATE TABLE SAASHIPT (
  SHIP_CD     VARCHAR(6)  NOT NULL,
  SHIP_NM     VARCHAR(50),
  DS_SHIP     VARCHAR(1),
  TELL_NO1    VARCHAR(20),
  TELL_NO2    VARCHAR(20),
  ZIP_CODE2   VARCHAR(6),
  ADDR1       VARCHAR(100),
  ADDR11      VARCHAR(100),
  ACCOUNT_NO  VARCHAR(30),
  BASE_RATE   DOUBLE PRECISION DEFAULT 0,
  RB_RATE     DOUBLE PRECISION DEFAULT 0,
  DT_DEL      VARCHAR(8),
  CONSTRAINT PK_SAASHIPT PRIMARY KEY (SHIP_CD)
);
CREATE INDEX IX_SAASHIPT_SHIP_NM ON SAASHIPT (SHIP_NM);

-- Auction staff (auctioneers and recorders).
CREATE TABLE SAAKEMET (
  KEMECODE  VARCHAR(10) NOT NULL,
  KEMENAME  VARCHAR(20),
  CONSTRAINT PK_SAAKEMET PRIMARY KEY (KEMECODE)
);

-- Business days: DS_DAY 'N' marks a day that counts.
CREATE TABLE SAADATET (
  DT_WORK  DATE        NOT NULL,
  DS_DAY   VARCHAR(1),
  CONSTRAINT PK_SAADATET PRIMARY KEY (DT_WORK)
);

-- Day closing per market: DS_PLACE_C 'Y' (any case) = closed.
CREATE TABLE SAACLOST (
  DT_WORK     DATE        NOT NULL,
  PLACE_CD    VARCHAR(2)  NOT NULL,
  DS_PLACE_C  VARCHAR(1),
  CONSTRAINT PK_SAACLOST PRIMARY KEY (DT_WORK, PLACE_CD)
);

------------------------------------------------------------------------------
-- Producers and denied goods (producer registration library)
------------------------------------------------------------------------------

CREATE TABLE SAASHITT (
  PROD_CD      VARCHAR(9)   NOT NULL,
  PROD_NM      VARCHAR(30),
  SHIP_CD      VARCHAR(6),
  SHIP_NM      VARCHAR(50),
  ID_NO        VARCHAR(14),
  TEL1         VARCHAR(20),
  TEL2         VARCHAR(20),
  TEL3         VARCHAR(20),
  FAX          VARCHAR(20),
  ZIPCODE      VARCHAR(6),
  ADDR1        VARCHAR(100),
  ADDR2        VARCHAR(100),
  ADDR3        VARCHAR(100),
  BANK1        VARCHAR(2),
  ACCOUNT_CD1  VARCHAR(20),
  ACCOUNT_NM1  VARCHAR(40),
  BANK2        VARCHAR(2),
  ACCOUNT_CD2  VARCHAR(20),
  ACCOUNT_NM2  VARCHAR(40),
  BANK3        VARCHAR(2),
  ACCOUNT_CD3  VARCHAR(20),
  ACCOUNT_NM3  VARCHAR(40),
  BANK4        VARCHAR(2),
  ACCOUNT_CD4  VARCHAR(20),
  ACCOUNT_NM4  VARCHAR(40),
  ACCOUNT_YN   VARCHAR(1),
  JANGRYU_YN   VARCHAR(1),
  UNLOAD_YN    VARCHAR(1),
  DT_REG       VARCHAR(8),
  REG_SABUN    VARCHAR(20),
  CHULHAJA_ID  VARCHAR(12),
  BIGO         VARCHAR(60),
  DT_DEL       VARCHAR(8),
  CONSTRAINT PK_SAASHITT PRIMARY KEY (PROD_CD)
);
CREATE INDEX IX_SAASHITT_SHIP_CD ON SAASHITT (SHIP_CD, PROD_NM);
CREATE INDEX IX_SAASHITT_CHULHAJA_ID ON SAASHITT (CHULHAJA_ID);
CREATE INDEX IX_SAASHITT_ID_NO ON SAASHITT (ID_NO);

-- Goods a person may not deliver. Live while DT_DEL is NULL or '0'; the period
-- DT_BEGIN..DT_END is "YYYYMMDD" text. TAG1 1 denies every item.
CREATE TABLE SAADENYGOODS (
  PROD_CD      VARCHAR(9),
  GOOD_S       VARCHAR(6),
  TAG1         INTEGER DEFAULT 0,
  DT_BEGIN     VARCHAR(8),
  DT_END       VARCHAR(8),
  CHULHAJA_ID  VARCHAR(12),
  DT_DEL       VARCHAR(8),
  REMK1        VARCHAR(100),
  REMK2        VARCHAR(100),
  REG_SABUN    VARCHAR(20),
  REG_DATE     TIMESTAMP
);
CREATE INDEX IX_SAADENYGOODS_PROD_CD ON SAADENYGOODS (PROD_CD);
CREATE INDEX IX_SAADENYGOODS_CHULHAJA_ID ON SAADENYGOODS (CHULHAJA_ID);

------------------------------------------------------------------------------
-- Sheet tables (written by the registration program)
------------------------------------------------------------------------------

-- Sheet header. SHEET_NO: arrival date "YYYYMMDD", one digit, three digits.
CREATE TABLE SBBSHEET (
  SHEET_NO        VARCHAR(12)  NOT NULL,
  PLACE_CD        VARCHAR(2),
  DT_IN_WARE      DATE,
  IN_WARE_NO      INTEGER,
  SHIP_NO         VARCHAR(6),
  TOT_IN_QTY      DOUBLE PRECISION DEFAULT 0,
  TOT_SA_QTY      DOUBLE PRECISION DEFAULT 0,
  TOT_SA_AMT      NUMERIC(18,4) DEFAULT 0,
  TOT_TR_AMT      NUMERIC(18,4) DEFAULT 0,
  TOT_DSTR_AMT    NUMERIC(18,4) DEFAULT 0,
  TOT_UNLOAD_AMT  NUMERIC(18,4) DEFAULT 0,
  TOT_COMP_AMT    NUMERIC(18,4) DEFAULT 0,
  ETC_DED         NUMERIC(18,4) DEFAULT 0,
  CAR_NO          VARCHAR(20),
  DS_AUCT         VARCHAR(1),
  DS_HOLD         VARCHAR(1),
  DS_EXCT         VARCHAR(1),
  DS_EXG          VARCHAR(1),
  UPT_CNT         INTEGER DEFAULT 0 NOT NULL,
  DT_REG          TIMESTAMP,
  REG_SABUN       VARCHAR(8),
  ACTN_ODR        INTEGER,
  REMK1           VARCHAR(200),
  CONSTRAINT PK_SBBSHEET PRIMARY KEY (SHEET_NO)
);
CREATE INDEX INDEX_SHIP ON SBBSHEET (SHIP_NO);
CREATE INDEX IX_SBBSHEET_ARRIVAL ON SBBSHEET (PLACE_CD, DT_IN_WARE, IN_WARE_NO);

-- Sheet lines, one row per line and revision (SEQ = the sheet's UPT_CNT for
-- the current lines).
CREATE TABLE SBBSHETT (
  SHEET_NO     VARCHAR(12)  NOT NULL,
  SEQ          INTEGER      NOT NULL,
  ORDER_SEQ    INTEGER      NOT NULL,
  PROD_NM      VARCHAR(10),
  GOOD_S       VARCHAR(6),
  SPEC_CD      VARCHAR(2),
  PACG_CD      VARCHAR(2),
  SIZE_CD      VARCHAR(2),
  QUAL_CD      VARCHAR(2),
  PROD_PLACE   VARCHAR(6),
  PACK_CD      VARCHAR(2),
  YN_TESTI     VARCHAR(1),
  YN_PALLET    VARCHAR(1),
  WEIGHT       DOUBLE PRECISION DEFAULT 0,
  CART         INTEGER DEFAULT 0,
  CONTR_PR     NUMERIC(18,4) DEFAULT 0,
  SA_AMT       NUMERIC(18,4) DEFAULT 0,
  DSTR_AMT     NUMERIC(18,4) DEFAULT 0,
  TR_AMT       NUMERIC(18,4) DEFAULT 0,
  UNLOAD_AMT   NUMERIC(18,4) DEFAULT 0,
  COMP_AMT     NUMERIC(18,4) DEFAULT 0,
  ETC_DED      NUMERIC(18,4) DEFAULT 0,
  TR_RATE      DOUBLE PRECISION DEFAULT 0,
  TRUST_AMT    NUMERIC(18,4),
  BRO_CD       VARCHAR(4),
  DS_HOLD      VARCHAR(1),
  DT_SALE      DATE,
  DS_AUCT      VARCHAR(1),
  DS_SEND      VARCHAR(1),
  KYU_CHECK    VARCHAR(1),
  CHULHAJA_ID  VARCHAR(12),
  CONSTRAINT PRK_SBBSHETT PRIMARY KEY (SHEET_NO, SEQ, ORDER_SEQ)
);
CREATE INDEX IX_SBBSHETT_ORDER_SEQ ON SBBSHETT (SHEET_NO, ORDER_SEQ);
CREATE INDEX IX_SBBSHETT_CHULHAJA_ID ON SBBSHETT (CHULHAJA_ID);
CREATE INDEX IX_SBBSHETT_DT_SALE ON SBBSHETT (DT_SALE);

-- Sale flag per sheet line: NOTS '0' = registered, not yet auctioned.
CREATE TABLE SBBSALEFLAG (
  SHEET_NO   VARCHAR(12)  NOT NULL,
  ORDER_SEQ  INTEGER      NOT NULL,
  SECT       VARCHAR(2),
  NOTS       VARCHAR(1),
  CONSTRAINT PK_SBBSALEFLAG PRIMARY KEY (SHEET_NO, ORDER_SEQ)
);

-- Arrival header; SHIP_CD '000000' marks a reserved arrival number.
CREATE TABLE SBBINWAT (
  PLACE_CD    VARCHAR(2)   NOT NULL,
  DT_IN_WARE  DATE         NOT NULL,
  IN_WARE_NO  INTEGER      NOT NULL,
  SHIP_CD     VARCHAR(6),
  TOT_IN_QTY  DOUBLE PRECISION DEFAULT 0,
  CAR_NO      VARCHAR(20),
  DSTR_AMT    NUMERIC(18,4) DEFAULT 0,
  DT_DSTR     DATE,
  REG_SABUN   VARCHAR(8),
  CONSTRAINT PK_SBBINWAT PRIMARY KEY (PLACE_CD, DT_IN_WARE, IN_WARE_NO)
);

-- Arrival lines.
CREATE TABLE SBBINWTT (
  PLACE_CD    VARCHAR(2)   NOT NULL,
  DT_IN_WARE  DATE         NOT NULL,
  IN_WARE_NO  INTEGER      NOT NULL,
  SEQ         INTEGER      NOT NULL,
  PROD_NM     VARCHAR(10),
  GOOD_S      VARCHAR(6),
  SPEC_CD     VARCHAR(2),
  PACG_CD     VARCHAR(2),
  SIZE_CD     VARCHAR(2),
  QUAL_CD     VARCHAR(2),
  PROD_PLACE  VARCHAR(6),
  WEIGHT      DOUBLE PRECISION DEFAULT 0,
  CART        INTEGER DEFAULT 0,
  PACK_CD     VARCHAR(2),
  YN_TESTI    VARCHAR(1),
  YN_PALLET   VARCHAR(1),
  CONSTRAINT PK_SBBINWTT PRIMARY KEY (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SEQ)
);

-- Deduction row of a sheet (-1 = not given).
CREATE TABLE SHEET_GONGJE (
  SHEET_NO  VARCHAR(12)  NOT NULL,
  UNL_VAL   NUMERIC(18,4),
  FRE_VAL   NUMERIC(18,4),
  ETC_VAL   NUMERIC(18,4),
  UNL_IND   INTEGER,
  FRE_IND   INTEGER,
  ETC_IND   INTEGER,
  REG_USER  VARCHAR(8),
  CONSTRAINT PK_SHEET_GONGJE PRIMARY KEY (SHEET_NO)
);

-- Day counter per place and work date.
CREATE TABLE SAAWARET (
  PLACE_CD  VARCHAR(2)  NOT NULL,
  DT_WORK   DATE        NOT NULL,
  SEQ       INTEGER,
  CONSTRAINT PK_SAAWARET PRIMARY KEY (PLACE_CD, DT_WORK)
);

------------------------------------------------------------------------------
-- Ledger numbers, recorders, auction data
------------------------------------------------------------------------------

-- Ledger numbers: one row per numbered line and work date (NDATE "YYYYMMDD").
-- The assignment numbers each line once for a date, also when its sheet has
-- several recorder rows: the line goes under the sheet's first pair (by
-- auctioneer, then recorder). A number holds lines of one date and one
-- shipper, at most 15, and is never given again to lines of a later run.
CREATE TABLE SBJANGNM (
  NDATE        VARCHAR(8)   NOT NULL,
  NEWSHEET_NO  VARCHAR(12)  NOT NULL,
  PROD_PLACE   VARCHAR(6),
  SHEET_NO     VARCHAR(12)  NOT NULL,
  SEQ          INTEGER      NOT NULL,
  ORDER_SEQ    INTEGER      NOT NULL
);
CREATE INDEX IX_SBJANGNM_LINE ON SBJANGNM (NDATE, SHEET_NO, SEQ, ORDER_SEQ);
CREATE INDEX IX_SBJANGNM_NEWSHEET_NO ON SBJANGNM (NEWSHEET_NO);
CREATE INDEX IX_SBJANGNM_SHEET_NO ON SBJANGNM (SHEET_NO, SEQ, ORDER_SEQ);

-- Auctioneer and recorder of an auctioned sheet.
CREATE TABLE SBBRCDER (
  SHEET_NO  VARCHAR(12)  NOT NULL,
  KMCD      VARCHAR(10)  NOT NULL,
  RECORDER  VARCHAR(10)  NOT NULL,
  EVNTDATE  TIMESTAMP,
  CONSTRAINT SBBRCDER_PK PRIMARY KEY (SHEET_NO, KMCD, RECORDER)
);

-- Bid data of the auction system. KMDT begins with "YYYYMMDD"; IPNO begins
-- with the last four characters of the sheet number.
CREATE TABLE UNGCHALDATA (
  KMDT   VARCHAR(20)  NOT NULL,
  IPNO   VARCHAR(10)  NOT NULL,
  SERL   INTEGER      NOT NULL,
  NAKN   VARCHAR(10),
  KMCD   VARCHAR(10),
  JMCD1  VARCHAR(10),
  UCHL1  NUMERIC(18,4),
  CONSTRAINT PK_UNGCHALDATA PRIMARY KEY (KMDT, IPNO, SERL)
);
CREATE INDEX IX_UNGCHALDATA_IPNO ON UNGCHALDATA (IPNO);

-- Earlier versions of sheet lines, kept when an auction result is corrected.
CREATE TABLE SBBSHETT_HIS (
  SHEET_NO     VARCHAR(12)  NOT NULL,
  ORDER_SEQ    INTEGER      NOT NULL,
  CRT_TIME     TIMESTAMP    NOT NULL,
  SEQ          INTEGER,
  PROD_NM      VARCHAR(10),
  GOOD_S       VARCHAR(6),
  SPEC_CD      VARCHAR(2),
  PACG_CD      VARCHAR(2),
  SIZE_CD      VARCHAR(2),
  QUAL_CD      VARCHAR(2),
  WEIGHT       DOUBLE PRECISION,
  CART         INTEGER,
  CONTR_PR     NUMERIC(18,4),
  SA_AMT       NUMERIC(18,4),
  BRO_CD       VARCHAR(4),
  DS_AUCT      VARCHAR(1),
  CHULHAJA_ID  VARCHAR(12),
  CONSTRAINT PK_SBBSHETT_HIS PRIMARY KEY (SHEET_NO, ORDER_SEQ, CRT_TIME)
);

-- Corrections of auctioned lines: the earlier version (O_ORDER_SEQ, saved in
-- SBBSHETT_HIS at CRT_TIME) and the line that replaced it (C_ORDER_SEQ; still
-- current in SBBSHETT when N_CRT_TIME is NULL, otherwise itself saved in
-- SBBSHETT_HIS at N_CRT_TIME). J_SAUE: the reason of the correction.
CREATE TABLE SBBREAUCT (
  SHEET_NO     VARCHAR(12)  NOT NULL,
  O_ORDER_SEQ  INTEGER      NOT NULL,
  C_ORDER_SEQ  INTEGER      NOT NULL,
  CRT_TIME     TIMESTAMP    NOT NULL,
  N_CRT_TIME   TIMESTAMP,
  J_SAUE       VARCHAR(40),
  CONSTRAINT PK_SBBREAUCT PRIMARY KEY (SHEET_NO, O_ORDER_SEQ, CRT_TIME)
);

------------------------------------------------------------------------------
-- Views
------------------------------------------------------------------------------

-- V_SAASIZEX: the sizes that are not deleted, with their second code SIZE_EX.
CREATE VIEW V_SAASIZEX AS
  SELECT s.SIZE_CD, s.SIZE_NM, s.SIZE_EX
    FROM SAASIZET s
   WHERE s.DT_DEL IS NULL;

-- V_REAUCT_RELA_T1: corrections whose current line is in SBBSHETT
-- (SBBREAUCT rows without N_CRT_TIME).
CREATE VIEW V_REAUCT_RELA_T1 AS
  SELECT r.SHEET_NO, r.CRT_TIME, r.N_CRT_TIME, r.O_ORDER_SEQ, r.C_ORDER_SEQ, r.J_SAUE
    FROM SBBREAUCT r
   WHERE r.N_CRT_TIME IS NULL;

-- V_REAUCT_RELA_T2: corrections whose current line was itself corrected again
-- and is found in SBBSHETT_HIS at N_CRT_TIME (SBBREAUCT rows with N_CRT_TIME).
CREATE VIEW V_REAUCT_RELA_T2 AS
  SELECT r.SHEET_NO, r.CRT_TIME, r.N_CRT_TIME, r.O_ORDER_SEQ, r.C_ORDER_SEQ, r.J_SAUE
    FROM SBBREAUCT r
   WHERE r.N_CRT_TIME IS NOT NULL;
