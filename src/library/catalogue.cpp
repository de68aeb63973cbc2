/*
 * Keeps the voice library in an SQLite database: its folders, the files found in them, the voices
 * of each file, and the measured features and tags, both kept by voice fingerprint. Opening brings
 * the schema up to date, falls back to reading only where writing is refused, and replaces a
 * damaged database with a new one. The other calls run cached statements and leave SQLite's result
 * in lastCode, which the error questions at the end read. Changes that belong together go between
 * BeginCatalogueBatch and CommitCatalogueBatch, and LoadLibraryIndex copies the whole into memory
 * in one read transaction.
 */
#include "library/catalogue.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "instrument/fm_engine.h"
#include "library/categories.h"
#include "platform/state_files.h"

namespace {

constexpr char kCatalogueName[] = "/library.sqlite";
constexpr char kDamagedSuffix[] = ".damaged-";
// The files SQLite keeps beside a database in WAL mode. They belong to it by name, so they have to
// be moved and made writable along with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm"};
// How long SQLite keeps trying for a lock another connection holds before a call fails with
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;
// The oldest schema read without writing: it lacks only the sounds' stored
// categories, which the questions then ask of the model.
constexpr int kReadableSchemaFrom = 3;

// Step n brings a catalogue at schema version n - 1 to version n.
constexpr const char* kMigrations[kCatalogueSchemaVersion] = {
    "CREATE TABLE folders(path BLOB PRIMARY KEY) WITHOUT ROWID;"
    "CREATE TABLE files(id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE,"
    " kind INTEGER NOT NULL, size INTEGER NOT NULL, modified INTEGER NOT NULL, failure TEXT);"
    "CREATE TABLE voices(file INTEGER NOT NULL, slot INTEGER NOT NULL, name BLOB NOT NULL,"
    " data BLOB NOT NULL, fingerprint INTEGER NOT NULL, PRIMARY KEY(file, slot)) WITHOUT ROWID;"
    "CREATE INDEX voices_by_fingerprint ON voices(fingerprint);",
    "CREATE TABLE features(fingerprint INTEGER PRIMARY KEY, engine INTEGER NOT NULL,"
    " code INTEGER NOT NULL, vector BLOB NOT NULL);",
    // Tags by fingerprint, so that they follow a voice into its copies;
    // place is the order a tag was given in, which a list keeps.
    "CREATE TABLE tags(tag BLOB NOT NULL, fingerprint INTEGER NOT NULL, place INTEGER NOT NULL,"
    " PRIMARY KEY(tag, fingerprint)) WITHOUT ROWID;"
    // A file rewritten with its size and time kept is told by these (0 in
    // a catalogue from before: each file is read once again).
    "ALTER TABLE files ADD COLUMN changed INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE files ADD COLUMN inode INTEGER NOT NULL DEFAULT 0;",
    // Each sound's category, made as it is measured, and the labelled
    // set's version that made it (0 from before: the next scan makes it).
    "ALTER TABLE features ADD COLUMN category INTEGER;"
    "ALTER TABLE features ADD COLUMN labels INTEGER NOT NULL DEFAULT 0;",
};

// Indexes both kStatementTexts and Catalogue::statements, so a new entry goes at the same place
// here and in the texts, before kStatementCount.
enum Statement : uint8_t {
  kInsertFolder,
  kSelectFolders,
  kSelectFiles,
  kSelectFileId,
  kDeleteVoicesOfFile,
  kDeleteFile,
  kUpsertFile,
  kInsertVoice,
  kSelectFeaturesDue,
  kUpsertFeatures,
  kDeleteUnusedFeatures,
  kSelectIndexFiles,
  kSelectIndexVoices,
  kSelectIndexFeatures,
  kCountIndexRows,
  kInsertTag,
  kDeleteTag,
  kDeleteFolder,
  kSelectIndexTags,
  kCountSounds,
  kCountVoices,
  kSelectCategoriesDue,
  kUpdateCategory,
  kSelectIndexFeaturesUncategorized,
  kStatementCount
};

// The functions below bind parameters and read columns by number, so a changed column list or ?n
// must be followed in the function that uses it.
constexpr const char* kStatementTexts[kStatementCount] = {
    "INSERT OR IGNORE INTO folders(path) VALUES(?1)",
    "SELECT path FROM folders ORDER BY path",
    "SELECT path, size, modified, kind, failure, changed, inode FROM files",
    "SELECT id FROM files WHERE path = ?1",
    "DELETE FROM voices WHERE file = ?1",
    "DELETE FROM files WHERE id = ?1",
    "INSERT INTO files(path, kind, size, modified, failure, changed, inode)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(path) DO UPDATE"
    " SET kind = ?2, size = ?3, modified = ?4, failure = ?5, changed = ?6, inode = ?7"
    " RETURNING id",
    "INSERT INTO voices(file, slot, name, data, fingerprint) VALUES(?1, ?2, ?3, ?4, ?5)",
    // The fingerprints from their index alone, then one voice's bytes each:
    // a fifth of the time of a join over every voice when none is due.
    "SELECT d.fingerprint, (SELECT data FROM voices WHERE fingerprint = d.fingerprint LIMIT 1)"
    " FROM (SELECT DISTINCT fingerprint FROM voices v WHERE NOT EXISTS (SELECT 1 FROM features f"
    " WHERE f.fingerprint = v.fingerprint AND f.engine = ?1 AND f.code = ?2)) d",
    ("INSERT OR REPLACE INTO features(fingerprint, engine, code, vector, category, labels)"
     " VALUES(?1, ?2, ?3, ?4, ?5, ?6)"),
    "DELETE FROM features WHERE fingerprint NOT IN (SELECT fingerprint FROM voices)",
    "SELECT id, path, kind FROM files WHERE kind != 0 ORDER BY path",
    "SELECT file, slot, name, data FROM voices",
    ("SELECT fingerprint, vector, CASE WHEN labels = ?3 THEN category END FROM features"
     " WHERE engine = ?1 AND code = ?2"),
    "SELECT (SELECT count(*) FROM voices), (SELECT count(*) FROM features)",
    ("INSERT OR IGNORE INTO tags(tag, fingerprint, place)"
     " VALUES(?1, ?2, (SELECT IFNULL(MAX(place), 0) + 1 FROM tags WHERE tag = ?1))"),
    "DELETE FROM tags WHERE tag = ?1 AND fingerprint = ?2",
    "DELETE FROM folders WHERE path = ?1",
    "SELECT tag, fingerprint, place FROM tags ORDER BY tag, place",
    "SELECT count(*) FROM features WHERE engine = ?1 AND code = ?2",
    "SELECT count(*) FROM voices",  // from the fingerprints' index, not the rows
    ("SELECT fingerprint, vector FROM features WHERE engine = ?1 AND code = ?2 AND labels != ?3"
     " AND (?4 IS NULL OR fingerprint > ?4) ORDER BY fingerprint LIMIT ?5"),
    "UPDATE features SET category = ?2, labels = ?3 WHERE fingerprint = ?1",
    // A catalogue from before categories, that this process may not bring up to date.
    "SELECT fingerprint, vector, NULL FROM features WHERE engine = ?1 AND code = ?2",
};

// SQLite stores integers as signed 64-bit values. Each fingerprint passes through this pair on its
// way in and out, so that stored, bound and compared values agree.
int64_t AsColumn(VoiceFingerprint fingerprint) {
  return static_cast<int64_t>(fingerprint);
}

VoiceFingerprint AsFingerprint(int64_t column) {
  return static_cast<VoiceFingerprint>(column);
}

bool IsDamage(int code) {
  // The low byte of an extended result code is its primary code: SQLITE_CORRUPT_INDEX is 779, and
  // 779 & 0xFF is 11, SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

}  // namespace

// One open connection with its statements, owned through CatalogueHandle and torn down by
// CatalogueCloser. The statements are shared by all calls on it, so two uses of the same one
// cannot overlap.
struct Catalogue {
  sqlite3* db = nullptr;
  // Null until Prepared first needs the statement, then kept until the catalogue closes.
  sqlite3_stmt* statements[kStatementCount] = {};
  // Overwritten by the next call that records a result. Rollbacks go past it on purpose, so that
  // it still tells why the work failed.
  int lastCode = SQLITE_OK;
  int schema = kCatalogueSchemaVersion;  // lower: one opened to be read only
};

void CatalogueCloser::operator()(Catalogue* catalogue) const {
  // The statements go first: sqlite3_close refuses with SQLITE_BUSY while one is left, and the
  // connection would leak. Finalizing a null pointer does nothing, so slots never used need no
  // test.
  for (sqlite3_stmt* s : catalogue->statements) sqlite3_finalize(s);
  sqlite3_close(catalogue->db);
  delete catalogue;
}

namespace {

// A statement ready for new bindings.
sqlite3_stmt* Prepared(Catalogue& c, Statement which) {
  // A reference to the slot, so that preparing fills the cache itself. After a failure the slot is
  // null and the next call tries again.
  sqlite3_stmt*& s = c.statements[which];
  if (!s) {
    c.lastCode = sqlite3_prepare_v3(c.db, kStatementTexts[which], -1, SQLITE_PREPARE_PERSISTENT, &s,
                                    nullptr);
    if (c.lastCode != SQLITE_OK) return nullptr;
  }
  // Resetting alone keeps the old bindings. Clearing them makes each parameter NULL until bound,
  // which ListCategoriesDue relies on when it has no fingerprint to start after.
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return s;
}

bool Execute(Catalogue& c, const char* sql) {
  c.lastCode = sqlite3_exec(c.db, sql, nullptr, nullptr, nullptr);
  return c.lastCode == SQLITE_OK;
}

// Steps a statement that returns no row (or one row it is not asked for).
bool Finish(Catalogue& c, sqlite3_stmt* s) {
  c.lastCode = sqlite3_step(s);
  // A row is a success too: PutCatalogueFile finishes its upsert here after reading the returned
  // id.
  const bool ok = c.lastCode == SQLITE_DONE || c.lastCode == SQLITE_ROW;
  // Resetting ends the statement's hold on the database; one left in mid-step could keep a
  // transaction from ending. The result was taken before it.
  sqlite3_reset(s);
  return ok;
}

void BindPath(sqlite3_stmt* s, int column, const DiskPath& path) {
  // Bound as a blob because a path is any bytes, not necessarily UTF-8. SQLITE_TRANSIENT has
  // SQLite copy them at once, which callers that pass a temporary DiskPath need.
  sqlite3_bind_blob(s, column, path.bytes.data(), static_cast<int>(path.bytes.size()),
                    SQLITE_TRANSIENT);
}

std::string ColumnBytes(sqlite3_stmt* s, int column) {
  const void* bytes = sqlite3_column_blob(s, column);
  const int size = sqlite3_column_bytes(s, column);
  // SQLite gives a null pointer for NULL and for a blob of no bytes; both become the empty string.
  return bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : "";
}

// Returns the code instead of recording it, as it runs while a catalogue is still being opened. A
// new database answers version 0, so every migration step applies to it.
int ReadUserVersion(Catalogue& c, int& version) {
  sqlite3_stmt* s = nullptr;
  int code = sqlite3_prepare_v2(c.db, "PRAGMA user_version", -1, &s, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(s);
    if (code == SQLITE_ROW) {
      version = sqlite3_column_int(s, 0);
      code = SQLITE_OK;
    }
  }
  sqlite3_finalize(s);
  return code;
}

// Brings the schema to kCatalogueSchemaVersion, each step in a transaction
// of its own; the SQLite result code of the first failure.
int Migrate(Catalogue& c, bool& created) {
  int version = 0;
  int code = ReadUserVersion(c, version);
  if (code != SQLITE_OK) return code;
  // A schema newer than this program knows is refused before anything is written to it.
  if (version > kCatalogueSchemaVersion) return SQLITE_CANTOPEN;
  created = false;
  // Each step reads the version again inside its write transaction: another
  // program opening the same new catalogue may have taken it meanwhile.
  for (int step = version + 1; step <= kCatalogueSchemaVersion; ++step) {
    // IMMEDIATE takes the write lock now, so the version read next cannot change before the
    // commit.
    code = sqlite3_exec(c.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int now = 0;
    if (code == SQLITE_OK) code = ReadUserVersion(c, now);
    // If another program has already taken this step, the transaction commits with nothing in it
    // and the loop goes on to the next.
    if (code == SQLITE_OK && now < step) {
      // The version is set in the same transaction as the step, so an interruption leaves both or
      // neither. The text is appended directly, so each migration must end with a semicolon.
      const std::string sql = std::string(kMigrations[step - 1]) +
                              "PRAGMA user_version = " + std::to_string(step) + ";";
      code = sqlite3_exec(c.db, sql.c_str(), nullptr, nullptr, nullptr);
      // True only if this call made the first tables itself, not if another program did so while
      // it waited.
      created = created || step == 1;
    }
    if (code == SQLITE_OK) code = sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
      // Its own result is ignored, since it fails harmlessly when BEGIN was what failed; the
      // caller gets the first error.
      sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
      return code;
    }
  }
  return SQLITE_OK;
}

// The outcome of one try at opening. On failure the catalogue is null, and code tells
// OpenCatalogue whether to rebuild, to read only or to give up.
struct Attempt {
  CatalogueHandle catalogue;
  int code = SQLITE_OK;
  bool created = false;
  std::string error;
};

Attempt TryOpen(const DiskPath& path) {
  Attempt a;
  a.catalogue.reset(new Catalogue);
  Catalogue& c = *a.catalogue;
  a.code = sqlite3_open_v2(path.bytes.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (a.code == SQLITE_OK) {
    sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
    // Busy at once (no wait helps) while another program turns the same new
    // file to WAL: the mode is the file's, so it is WAL all the same.
    a.code = sqlite3_exec(c.db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (a.code == SQLITE_BUSY) a.code = SQLITE_OK;
    if (a.code == SQLITE_OK)
      a.code = sqlite3_exec(c.db, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
  }
  if (a.code == SQLITE_OK) a.code = Migrate(c, a.created);
  if (a.code != SQLITE_OK) {
    a.error = a.code == SQLITE_CANTOPEN && c.db ? "it was made by a newer version of the program"
                                                : sqlite3_errstr(a.code);
    // Closes the connection as well: SQLite usually hands one out even when opening fails, and it
    // has to be closed all the same.
    a.catalogue.reset();
  }
  return a;
}

// A path as an SQLite file URI: every byte but the plain ones as %HH.
std::string FileUri(const std::string& path) {
  // In a URI a question mark would start the query, a number sign the fragment, and a percent sign
  // an escape. "/a b?" becomes "file:/a%20b%3F", to which the caller can add a query of its own.
  std::string uri = "file:";
  for (const char c : path) {
    // Unsigned, because isalnum is undefined for negative values and a negative char would print
    // as more than two hex digits.
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", b);
      uri += escaped;
    }
  }
  return uri;
}

// A catalogue this process may not write (its file or its directory read
// only): opened to be read, as it is now when its companions can be made,
// else as a file nothing changes. Only one at the current schema will do,
// or at kReadableSchemaFrom on.
Attempt TryOpenToRead(const DiskPath& path) {
  Attempt a;
  // The order matters: immutable makes SQLite skip locking and ignore the WAL file, so recent
  // changes may be missed. It is only tried when the ordinary read-only way fails.
  for (const char* query : {"?mode=ro", "?immutable=1"}) {
    // Replacing the attempt closes the connection of the previous round.
    a = Attempt{};
    a.catalogue.reset(new Catalogue);
    Catalogue& c = *a.catalogue;
    a.code = sqlite3_open_v2((FileUri(path.bytes) + query).c_str(), &c.db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    int version = 0;
    if (a.code == SQLITE_OK) {
      sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
      a.code = ReadUserVersion(c, version);
    }
    if (a.code == SQLITE_OK && version >= kReadableSchemaFrom &&
        version <= kCatalogueSchemaVersion) {
      // Remembered so that LoadFeatures picks a query this schema can answer.
      c.schema = version;
      return a;
    }
    // The file could be read but its schema does not suit. Without a failure code here the error
    // text would say that nothing was wrong.
    if (a.code == SQLITE_OK) a.code = SQLITE_READONLY;
  }
  a.error = sqlite3_errstr(a.code);
  a.catalogue.reset();
  return a;
}

bool IsNoWriting(int code) {
  // Covers the extended codes too: SQLITE_READONLY_DIRECTORY is 1544, whose low byte is 8,
  // SQLITE_READONLY.
  const int primary = code & 0xFF;
  return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

std::string DateStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  // UTC, so that the names of files moved aside sort by time whatever the time zone does.
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
  return text;
}

// What a damaged database still tells of its folders, if anything.
std::vector<DiskPath> SalvageFolders(const DiskPath& path) {
  // Each failure just ends the reading, and the folders found up to then are returned. Nothing is
  // reported, as a damaged file is expected to fail somewhere.
  std::vector<DiskPath> folders;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.bytes.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT path FROM folders", -1, &s, nullptr) == SQLITE_OK)
      while (sqlite3_step(s) == SQLITE_ROW) folders.push_back({ColumnBytes(s, 0)});
    sqlite3_finalize(s);
  }
  // Needed after a failed open as well; closing a null pointer does nothing.
  sqlite3_close(db);
  return folders;
}

}  // namespace

DiskPath CataloguePath() {
  const std::string directory = StateDirectory(XdgBase::Data);
  // Empty when there is no state directory to put it in; OpenCatalogue turns that into its error.
  return {directory.empty() ? directory : directory + kCatalogueName};
}

namespace {

// Moves the damaged database and its companions aside and makes a new one
// with the folders the old one still tells.
void MoveAsideAndCreate(const DiskPath& path, CatalogueOpening& opening) {
  // Read before the renames, while the database and its WAL are still together under the old name.
  const std::vector<DiskPath> folders = SalvageFolders(path);
  // The companions get this name with their own suffix, so the set still belongs together when the
  // moved file is opened.
  const DiskPath aside = {path.bytes + kDamagedSuffix + DateStamp()};
  bool moved = RenameFile(path, aside);
  for (const char* suffix : kCompanionSuffixes) {
    const DiskPath companion = {path.bytes + suffix};
    FileStamp stamp;
    // A companion that does not exist is no failure. One that exists and cannot be moved is, even
    // if the database itself was.
    if (ReadFileStamp(companion, stamp))
      moved = RenameFile(companion, {aside.bytes + suffix}) && moved;
  }
  if (!moved) {
    // Stops before a new database is made: SQLite would open the damaged file again, or take a WAL
    // left behind for the new one's.
    opening.error = "it is damaged and cannot be moved aside";
    return;
  }
  Attempt a = TryOpen(path);
  if (a.catalogue) {
    for (const DiskPath& folder : folders) AddCatalogueFolder(*a.catalogue, folder);
    // Said as it is: a file too damaged to tell its folders leaves them to
    // be added again.
    opening.notice =
        "the library was damaged; it was moved to " + aside.bytes +
        (folders.empty() ? ", and its folders could not be read from it: add them again"
                         : " and is made again from its folders");
  }
  // Moved out only now, since adding the folders and choosing the notice still needed it.
  opening.catalogue = std::move(a.catalogue);
  opening.error = a.error;
  opening.created = true;
}

}  // namespace

// Tries in order: open for writing, rebuild if the file is damaged, read only if writing is
// refused. Whichever way it ends, a null catalogue comes with an error to show; a notice
// accompanies a catalogue that works but was made anew.
CatalogueOpening OpenCatalogue(const DiskPath& path) {
  CatalogueOpening opening;
  if (path.bytes.empty()) {
    opening.error = "neither XDG_DATA_HOME nor HOME tells where it belongs";
    return opening;
  }
  if (!MakeDirectories(ParentOfDiskPath(path))) {
    opening.error = "its directory cannot be made";
    return opening;
  }
  FileStamp stamp;
  // Asked before SQLite is, so that the user gets a plainer reason than its general failure to
  // open.
  if (ReadFileStamp(path, stamp) && stamp.directory) {
    opening.error = "it is a directory, not a library file";
    return opening;
  }
  // SQLite takes a file of no bytes for a new database without a word.
  const bool empty = ReadFileStamp(path, stamp) && stamp.size == 0;
  // A companion left read-only beside a file that may be written would
  // make every connection a reading one, long after the cause is gone.
  for (const char* suffix : kCompanionSuffixes) {
    FileStamp companion;
    if (ReadFileStamp({path.bytes + suffix}, companion))
      MakeWritableLike({path.bytes + suffix}, path);
  }
  // Comes after the size was read, because opening creates the file and its tables, and an empty
  // one could no longer be told from a new one.
  Attempt a = TryOpen(path);
  if (!a.catalogue && IsDamage(a.code)) {
    MoveAsideAndCreate(path, opening);
    return opening;
  }
  // Reading needs a file that has something in it; a missing or empty one keeps the error of the
  // first attempt.
  if (!a.catalogue && IsNoWriting(a.code) && ReadFileStamp(path, stamp) && stamp.size > 0) {
    Attempt read = TryOpenToRead(path);
    // If reading fails too, the first attempt stands, so the message tells why the library could
    // not be opened for writing.
    if (read.catalogue) a = std::move(read);
  }
  // Only for a file that was there with no bytes. A missing one is an ordinary first start and is
  // made without a notice.
  if (a.catalogue && a.created && empty)
    opening.notice = "the library " + path.bytes + " was empty; it is made new";
  opening.catalogue = std::move(a.catalogue);
  opening.error = a.error;
  opening.created = a.created;
  return opening;
}

CatalogueOpening RebuildDamagedCatalogue(CatalogueHandle damaged, const DiskPath& path) {
  // Takes the handle over and closes it first, so that no connection still holds the files while
  // they are moved.
  damaged.reset();
  CatalogueOpening opening;
  MoveAsideAndCreate(path, opening);
  return opening;
}

// An empty list may also mean a failure. lastCode is SQLITE_DONE only when every row was read,
// which ForgetCatalogueFolder uses to tell the two apart.
std::vector<DiskPath> ListCatalogueFolders(Catalogue& c) {
  std::vector<DiskPath> folders;
  sqlite3_stmt* s = Prepared(c, kSelectFolders);
  if (!s) return folders;
  while ((c.lastCode = sqlite3_step(s)) == SQLITE_ROW) folders.push_back({ColumnBytes(s, 0)});
  sqlite3_reset(s);
  return folders;
}

// Adding a folder that is already there changes nothing and still succeeds.
bool AddCatalogueFolder(Catalogue& c, const DiskPath& folder) {
  sqlite3_stmt* s = Prepared(c, kInsertFolder);
  if (!s) return false;
  BindPath(s, 1, folder);
  return Finish(c, s);
}

namespace {

bool IsBelow(const std::string& path, const std::string& folder) {
  // The separator has to follow the folder's name: "/music" holds "/music/a" but neither
  // "/musical/a" nor itself. The root needs its own case, because its name already ends in the
  // separator.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (folder == "/" || path[folder.size()] == '/');
}

}  // namespace

// Removes the folder, the files only it covered and the features no voice uses any more, all in
// one transaction, so a failure leaves the catalogue as it was. It opens that batch itself and so
// cannot be called inside another, as SQLite does not nest transactions.
ForgetFolder ForgetCatalogueFolder(Catalogue& c, const DiskPath& folder) {
  std::vector<DiskPath> folders = ListCatalogueFolders(c);
  const auto at = std::find_if(folders.begin(), folders.end(),
                               [&](const DiskPath& f) { return f.bytes == folder.bytes; });
  if (at == folders.end())
    return c.lastCode == SQLITE_DONE ? ForgetFolder::NotOne : ForgetFolder::Failed;
  // What remains are the folders that stay; the loop below asks them whether they still cover a
  // file. With "/a" and "/a/b" in the library, forgetting "/a" keeps the files below "/a/b".
  folders.erase(at);
  const std::vector<CatalogueFile> files = ListCatalogueFiles(c);
  if (!BeginCatalogueBatch(c)) return ForgetFolder::Failed;
  sqlite3_stmt* s = Prepared(c, kDeleteFolder);
  bool ok = s != nullptr;
  if (ok) {
    BindPath(s, 1, folder);
    ok = Finish(c, s);
  }
  // A file below another of the library's folders too stays.
  for (const CatalogueFile& f : files) {
    if (!ok) break;
    if (!IsBelow(f.path.bytes, folder.bytes)) continue;
    if (std::any_of(folders.begin(), folders.end(),
                    [&](const DiskPath& other) { return IsBelow(f.path.bytes, other.bytes); }))
      continue;
    ok = DropCatalogueFile(c, f.path);
  }
  // Run after the files are gone, since it looks for features whose fingerprint no remaining voice
  // has.
  ok = ok && DropUnusedFeatures(c);
  if (!ok) {
    const int code = c.lastCode;
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    c.lastCode = code;
    return ForgetFolder::Failed;
  }
  return CommitCatalogueBatch(c) ? ForgetFolder::Done : ForgetFolder::Failed;
}

std::vector<CatalogueFile> ListCatalogueFiles(Catalogue& c) {
  std::vector<CatalogueFile> files;
  sqlite3_stmt* s = Prepared(c, kSelectFiles);
  if (!s) return files;
  while ((c.lastCode = sqlite3_step(s)) == SQLITE_ROW) {
    CatalogueFile f;
    f.path = {ColumnBytes(s, 0)};
    f.size = sqlite3_column_int64(s, 1);
    f.modifiedNs = sqlite3_column_int64(s, 2);
    const int kind = sqlite3_column_int(s, 3);
    // A number outside the enum, from a damaged row for instance, is read as None instead of being
    // cast to a value the enum does not have.
    f.kind = kind >= 0 && kind <= static_cast<int>(VoiceFileKind::Mixed)
                 ? static_cast<VoiceFileKind>(kind)
                 : VoiceFileKind::None;
    // NULL, which PutCatalogueFile stores for no failure, comes back as the empty string.
    f.failure = ColumnBytes(s, 4);
    f.changedNs = sqlite3_column_int64(s, 5);
    f.inode = static_cast<uint64_t>(sqlite3_column_int64(s, 6));
    files.push_back(std::move(f));
  }
  sqlite3_reset(s);
  return files;
}

bool BeginCatalogueBatch(Catalogue& c) {
  // Takes the write lock at once, so waiting for another writer happens here and not halfway
  // through the batch.
  return Execute(c, "BEGIN IMMEDIATE");
}

bool CommitCatalogueBatch(Catalogue& c) {
  if (Execute(c, "COMMIT")) return true;
  // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail. lastCode
  // keeps the commit's own error.
  sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// Writes the file's row and replaces all its voices. These are several statements, so call it
// inside a batch and roll back on false, or a file could be left with part of its voices. Two
// voices with the same slot break the primary key and fail the call.
bool PutCatalogueFile(Catalogue& c, const ReadFile& read) {
  sqlite3_stmt* s = Prepared(c, kUpsertFile);
  if (!s) return false;
  BindPath(s, 1, read.file.path);
  sqlite3_bind_int(s, 2, static_cast<int>(read.file.kind));
  sqlite3_bind_int64(s, 3, read.file.size);
  sqlite3_bind_int64(s, 4, read.file.modifiedNs);
  if (read.file.failure.empty())
    sqlite3_bind_null(s, 5);
  else
    sqlite3_bind_text(s, 5, read.file.failure.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 6, read.file.changedNs);
  sqlite3_bind_int64(s, 7, static_cast<int64_t>(read.file.inode));
  c.lastCode = sqlite3_step(s);
  // The upsert returns the row's id both for a new path and for a known one, so anything but a row
  // is a failure.
  if (c.lastCode != SQLITE_ROW) {
    sqlite3_reset(s);
    return false;
  }
  // Read before Finish, whose reset makes the row's columns invalid.
  const int64_t id = sqlite3_column_int64(s, 0);
  if (!Finish(c, s)) return false;
  // The old voices are deleted and not matched up: a file read again may have fewer, and slots
  // beyond the new ones would stay.
  sqlite3_stmt* clear = Prepared(c, kDeleteVoicesOfFile);
  if (!clear) return false;
  sqlite3_bind_int64(clear, 1, id);
  if (!Finish(c, clear)) return false;
  for (const FoundVoice& v : read.voices) {
    sqlite3_stmt* put = Prepared(c, kInsertVoice);
    if (!put) return false;
    sqlite3_bind_int64(put, 1, id);
    sqlite3_bind_int(put, 2, v.slot);
    sqlite3_bind_blob(put, 3, v.name.chars, v.name.length, SQLITE_TRANSIENT);
    sqlite3_bind_blob(put, 4, v.data.bytes, kVoiceBytes, SQLITE_TRANSIENT);
    // Computed from the voice's bytes, never taken from the caller, as features and tags are found
    // by it.
    sqlite3_bind_int64(put, 5, AsColumn(FingerprintVoice(v.data)));
    if (!Finish(c, put)) return false;
  }
  return true;
}

bool DropCatalogueFile(Catalogue& c, const DiskPath& path) {
  sqlite3_stmt* s = Prepared(c, kSelectFileId);
  if (!s) return false;
  BindPath(s, 1, path);
  c.lastCode = sqlite3_step(s);
  if (c.lastCode != SQLITE_ROW) {
    sqlite3_reset(s);
    // A path the catalogue does not hold counts as dropped; only an error returns false.
    return c.lastCode == SQLITE_DONE;
  }
  const int64_t id = sqlite3_column_int64(s, 0);
  sqlite3_reset(s);
  // The schema declares no foreign keys, so the voices have to be deleted by hand. Features and
  // tags stay, since copies in other files may share them; DropUnusedFeatures clears the features
  // later.
  for (Statement which : {kDeleteVoicesOfFile, kDeleteFile}) {
    sqlite3_stmt* d = Prepared(c, which);
    if (!d) return false;
    sqlite3_bind_int64(d, 1, id);
    if (!Finish(c, d)) return false;
  }
  return true;
}

// One entry for each distinct sound that has no features from the present engine and feature code.
// Raising either version therefore makes every sound due again, and copies of a voice are measured
// once.
std::vector<FeaturesDue> ListFeaturesDue(Catalogue& c) {
  std::vector<FeaturesDue> due;
  sqlite3_stmt* s = Prepared(c, kSelectFeaturesDue);
  if (!s) return due;
  sqlite3_bind_int(s, 1, kFmEngineVersion);
  sqlite3_bind_int(s, 2, kSoundFeaturesVersion);
  while ((c.lastCode = sqlite3_step(s)) == SQLITE_ROW) {
    // The copy below takes kVoiceBytes whatever the blob holds, so a row of another size has to be
    // passed over.
    if (sqlite3_column_bytes(s, 1) != kVoiceBytes) continue;
    FeaturesDue d;
    d.fingerprint = AsFingerprint(sqlite3_column_int64(s, 0));
    std::copy_n(static_cast<const uint8_t*>(sqlite3_column_blob(s, 1)), kVoiceBytes, d.data.bytes);
    due.push_back(d);
  }
  sqlite3_reset(s);
  return due;
}

namespace {

// Fills two neighbouring parameters, the category and then its labels, so the statements must keep
// them side by side. A sound without a category is stored as NULL with its labels set, which keeps
// it from being due again.
void BindCategory(sqlite3_stmt* s, int column, const SoundCategory& category) {
  if (category.category == kNoCategory)
    sqlite3_bind_null(s, column);
  else
    sqlite3_bind_int(s, column, category.category);
  sqlite3_bind_int64(s, column + 1, static_cast<int64_t>(category.labels));
}

}  // namespace

bool PutSoundFeatures(Catalogue& c, VoiceFingerprint fingerprint, const SoundFeatures& features,
                      const SoundCategory& category) {
  // Replaces the whole row of that fingerprint, so features from an older engine do not stay
  // beside the new ones.
  sqlite3_stmt* s = Prepared(c, kUpsertFeatures);
  if (!s) return false;
  sqlite3_bind_int64(s, 1, AsColumn(fingerprint));
  sqlite3_bind_int(s, 2, kFmEngineVersion);
  sqlite3_bind_int(s, 3, kSoundFeaturesVersion);
  sqlite3_bind_blob(s, 4, features.bytes, kFeatureBytes, SQLITE_TRANSIENT);
  BindCategory(s, 5, category);
  return Finish(c, s);
}

// Gives the sounds whose category was made with other labels, one page at a time. Pass the last
// fingerprint received as after to get the next page, or none to start at the beginning. Rows that
// cannot be decoded use up the limit too, so a page may hold fewer than most.
std::vector<CategoryDue> ListCategoriesDue(Catalogue& c, uint64_t labels,
                                           std::optional<VoiceFingerprint> after, int most) {
  std::vector<CategoryDue> due;
  sqlite3_stmt* s = Prepared(c, kSelectCategoriesDue);
  if (!s) return due;
  sqlite3_bind_int(s, 1, kFmEngineVersion);
  sqlite3_bind_int(s, 2, kSoundFeaturesVersion);
  sqlite3_bind_int64(s, 3, static_cast<int64_t>(labels));
  // Converted like the stored column, because the query compares and orders the signed values.
  // Left unbound it is NULL, and the query then takes every row.
  if (after) sqlite3_bind_int64(s, 4, AsColumn(*after));
  sqlite3_bind_int(s, 5, most);
  while ((c.lastCode = sqlite3_step(s)) == SQLITE_ROW) {
    CategoryDue d;
    d.fingerprint = AsFingerprint(sqlite3_column_int64(s, 0));
    if (DecodeFeatureRow(sqlite3_column_blob(s, 1), sqlite3_column_bytes(s, 1), d.features))
      due.push_back(d);
  }
  sqlite3_reset(s);
  return due;
}

bool PutSoundCategory(Catalogue& c, VoiceFingerprint fingerprint, const SoundCategory& category) {
  // An UPDATE, so a fingerprint without features changes nothing and still returns true.
  sqlite3_stmt* s = Prepared(c, kUpdateCategory);
  if (!s) return false;
  sqlite3_bind_int64(s, 1, AsColumn(fingerprint));
  BindCategory(s, 2, category);
  return Finish(c, s);
}

bool DropUnusedFeatures(Catalogue& c) {
  sqlite3_stmt* s = Prepared(c, kDeleteUnusedFeatures);
  return s && Finish(c, s);
}

// Counts only features of the present versions, those LoadFeatures would ask for; -1 when the
// question fails, as 0 is a real answer.
int64_t CountCatalogueSounds(Catalogue& c) {
  sqlite3_stmt* s = Prepared(c, kCountSounds);
  if (!s) return -1;
  sqlite3_bind_int(s, 1, kFmEngineVersion);
  sqlite3_bind_int(s, 2, kSoundFeaturesVersion);
  const int64_t count =
      (c.lastCode = sqlite3_step(s)) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_reset(s);
  return count;
}

int64_t CountCatalogueVoices(Catalogue& c) {
  sqlite3_stmt* s = Prepared(c, kCountVoices);
  if (!s) return -1;
  const int64_t count =
      (c.lastCode = sqlite3_step(s)) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_reset(s);
  return count;
}

bool PutCatalogueTag(Catalogue& c, const std::string& tag, VoiceFingerprint fingerprint) {
  // A new voice goes after the tag's highest place: with 1, 2 and 3 given and 2 dropped since, it
  // gets 4. Giving a tag twice keeps the first place.
  sqlite3_stmt* s = Prepared(c, kInsertTag);
  if (!s) return false;
  // Tags are stored as blobs like paths, so they are bound the same way; as text they would not
  // equal the stored values.
  BindPath(s, 1, {tag});
  sqlite3_bind_int64(s, 2, AsColumn(fingerprint));
  return Finish(c, s);
}

bool DropCatalogueTag(Catalogue& c, const std::string& tag, VoiceFingerprint fingerprint) {
  sqlite3_stmt* s = Prepared(c, kDeleteTag);
  if (!s) return false;
  // Bound as in PutCatalogueTag, or the comparison would find nothing. Dropping a tag the voice
  // does not have succeeds.
  BindPath(s, 1, {tag});
  sqlite3_bind_int64(s, 2, AsColumn(fingerprint));
  return Finish(c, s);
}

namespace {

using FileAt = std::unordered_map<int64_t, uint32_t>;
// Sorted by fingerprint: a third of a map's memory for 100,000 sounds.
using FeaturesAt = std::vector<std::pair<VoiceFingerprint, int32_t>>;

bool LoadFiles(Catalogue& c, LibraryIndex& index, FileAt& fileAt) {
  sqlite3_stmt* s = Prepared(c, kSelectIndexFiles);
  if (!s) return false;
  while ((c.lastCode = sqlite3_step(s)) == SQLITE_ROW) {
    // Maps the database's row id to the position the file is about to take, so it must be set
    // before the push.
    fileAt[sqlite3_column_int64(s, 0)] = static_cast<uint32_t>(index.files.size());
    const int kind = sqlite3_column_int(s, 2);
    index.files.push_back({ColumnBytes(s, 1), kind >= 1 && kind <= 3
                                                  ? static_cast<VoiceFileKind>(kind)
                                                  : VoiceFileKind::None});
  }
  sqlite3_reset(s);
  return c.lastCode == SQLITE_DONE;
}

bool LoadFeatures(Catalogue& c, LibraryIndex& index, FeaturesAt& featuresAt, int& skipped) {
  // An older schema opened for reading has no category columns, and a query naming them would not
  // even prepare. The other query gives NULL in the third column, so the loop reads both alike.
  const bool categorized = c.schema >= kCatalogueSchemaVersion;
  sqlite3_stmt* s =
      Prepared(c, categorized ? kSelectIndexFeatures : kSelectIndexFeaturesUncategorized);
  if (!s) return false;
  sqlite3_bind_int(s, 1, kFmEngineVersion);
  sqlite3_bind_int(s, 2, kSoundFeaturesVersion);
  // Only the first query has a third parameter. It returns NULL for a category made with other
  // labels, so outdated ones count as none.
  if (categorized) sqlite3_bind_int64(s, 3, static_cast<int64_t>(ReadCategoryLabels()));
  while ((c.lastCode = sqlite3_step(s)) == SQLITE_ROW) {
    SoundFeatures f;
    if (!DecodeFeatureRow(sqlite3_column_blob(s, 1), sqlite3_column_bytes(s, 1), f)) {
      // Skipped before anything is pushed: features and categories must stay equally long, as one
      // position serves both.
      ++skipped;
      continue;
    }
    featuresAt.push_back(
        {AsFingerprint(sqlite3_column_int64(s, 0)), static_cast<int32_t>(index.features.size())});
    index.features.push_back(f);
    // The type is tested because SQLite reads NULL as 0, which is a category's number.
    const int64_t category =
        sqlite3_column_type(s, 2) == SQLITE_INTEGER ? sqlite3_column_int64(s, 2) : kNoCategory;
    index.categories.push_back(category >= 0 && category < kVoiceCategoryCount
                                   ? static_cast<uint8_t>(category)
                                   : kNoCategory);
  }
  sqlite3_reset(s);
  // LoadVoices searches this by halves, and the query promises no order.
  std::sort(featuresAt.begin(), featuresAt.end());
  return c.lastCode == SQLITE_DONE;
}

// Needs the results of LoadFiles and LoadFeatures, since it turns row ids and fingerprints into
// positions in the index.
bool LoadVoices(Catalogue& c, LibraryIndex& index, const FileAt& fileAt,
                const FeaturesAt& featuresAt, int& skipped) {
  sqlite3_stmt* s = Prepared(c, kSelectIndexVoices);
  if (!s) return false;
  while ((c.lastCode = sqlite3_step(s)) == SQLITE_ROW) {
    const auto file = fileAt.find(sqlite3_column_int64(s, 0));
    LibraryVoice v;
    // A voice whose file was not loaded is left out too, so v.file always points at an entry of
    // index.files.
    if (file == fileAt.end() ||
        !DecodeVoiceRow(sqlite3_column_int64(s, 1), sqlite3_column_blob(s, 2),
                        sqlite3_column_bytes(s, 2), sqlite3_column_blob(s, 3),
                        sqlite3_column_bytes(s, 3), v)) {
      ++skipped;
      continue;
    }
    v.file = file->second;
    // INT32_MIN sorts before any real position, so the search for fingerprint 7 stops at (7, 12)
    // if that is there. Otherwise it stops at a later fingerprint or the end, and the check below
    // gives kNoFeatures.
    const auto features =
        std::lower_bound(featuresAt.begin(), featuresAt.end(), std::pair{v.fingerprint, INT32_MIN});
    v.features = features != featuresAt.end() && features->first == v.fingerprint ? features->second
                                                                                  : kNoFeatures;
    index.voices.push_back(v);
  }
  sqlite3_reset(s);
  return c.lastCode == SQLITE_DONE;
}

bool LoadTags(Catalogue& c, LibraryIndex& index) {
  sqlite3_stmt* s = Prepared(c, kSelectIndexTags);
  if (!s) return false;
  while ((c.lastCode = sqlite3_step(s)) == SQLITE_ROW)
    index.tags.push_back(
        {ColumnBytes(s, 0), AsFingerprint(sqlite3_column_int64(s, 1)), sqlite3_column_int64(s, 2)});
  sqlite3_reset(s);
  return c.lastCode == SQLITE_DONE;
}

}  // namespace

bool LoadLibraryIndex(Catalogue& c, LibraryIndex& index, int* skipped) {
  // Whatever the index held is gone even if loading fails; after a false return it may be filled
  // in part and must not be used.
  index = LibraryIndex{};
  int left = 0;
  // One read transaction: a scan in another process cannot land between.
  if (!Execute(c, "BEGIN")) return false;
  FileAt fileAt;
  FeaturesAt featuresAt;
  // Room made once: a vector that grows by doubling leaves the memory of
  // its smaller copies behind.
  if (sqlite3_stmt* s = Prepared(c, kCountIndexRows)) {
    // Only a saving of memory: if counting fails, the loading goes on and the vectors grow as they
    // need.
    if (sqlite3_step(s) == SQLITE_ROW) {
      index.voices.reserve(static_cast<size_t>(sqlite3_column_int64(s, 0)));
      index.features.reserve(static_cast<size_t>(sqlite3_column_int64(s, 1)));
      index.categories.reserve(index.features.capacity());
      featuresAt.reserve(index.features.capacity());
    }
    sqlite3_reset(s);
  }
  // The order is needed, as voices refer to files and features by position. The first failure
  // stops the rest.
  const bool ok = LoadFiles(c, index, fileAt) && LoadFeatures(c, index, featuresAt, left) &&
                  LoadVoices(c, index, fileAt, featuresAt, left) && LoadTags(c, index);
  const int code = c.lastCode;
  // Also after a failure, as an open transaction would make the next BEGIN fail and keep old pages
  // of the WAL in use.
  sqlite3_exec(c.db, "COMMIT", nullptr, nullptr, nullptr);
  c.lastCode = code;
  // The pages just read and the lookups are in the index now: let go of
  // them before the order by name takes its own room.
  sqlite3_db_release_memory(c.db);
  // Swapping with an empty container gives the memory back, where clear() may keep it.
  FileAt().swap(fileAt);
  FeaturesAt().swap(featuresAt);
  // Feature and voice rows together. They do not make the load fail, so the caller learns of them
  // only here.
  if (skipped) *skipped = left;
  if (ok) OrderVoicesByName(index);
  return ok;
}

// Speaks of the last recorded result, so ask right after the call that failed, before another
// overwrites it. When true, RebuildDamagedCatalogue is the way on.
bool CatalogueDamaged(Catalogue& c) {
  return IsDamage(c.lastCode);
}

std::string CatalogueError(Catalogue& c) {
  return sqlite3_errstr(c.lastCode);
}
