-- The article database db.sqlite. The build creates it from this file when it is missing; the
-- programs never create or alter tables.
--
-- Encodings (every program and tool that writes here keeps them):
--   date-times  text 'YYYY-MM-DD HH:MM:SS' in local time, so that they sort and compare as text
--   prices      integers in ten-thousandths of the currency unit (12,50 EUR is 125000)
--   flags       0 or 1
--   article and category numbers  64-bit integers
--   currencyid, region  1-based row numbers of the currency and region lists of the site module
-- STRICT tables refuse a value of the wrong kind instead of storing it, so a wrong encoding
-- shows up as an error at once rather than as a row that sorts or sums wrongly later.

PRAGMA journal_mode = WAL;
PRAGMA user_version = 1;

BEGIN;

-- One row per stored article.
CREATE TABLE Articles (
    id            INTEGER PRIMARY KEY,           -- the site's article number
    title         TEXT,
    subtitle      TEXT,
    sektion       INTEGER,                       -- Sections.id, or -2 (watched only) / -3 (own sales); NULL: none
    watched       INTEGER NOT NULL DEFAULT 0 CHECK (watched IN (0, 1)),
    image         INTEGER NOT NULL DEFAULT 0 CHECK (image IN (0, 1)),
    private       INTEGER NOT NULL DEFAULT 0 CHECK (private IN (0, 1)),
    allcurrent    INTEGER NOT NULL DEFAULT 0 CHECK (allcurrent IN (0, 1)), -- refreshed after its end
    typeid        INTEGER CHECK (typeid BETWEEN 1 AND 4),
    currencyid    INTEGER,
    curprice      INTEGER,
    buynowprice   INTEGER,
    startprice    INTEGER,
    curbids       INTEGER,
    amount        INTEGER,
    starttime     TEXT CHECK (starttime GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    endtime       TEXT CHECK (endtime GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    originalend   TEXT CHECK (originalend GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    firstsave     TEXT CHECK (firstsave GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    lastsave      TEXT CHECK (lastsave GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'),
    seller        TEXT,
    highestbidder TEXT,                          -- member name, '*Privatauktion*' or '*Powerauktion*'
    category1     INTEGER,
    category2     INTEGER,
    region        INTEGER,
    snote         TEXT                           -- the user's note
) STRICT;

-- The views: a section by end time, the watched articles by end time (also the alarm program),
-- and the ended incomplete articles (the status-bar count and the refresh of incomplete ones).
CREATE INDEX ArticlesBySection ON Articles (sektion, endtime);
CREATE INDEX ArticlesByWatched ON Articles (watched, endtime);
CREATE INDEX ArticlesByCompleteness ON Articles (allcurrent, endtime);

-- The user's folders (imgid 1) and sections (imgid 2). AUTOINCREMENT: a deleted section's number
-- is never handed out again, because its articles keep pointing at it.
CREATE TABLE Sections (
    id    INTEGER PRIMARY KEY AUTOINCREMENT,
    name  TEXT,
    ppid  INTEGER NOT NULL DEFAULT 0,           -- parent folder; 0 below the root
    snote TEXT,
    imgid INTEGER NOT NULL DEFAULT 2
) STRICT;

CREATE INDEX SectionsByParent ON Sections (ppid);

-- The site's category catalogue, written by the category update.
CREATE TABLE Categories (
    id   INTEGER PRIMARY KEY,                    -- the site's category number
    name TEXT,
    ppid INTEGER NOT NULL DEFAULT 0,             -- parent category; 0 for a top-level category
    mpid INTEGER                                 -- top-level category of the row's list; -1: dropped by the site
) STRICT;

CREATE INDEX CategoriesByParent ON Categories (ppid);
CREATE INDEX CategoriesByMain ON Categories (mpid, ppid);

COMMIT;
