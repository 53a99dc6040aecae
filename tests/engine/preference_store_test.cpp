// Preference store: values by key in memory and in a file, what a crash keeps, failed saves,
// stores that can be read but not written, damaged files moved aside, stored values that are not 32-bit integers, keys that look like
// SQL, and the static facade.

#include "engine/prefs/preference_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/preferences.h"

namespace engine {
namespace {
namespace fs = std::filesystem;

// A directory of its own under the system temp directory, removed with its contents.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        // The process id separates test programs running at once, the counter separates
        // directories within one process, and the random number guards against a leftover from an
        // earlier process with the same id.
        m_path = fs::temp_directory_path() /
                 ("prefs-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-" +
                  std::to_string(std::random_device{}()));
        fs::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken write permission from the directory, and its entries could not be
        // deleted then. Both calls report through `ec`, so the destructor does not throw.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// A file that cannot be opened gives an empty string, the same as an empty file; callers that care
// about the difference check for existence first.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& content) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be opened by the store straight after. Existing content is replaced.
    std::ofstream(file, std::ios::binary) << content;
}

// Runs SQL on the file with a connection of its own, as another program would.
void RawSql(const fs::path& file, const std::string& text) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves just this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // Freeing a null pointer does nothing, so the success path needs no check.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Gives the error lines in the order they were logged. Warnings are left out, so a test that
// expects no errors can still pass with warnings in the log.
std::vector<std::string> Errors(const LogCapture& cap) {
    std::vector<std::string> lines;
    for (const LogLine& line : cap.Lines())
        if (line.level == LogLevel::Error) lines.push_back(line.text);
    return lines;
}

// Files in `dir` named like a moved-aside store (companion files left out).
std::vector<fs::path> MovedAside(const fs::path& dir) {
    // Matches prefs.db.damaged-20300102-030405 and the same name with -2 added. The whole name has
    // to match, which is what leaves out a companion ending in -wal.
    static const std::regex name(R"(prefs\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir))
        if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

class PreferenceFileTest : public ::testing::Test {
protected:
    TempDir dir;
    // Built from `dir`, so it must be declared after it. Nothing exists at this path until a test
    // creates it, and each test gets a fixture, and so a directory, of its own.
    fs::path file = dir.Path() / "prefs.db";
};

TEST(PreferenceStoreTest, InMemoryGetSetDefaultDelete) {
    auto store = PreferenceStore::InMemory();
    EXPECT_TRUE(store->InMemoryOnly());
    EXPECT_TRUE(store->Path().empty());

    EXPECT_EQ(store->GetInt("LEVEL1"), 0);
    // The second argument is what an absent key reads as; the line above shows it is 0 when not
    // given. Reading with a fallback does not store it, as the HasKey check below confirms.
    EXPECT_EQ(store->GetInt("LEVEL1", 7), 7);
    EXPECT_FALSE(store->HasKey("LEVEL1"));

    store->SetInt("LEVEL1", 5);
    store->SetInt("ZERO", 0);  // a stored 0 is present, unlike an absent key
    EXPECT_EQ(store->GetInt("LEVEL1", 7), 5);
    EXPECT_TRUE(store->HasKey("ZERO"));
    EXPECT_EQ(store->GetInt("ZERO", 7), 0);
    EXPECT_FALSE(store->HasKey("LEVEL"));  // no prefix matching

    store->DeleteKey("LEVEL1");
    // Deleting a key that was not stored is allowed and leaves the other keys alone.
    store->DeleteKey("NEVER");
    EXPECT_FALSE(store->HasKey("LEVEL1"));
    EXPECT_EQ(store->GetInt("LEVEL1", 7), 7);
    EXPECT_TRUE(store->HasKey("ZERO"));

    store->SetInt("OTHER", 1);
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("ZERO"));
    EXPECT_FALSE(store->HasKey("OTHER"));
    store->Commit();  // nothing to commit in memory
}

TEST_F(PreferenceFileTest, ValuesSurviveCloseAndReopen) {
    // Neither `data` nor `game` exists yet, so Open has to create the missing parent directories
    // itself.
    const fs::path nested = dir.Path() / "data" / "game" / "prefs.db";
    const std::vector<std::pair<std::string, int>> values = {
        {"ZERO", 0}, {"NEGATIVE", -42}, {"MIN", INT_MIN}, {"MAX", INT_MAX}, {"REWRITTEN", 2},
    };
    LogCapture cap;
    {
        auto store = PreferenceStore::Open(nested);
        ASSERT_FALSE(store->InMemoryOnly());
        EXPECT_EQ(store->Path(), nested);
        // REWRITTEN and DELETED are committed first and changed in the next frame, so the file
        // must take an update and a deletion of rows it already holds, not just new rows.
        store->SetInt("REWRITTEN", 1);
        store->SetInt("DELETED", 9);
        store->Commit();
        for (const auto& [key, value] : values) store->SetInt(key, value);
        store->DeleteKey("DELETED");
        // No Commit: closing commits the frame in progress.
    }
    {
        auto store = PreferenceStore::Open(nested);
        for (const auto& [key, value] : values) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(store->HasKey(key));
            // The fallback 99 is none of the stored values, so a lost key cannot pass for a kept
            // one; with the default of 0, ZERO could.
            EXPECT_EQ(store->GetInt(key, 99), value);
        }
        EXPECT_FALSE(store->HasKey("DELETED"));
        store->DeleteAll();
    }
    // The store above went out of scope without a Commit, so this also shows that closing saves a
    // DeleteAll.
    EXPECT_FALSE(PreferenceStore::Open(nested)->HasKey("ZERO"));
    EXPECT_TRUE(Errors(cap).empty());
    EXPECT_TRUE(MovedAside(nested.parent_path()).empty());

    // The file is kept in write-ahead-log mode, which the crash guarantees rely on.
    sqlite3* db = nullptr;
    // Write-ahead-log mode is recorded in the database file, so a separate connection can read it
    // back once the stores are closed.
    ASSERT_EQ(sqlite3_open(nested.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
    sqlite3_close(db);
}

// In a child process, opens the store at `file`, runs `frames` on it and dies by SIGKILL with
// the store still open, as the game would in a crash.
void CrashAfter(const fs::path& file, const std::function<void(PreferenceStore&)>& frames) {
    // The child gets a copy of the parent's memory, so whatever `frames` changes there, such as
    // the facade's current store, stays unchanged in the parent. Just the file carries over.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = PreferenceStore::Open(file);
        frames(*store);
        // SIGKILL cannot be caught, so no destructor runs and the store gets no chance to commit
        // on closing. The exit below is reached only if the signal fails, and the parent then
        // reports that the child did not crash.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child did not reach its crash";
}

TEST_F(PreferenceFileTest, CrashKeepsCommittedFramesAndLosesTheFrameInProgress) {
    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> frames;  // ends in the middle of a frame
        // An empty optional means the key must be absent after the crash, which is different from
        // being stored as 0.
        std::vector<std::pair<const char*, std::optional<int>>> expected;
    };
    const std::vector<Case> cases = {
        {"a committed value and its uncommitted change",
         [](PreferenceStore& store) {
             store.SetInt("LEVEL1", 3);
             store.Commit();
             store.SetInt("LEVEL1", 4);
         },
         {{"LEVEL1", 3}}},
        {"every kind of change in the lost frame",
         [](PreferenceStore& store) {
             store.SetInt("LEVEL1", 3);
             store.SetInt("KEPT", 7);
             store.SetInt("OTHER", 1);
             store.Commit();
             // A second committed frame shows that more than the first or the last commit
             // survives. The frame after it changes, adds, deletes and clears, and all of that
             // must vanish: LEVEL1 is expected as 3, not 4, and KEPT is back with 7.
             store.SetInt("LEVEL2", 2);
             store.Commit();
             store.SetInt("LEVEL1", 4);
             store.SetInt("NEW", 1);
             store.DeleteKey("KEPT");
             store.DeleteAll();
         },
         {{"LEVEL1", 3}, {"KEPT", 7}, {"OTHER", 1}, {"LEVEL2", 2}, {"NEW", std::nullopt}}},
        {"nothing ever committed",
         [](PreferenceStore& store) { store.SetInt("LEVEL1", 4); },
         {{"LEVEL1", std::nullopt}}},
        {"the facade's Save commits",
         [](PreferenceStore& store) {
             // The store is made current inside the child, so the parent's facade is not touched.
             Preferences::Use(&store);
             Preferences::SetInt("LEVEL1", 3);
             Preferences::Save();
             Preferences::SetInt("LEVEL1", 4);
         },
         {{"LEVEL1", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Removes the directory itself with everything a previous case left, including companion
        // files of its log. Open in the child then has to make the directory again.
        fs::remove_all(dir.Path(), ec);
        CrashAfter(file, c.frames);
        LogCapture cap;
        // This open recovers what the crashed process left behind. The checks after the loop
        // require it to do so without logging an error or treating the file as damaged.
        auto store = PreferenceStore::Open(file);
        for (const auto& [key, value] : c.expected) {
            SCOPED_TRACE(key);
            EXPECT_EQ(store->HasKey(key), value.has_value());
            if (value) {
                EXPECT_EQ(store->GetInt(key), *value);
            }
        }
        EXPECT_TRUE(Errors(cap).empty());
        EXPECT_TRUE(MovedAside(dir.Path()).empty());
    }
}

TEST_F(PreferenceFileTest, FailedSaveIsReportedOnceKeptInMemoryAndRetried) {
    struct Case {
        const char* name;
        // Takes the owning pointer by reference because both cases destroy the store, which has to
        // be closed before the file is opened again below.
        std::function<void(std::unique_ptr<PreferenceStore>&)> afterUnlock;
    };
    const std::vector<Case> cases = {
        {"by the next frame that writes",
         [](std::unique_ptr<PreferenceStore>& store) {
             // Writing an unrelated key is enough: this commit must also carry A and B from the
             // frames that failed, as the reopened store shows.
             store->SetInt("C", 4);
             store->Commit();
             store.reset();
         }},
        {"at close", [](std::unique_ptr<PreferenceStore>& store) { store.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        auto store = PreferenceStore::Open(file);
        store->SetInt("A", 1);
        store->Commit();

        // Another connection holds the write lock: this frame's writes cannot reach the file.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the
        // store's commits are refused until the ROLLBACK below.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        LogCapture cap;
        store->SetInt("A", 2);
        store->SetInt("B", 3);
        store->Commit();
        // A second failing frame overwrites a value still waiting from the first. B must end as 5,
        // in memory now and in the file later.
        store->SetInt("B", 5);
        store->Commit();
        EXPECT_EQ(store->GetInt("A"), 2);
        EXPECT_EQ(store->GetInt("B"), 5);
        const std::vector<std::string> errors = Errors(cap);
        // Two commits failed but one error is expected: a failure that goes on must not fill the
        // log frame after frame.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(file.string() + ": cannot save"), std::string::npos) << errors[0];
        // Ends the transaction and so frees the lock; this has to come before `afterUnlock`, which
        // expects its save to succeed.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        c.afterUnlock(store);
        EXPECT_TRUE(cap.Contains("saved again"));
        // The count is still the one from before the unlock, so the news of the recovery is not
        // logged as an error.
        EXPECT_EQ(Errors(cap).size(), 1u);
        auto reopened = PreferenceStore::Open(file);
        EXPECT_EQ(reopened->GetInt("A"), 2);
        EXPECT_EQ(reopened->GetInt("B"), 5);
    }
}

// What a directory entry holds, to compare a moved-aside entry with the original.
std::string Snapshot(const fs::path& path) {
    // A directory is described by the names directly inside it, such as "directory: inside";
    // anything else by its full content. The names are not sorted, which is enough for the single
    // entry used here.
    if (!fs::is_directory(path)) return ReadFile(path);
    std::string names = "directory:";
    for (const auto& entry : fs::directory_iterator(path)) {
        names += " " + entry.path().filename().string();
    }
    return names;
}

TEST_F(PreferenceFileTest, DamagedStoreIsMovedAsideAndReplacedByAFreshOne) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [](const fs::path& f) {
             // The fixed seed makes the same 4096 bytes on each run, so a failure can be repeated.
             std::mt19937 random(7);
             std::string bytes(4096, '\0');
             for (char& b : bytes) b = static_cast<char>(random());
             WriteFile(f, bytes);
         }},
        {"text", [](const fs::path& f) { WriteFile(f, "LEVEL1=3\nLEVEL2=0\n"); }},
        {"a database header over garbage",
         [](const fs::path& f) {
             // The length 16 is given so that the zero byte ending the header is kept; without it
             // the string would stop after 15 characters. The header alone looks right, so the
             // damage shows once the rest is read.
             WriteFile(f, std::string("SQLite format 3\0", 16) + std::string(2000, 'x'));
         }},
        {"garbage with a leftover write-ahead log",
         [](const fs::path& f) {
             // The log must travel with the file it belongs to; left behind, it would lie beside
             // the fresh store under that store's own log name.
             WriteFile(f, "not a database");
             WriteFile(fs::path(f.string() + "-wal"), "stale log");
         }},
        {"an empty file with a leftover write-ahead log",
         [](const fs::path& f) {
             // SQLite takes an empty file for a new, empty database, so the log beside it is the
             // one sign that there was data. The pair must be set aside instead of being used as a
             // fresh store.
             WriteFile(f, "");
             WriteFile(fs::path(f.string() + "-wal"), "a log that may hold the only copy");
         }},
        {"a store with damaged pages",
         [](const fs::path& f) {
             {
                 // The inner scope closes the store before its bytes are read, so that the rows
                 // are in the main file and not still in the log.
                 auto store = PreferenceStore::Open(f);
                 for (int i = 0; i < 2000; ++i) store->SetInt("KEY" + std::to_string(i), i);
             }
             std::string bytes = ReadFile(f);
             ASSERT_GT(bytes.size(), 3u * 4096u);
             // Overwrites bytes 8192 to 12287, the third block of 4096. The start of the file
             // stays intact, so a look at the header is not enough to find this damage; the 2000
             // keys are there to make the file long enough.
             std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, '\xA5');
             WriteFile(f, bytes);
         }},
        {"a database of something else",
         [](const fs::path& f) { RawSql(f, "CREATE TABLE prefs (name TEXT, score REAL)"); }},
        {"a directory", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(dir.Path(), ec);
        fs::create_directories(dir.Path());
        c.make(file);
        // Taken before Open, which moves the entry away and puts a new store at the same path.
        const std::string original = Snapshot(file);
        const fs::path wal = file.string() + "-wal";
        // The optional keeps a log that was absent apart from one that was empty, so the
        // comparison below runs just for cases that made one.
        const std::optional<std::string> originalWal =
            fs::exists(wal) ? std::optional(ReadFile(wal)) : std::nullopt;

        LogCapture cap;
        auto store = PreferenceStore::Open(file);
        const std::vector<fs::path> moved = MovedAside(dir.Path());
        ASSERT_EQ(moved.size(), 1u);
        // Compared without printing: the contents are binary.
        EXPECT_TRUE(Snapshot(moved[0]) == original) << "the moved entry differs from the original";
        if (originalWal) {
            EXPECT_TRUE(ReadFile(moved[0].string() + "-wal") == *originalWal);
        }
        const std::vector<std::string> errors = Errors(cap);
        ASSERT_EQ(errors.size(), 1u);
        // The single error has to name both the original path and the new one, so that a player
        // can find the old data.
        EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(moved[0].string()), std::string::npos) << errors[0];

        ASSERT_FALSE(store->InMemoryOnly());
        // LEVEL1 stands in the text case and KEY5 in the damaged-pages case; neither may be
        // salvaged into the new store.
        EXPECT_FALSE(store->HasKey("LEVEL1"));
        EXPECT_FALSE(store->HasKey("KEY5"));
        store->SetInt("LEVEL1", 3);
        // Closing writes the value out. The log is then cleared, so the last check covers just the
        // second open, which must find a healthy store and move nothing.
        store.reset();
        cap.Clear();
        EXPECT_EQ(PreferenceStore::Open(file)->GetInt("LEVEL1"), 3);
        EXPECT_TRUE(Errors(cap).empty());
    }
}

TEST_F(PreferenceFileTest, EachDamagedStoreIsMovedToANameOfItsOwn) {
    // Two damaged opens within the same second must not overwrite the first moved file.
    for (const char* garbage : {"first garbage", "second garbage"}) {
        WriteFile(file, garbage);
        // The returned store is a temporary and is closed at once, so the next round can put its
        // garbage over the fresh file.
        PreferenceStore::Open(file);
    }
    std::vector<std::string> contents;
    for (const fs::path& moved : MovedAside(dir.Path())) contents.push_back(ReadFile(moved));
    std::sort(contents.begin(), contents.end());
    // The names depend on the clock, so the contents are compared instead, sorted to be free of
    // the directory's order.
    EXPECT_EQ(contents, (std::vector<std::string>{"first garbage", "second garbage"}));
}

TEST_F(PreferenceFileTest, NowhereToKeepAStoreFallsBackToMemory) {
    WriteFile(dir.Path() / "blocker", "a file where a directory should be");
    // The first place has a regular file where its parent directory should be, so the directory
    // cannot be created; the second is an empty path. Both must give a working store with no path.
    for (const fs::path& place : {dir.Path() / "blocker" / "prefs.db", fs::path()}) {
        SCOPED_TRACE(place);
        LogCapture cap;
        auto store = PreferenceStore::Open(place);
        EXPECT_TRUE(store->InMemoryOnly());
        EXPECT_TRUE(store->Path().empty());
        const std::vector<std::string> errors = Errors(cap);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(place.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("in-memory"), std::string::npos) << errors[0];
        store->SetInt("LEVEL1", 3);
        store->Commit();
        EXPECT_EQ(store->GetInt("LEVEL1"), 3);
    }
    // The file in the way belongs to someone else as far as the store knows, so it must be neither
    // replaced nor moved.
    EXPECT_EQ(ReadFile(dir.Path() / "blocker"), "a file where a directory should be");
}

// The user nobody, whose permissions bind: root's do not.
constexpr uid_t kNobody = 65534;

// Gives `dir` and everything in it to nobody, so that permissions bind the player that
// RunAsPlayer runs when the tests run as root.
void GiveToPlayer(const fs::path& dir) {
    // Without root the child runs as the same user who made the files, so permissions bind it
    // already and no change of owner is needed.
    if (geteuid() != 0) return;
    ASSERT_EQ(chown(dir.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0);
}

// Runs `work` in a child process as a normal user (nobody when the tests run as root)
// and returns what it wrote, or a text saying why it could not run.
std::string RunAsPlayer(const std::function<std::string()>& work) {
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        // Each process closes the end it does not use: the child writes the report and the parent
        // reads it.
        close(ends[0]);
        std::string report;
        // The order matters: groups and group id are dropped while the process is still root,
        // because after setuid it no longer has the right to change them.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            report = "cannot become nobody";
        else
            report = work();
        const ssize_t written = write(ends[1], report.data(), report.size());
        // Leaves without running destructors or exit handlers. The child has a copy of the test's
        // TempDir, whose destructor would delete the directory the parent is still using. A partly
        // written report is turned into exit code 1.
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    // While the parent holds a writing end open, its read would not see the end of the data, and
    // the loop below would wait for ever.
    close(ends[1]);
    std::string report;
    char chunk[1024];
    // Reads to the end before waiting for the child; the other way round, a report larger than the
    // pipe's buffer would leave both processes waiting for each other.
    for (ssize_t got; (got = read(ends[0], chunk, sizeof chunk)) > 0;) report.append(chunk, static_cast<size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the player's process failed: " + report;
    return report;
}

std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted to let two listings be compared
    // directly.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PreferenceFileTest, AStoreThatCanBeReadButNotWrittenIsReadAndLeftAsItIs) {
    using fs::perms;
    struct Case {
        const char* name;
        perms filePerms, folderPerms;
    };
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    // On a folder the execute bits allow reaching the files inside. Without them the store could
    // not even be read, and this would be a different test.
    const perms readOnlyFolder = readOnly | perms::owner_exec | perms::group_exec | perms::others_exec;
    const Case cases[] = {
        {"a read-only store in a read-only folder", readOnly, readOnlyFolder},
        {"a read-only store in a writable folder", readOnly, readOnlyFolder | perms::owner_write},
        {"a writable store in a read-only folder", readOnly | perms::owner_write, readOnlyFolder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Deleting entries needs write permission on the folder, so it is given back before the
        // previous case's files are removed.
        fs::permissions(dir.Path(), perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir.Path(), ec);
        fs::create_directories(dir.Path());
        {
            auto store = PreferenceStore::Open(file);
            store->SetInt("SCORES", 7);
            store->SetInt("LEVEL1", 3);
        }
        const std::vector<std::string> before = Listing(dir.Path());
        // After a clean close just the database file is left. The listing at the end is compared
        // with this one, so a log or a moved file made by the player would show.
        ASSERT_EQ(before, std::vector<std::string>{"prefs.db"});
        const std::string bytes = ReadFile(file);
        // The owner is changed first, so that the owner bits set in the next two lines are the
        // ones that apply to the player.
        GiveToPlayer(dir.Path());
        fs::permissions(file, c.filePerms);
        fs::permissions(dir.Path(), c.folderPerms);

        const std::string report = RunAsPlayer([this] {
            // The capture lives in the child, and its lines would be lost with that process; they
            // are added to the report to reach the parent.
            LogCapture cap;
            auto store = PreferenceStore::Open(file);
            std::string seen = "SCORES=" + std::to_string(store->GetInt("SCORES")) +
                               " LEVEL1=" + std::to_string(store->GetInt("LEVEL1")) +
                               (store->InMemoryOnly() ? " in memory" : " on file");
            store->SetInt("SCORES", 8);  // a frame of play: kept in memory only
            store->Commit();
            seen += " then SCORES=" + std::to_string(store->GetInt("SCORES"));
            // Closing comes before the log is read, so anything logged while closing is in the
            // report as well.
            store.reset();
            for (const LogLine& line : cap.Lines())
                seen += std::string("\n") + (line.level == LogLevel::Warning ? "warning: " : "other: ") + line.text;
            return seen;
        });
        fs::permissions(dir.Path(), perms::owner_all, fs::perm_options::add);

        // Comparing the whole report also fixes how much is logged: one warning and nothing after
        // it, although a frame was committed and the store was closed. The 2 values are SCORES and
        // LEVEL1, counted before play.
        EXPECT_EQ(report, "SCORES=7 LEVEL1=3 in memory then SCORES=8\nwarning: Preferences: " + file.string() +
                              ": can be read but not written (no write permission); its 2 stored value(s) are in "
                              "play, but progress will not be kept");
        EXPECT_EQ(Listing(dir.Path()), before) << "nothing may be written or moved beside the store";
        EXPECT_TRUE(ReadFile(file) == bytes) << "the store's file changed";
    }
}

TEST_F(PreferenceFileTest, AFolderWhereNoStoreCanBeMadeKeepsTheStoreInMemory) {
    const fs::path locked = dir.Path() / "locked";
    fs::create_directories(locked);
    GiveToPlayer(dir.Path());
    // The folder can be read and entered but not written, so the store's file cannot be created
    // there.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string report = RunAsPlayer([&locked] {
        LogCapture cap;
        auto store = PreferenceStore::Open(locked / "prefs.db");
        // Just the number of errors is brought back, since the child's log does not reach the
        // parent.
        return std::string(store->InMemoryOnly() ? "in memory" : "on file") + ", errors: " +
               std::to_string(Errors(cap).size());
    });
    EXPECT_EQ(report, "in memory, errors: 1");
    EXPECT_TRUE(fs::is_empty(locked));
}

TEST_F(PreferenceFileTest, StoredValuesThatAreNotIntegersReadAsAbsentAndStayInTheFile) {
    // The value column is declared without a type, so SQLite keeps each value in the type it was
    // given. 2147483648 and -2147483649 lie one step outside the 32-bit range. The key with a line
    // break is put together with char(10).
    RawSql(file,
           "CREATE TABLE prefs (key TEXT PRIMARY KEY, value);"
           "INSERT INTO prefs VALUES ('MAX', 2147483647), ('MIN', -2147483648),"
           " ('ABOVE', 2147483648), ('BELOW', -2147483649), ('REAL', 1.5), ('TEXT', 'three'),"
           " ('BLOB', x'00ff'), ('NULL', NULL), ('BAD' || char(10) || 'LINE', 'x');");
    struct Case {
        std::string key;
        std::optional<int> value;  // none: read as absent, with one warning
        std::string shown;         // the key as the warning shows it
    };
    const std::vector<Case> cases = {
        {"MAX", INT_MAX, "MAX"},    {"MIN", INT_MIN, "MIN"},   {"ABOVE", {}, "ABOVE"},
        {"BELOW", {}, "BELOW"},     {"REAL", {}, "REAL"},      {"TEXT", {}, "TEXT"},
        {"BLOB", {}, "BLOB"},       {"NULL", {}, "NULL"},      {"BAD\nLINE", {}, "BAD\\x0ALINE"},
    };
    LogCapture cap;
    {
        auto store = PreferenceStore::Open(file);
        EXPECT_FALSE(store->InMemoryOnly());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(store->HasKey(c.key), c.value.has_value());
            // An unusable value gives the caller's fallback, 99, exactly as a missing key does; it
            // is not cut down to fit an int.
            EXPECT_EQ(store->GetInt(c.key, 99), c.value.value_or(99));
            // The quotes around the key keep one key from matching inside another. The line break
            // must appear as \x0A, so that a key cannot split a log line in two.
            const std::string named = file.string() + ": key \"" + c.shown + "\"";
            int warnings = 0;
            for (const LogLine& line : cap.Lines()) {
                // The comparison adds 1 or 0. The log is not cleared between cases, and HasKey and
                // GetInt have both run by now, so a count of 1 shows that asking twice does not
                // warn twice.
                warnings += line.level == LogLevel::Warning && line.text.find(named) != std::string::npos;
            }
            EXPECT_EQ(warnings, c.value ? 0 : 1);
        }
        // A value that reads as absent can still be replaced or deleted; the query below expects
        // ABOVE=1 and no row for TEXT.
        store->SetInt("ABOVE", 1);
        store->DeleteKey("TEXT");
    }
    EXPECT_TRUE(Errors(cap).empty());
    EXPECT_TRUE(MovedAside(dir.Path()).empty());

    // Untouched rows are kept as they were; written and deleted ones reached the file.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    // quote() shows each value as an SQL literal, so its type can be seen: text in quotes, a blob
    // as X'00FF'. It also turns NULL into the word NULL; joining a bare NULL would make the whole
    // row NULL.
    const char* query = "SELECT key || '=' || quote(value) FROM prefs ORDER BY key";
    ASSERT_EQ(sqlite3_prepare_v2(db, query, -1, &rows, nullptr), SQLITE_OK);
    std::vector<std::string> found;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    const std::vector<std::string> expected = {
        "ABOVE=1", "BAD\nLINE='x'", "BELOW=-2147483649", "BLOB=X'00FF'",
        "MAX=2147483647", "MIN=-2147483648", "NULL=NULL", "REAL=1.5",
    };
    EXPECT_EQ(found, expected);
}

TEST_F(PreferenceFileTest, KeysThatLookLikeSqlAreStoredAsPlainKeys) {
    // Besides SQL fragments, these are a parameter name, the LIKE wildcards, the empty key,
    // non-ASCII text and a key with a zero byte in it. The last is three bytes long and must stay
    // distinct from "a", which it would become if cut at the zero.
    const std::vector<std::string> keys = {
        "x'); DROP TABLE prefs; --",
        "'; DELETE FROM prefs; --",
        "it's",
        "\"quoted\"",
        "?1",
        "%",
        "_",
        "",
        "ключ",
        std::string("a\0b", 3),
        "a",
    };
    {
        auto store = PreferenceStore::Open(file);
        // Values start at 1, so none of them equals the 0 that GetInt gives for an absent key.
        for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 1);
    }
    for (int round = 0; round < 2; ++round) {
        auto store = PreferenceStore::Open(file);
        for (size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(keys[i]);
            // The first round finds all the keys and then deletes the first one; the second must
            // miss that key and no other. The deletion in the second round meets a key that is
            // already gone.
            const bool deleted = round == 1 && i == 0;
            EXPECT_EQ(store->HasKey(keys[i]), !deleted);
            EXPECT_EQ(store->GetInt(keys[i]), deleted ? 0 : static_cast<int>(i) + 1);
        }
        // "x" is what the first key would become if its quote ended the SQL string.
        EXPECT_FALSE(store->HasKey("x"));
        store->DeleteKey(keys[0]);
    }
}

TEST(PreferencesTest, WithoutAStoreReadsGiveDefaultsAndWritesWarn) {
    // Detaches any store an earlier test may have made current, since the facade's state is shared
    // by the whole process.
    Preferences::Use(nullptr);
    LogCapture cap;
    EXPECT_EQ(Preferences::GetInt("LEVEL1"), 0);
    EXPECT_EQ(Preferences::GetInt("LEVEL1", 5), 5);
    EXPECT_FALSE(Preferences::HasKey("LEVEL1"));
    // Reads without a store are silent, unlike the writes below.
    EXPECT_TRUE(cap.Lines().empty());

    const std::vector<std::function<void()>> writes = {
        [] { Preferences::SetInt("LEVEL1", 3); },
        [] { Preferences::DeleteKey("LEVEL1"); },
        [] { Preferences::DeleteAll(); },
        [] { Preferences::Save(); },
    };
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        // Cleared for each call, so each kind of write must give one warning of its own; a single
        // warning for all of them would fail here.
        cap.Clear();
        writes[i]();
        ASSERT_EQ(cap.Lines().size(), 1u);
        EXPECT_EQ(cap.Lines()[0].level, LogLevel::Warning);
        EXPECT_EQ(cap.Lines()[0].text.rfind("Preferences: no store; ", 0), 0u) << cap.Lines()[0].text;
    }
    // The dropped SetInt left nothing behind: the fallback is still what comes back.
    EXPECT_EQ(Preferences::GetInt("LEVEL1", 5), 5);
}

TEST(PreferencesTest, CallsReachTheCurrentStore) {
    auto first = PreferenceStore::InMemory();
    auto second = PreferenceStore::InMemory();
    LogCapture cap;
    // The facade is handed a plain pointer; the test keeps ownership, so the store must outlive
    // its use or, as at the end, be dropped by the facade when destroyed.
    Preferences::Use(first.get());
    EXPECT_EQ(Preferences::Current(), first.get());
    Preferences::SetInt("LEVEL1", 3);
    Preferences::SetInt("LEVEL2", 4);
    Preferences::DeleteKey("LEVEL2");
    EXPECT_EQ(first->GetInt("LEVEL1"), 3);
    EXPECT_FALSE(first->HasKey("LEVEL2"));
    EXPECT_EQ(Preferences::GetInt("LEVEL1", 9), 3);
    EXPECT_TRUE(Preferences::HasKey("LEVEL1"));

    Preferences::Use(second.get());
    EXPECT_FALSE(Preferences::HasKey("LEVEL1"));
    // Written directly to the second store and cleared through the facade, which shows that both
    // reach the same data. The first store still has its 3, so DeleteAll touches the current store
    // alone.
    second->SetInt("LEVEL1", 8);
    Preferences::DeleteAll();
    EXPECT_FALSE(second->HasKey("LEVEL1"));
    EXPECT_EQ(first->GetInt("LEVEL1"), 3);
    EXPECT_TRUE(cap.Lines().empty());

    // A destroyed store stops being current instead of dangling.
    second.reset();
    EXPECT_EQ(Preferences::Current(), nullptr);
    // Reads go back to the fallback. The first store is still alive with LEVEL1 = 3, but the
    // facade does not return to it by itself.
    EXPECT_EQ(Preferences::GetInt("LEVEL1", 9), 9);
}

}  // namespace
}  // namespace engine
