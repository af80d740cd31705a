// The tables of journal.db, shared by its writer and its readers. Times are milliseconds since
// the epoch (UTC); lists are ';'-separated decimal numbers. A coil's number is never reused
// (AUTOINCREMENT), even after the coils before it are pruned.
//
// The versions (PRAGMA user_version): 1 coils, marks, events and recipes; 2 adds the samples of
// the trends; 3 adds how far the plant link's broker acknowledged the coils and events; 4 adds
// the file's identity (a random UUID, one row) and how far its records are durable, i.e. synced
// to the disk by a commit with synchronous=FULL, which is as far as the plant link may send them.
// Every version so far only added tables, so a journal of an older version becomes this one by
// running SCHEMA_SQL over it: the upgrade is OpenJournalDb's, in the transaction that sets the
// version, which also gives a file without an identity its own. A version that changes an
// existing table needs a step of its own there.
#pragma once

namespace windrel::journal {

inline constexpr int SCHEMA_VERSION = 4;

inline constexpr const char* SCHEMA_SQL = R"sql(
CREATE TABLE IF NOT EXISTS recipes(
  sha256 TEXT PRIMARY KEY,
  krm BLOB NOT NULL
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS coils(
  number INTEGER PRIMARY KEY AUTOINCREMENT,
  recipe TEXT NOT NULL,
  recipe_sha256 TEXT NOT NULL,
  outcome TEXT NOT NULL DEFAULT 'running',
  started INTEGER NOT NULL,
  ended INTEGER,
  num_coils INTEGER NOT NULL DEFAULT 0,
  direction INTEGER NOT NULL DEFAULT 0,
  layers INTEGER NOT NULL DEFAULT 0,
  home REAL NOT NULL DEFAULT 0,
  tensions TEXT NOT NULL DEFAULT '',
  rows INTEGER NOT NULL DEFAULT 0,
  rows_streamed INTEGER NOT NULL DEFAULT 0,
  rows_sent_again INTEGER NOT NULL DEFAULT 0,
  rows_stale INTEGER NOT NULL DEFAULT 0,
  link_faults INTEGER NOT NULL DEFAULT 0,
  drive_errors TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS coils_started ON coils(started);
CREATE INDEX IF NOT EXISTS coils_recipe ON coils(recipe, number);
CREATE INDEX IF NOT EXISTS coils_sha256 ON coils(recipe_sha256);
CREATE TABLE IF NOT EXISTS marks(
  coil INTEGER NOT NULL,
  time INTEGER NOT NULL,
  kind TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS marks_coil ON marks(coil);
CREATE TABLE IF NOT EXISTS events(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  time INTEGER NOT NULL,
  last_time INTEGER NOT NULL,
  count INTEGER NOT NULL DEFAULT 1,
  kind TEXT NOT NULL,
  coil INTEGER,
  text TEXT NOT NULL,
  code INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS events_time ON events(time);
CREATE INDEX IF NOT EXISTS events_coil ON events(coil);
CREATE INDEX IF NOT EXISTS events_kind ON events(kind, id);
CREATE TABLE IF NOT EXISTS samples(
  time INTEGER NOT NULL,
  coil INTEGER,
  spindle_speed REAL,
  spindle_position REAL,
  layer REAL,
  traverse_position REAL,
  traverse_speed REAL,
  current_row INTEGER
);
CREATE INDEX IF NOT EXISTS samples_time ON samples(time);
CREATE INDEX IF NOT EXISTS samples_coil ON samples(coil, time);
CREATE TABLE IF NOT EXISTS forwarded(
  stream TEXT PRIMARY KEY,
  upto INTEGER NOT NULL,
  count INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS identity(
  one INTEGER PRIMARY KEY CHECK (one = 1),
  journal TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS durable(
  stream TEXT PRIMARY KEY,
  upto INTEGER NOT NULL,
  count INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
)sql";

}  // namespace windrel::journal
