// The history listed without a window: one line a job, newest first, since a date; targets
// and dates that are wrong said so, and nothing made. A list only reads: it writes nothing in a
// history, in another program's file or beside them, reads what it may not write and does not
// wait on a writer.

#include "history/history_listing.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "core/common/display_forms.h"
#include "history/history_place.h"
#include "history/sqlite_job_store.h"
#include "history_test_jobs.h"
#include "support/test_files.h"

namespace chromaflow {
namespace {

using testing::kMay2024;
constexpr std::int64_t kHour = 3600LL * 1000;

// Local time is UTC for these cases.
struct HistoryListing : ::testing::Test {
  std::string zone;
  bool hadZone = false;
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) hadZone = true, zone = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override {
    if (hadZone)
      ::setenv("TZ", zone.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
};

TEST_F(HistoryListing, OneLineAJobNewestFirstSinceTheDateGiven) {
  testing::TempDir dir;
  const std::string path = dir.file("history.sqlite");
  {
    SqliteJobStore store(path, {.machine = "atelier-1"});
    store.open();
    StoredJob hall = testing::sampleJob("Hall\td'entrée", kMay2024 + 14 * kHour + 12 * 60'000);
    store.finishJob(store.beginJob(hall), hall);
    store.beginJob(testing::sampleJob("Cave", kMay2024 + 50 * kHour, testing::paintedRecord(25), "atelier-2"));
    store.beginJob(testing::sampleJob("Garage", kMay2024 - 30 * kHour));
  }
  std::ostringstream out, err;
  ASSERT_EQ(listHistory(path, std::nullopt, out, err), 0) << err.str();
  const JobFigures whole = figuresOf(testing::wholeWall());
  std::istringstream lines(out.str());
  std::vector<std::string> listed;
  for (std::string line; std::getline(lines, line);) listed.push_back(line);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].rfind("2024-05-03 02:00\tatelier-2\tCave\t", 0), 0u) << listed[0];
  EXPECT_NE(listed[0].find("\t[en cours] "), std::string::npos) << listed[0];
  EXPECT_EQ(listed[1], "2024-05-01 14:12\tatelier-1\tHall d'entrée\t" + F2(whole.areaPainted) + "\t" +
                           F2(whole.litresP1) + "\t" + F2(whole.litresP2) + "\t" +
                           verdictText(judgeJob(testing::wholeWall(), 2)));
  EXPECT_EQ(listed[2].rfind("2024-04-29 18:00\tatelier-1\tGarage\t", 0), 0u) << listed[2];

  std::ostringstream since;
  ASSERT_EQ(listHistory(path, std::string("2024-05-01"), since, err), 0);
  EXPECT_EQ(since.str(), listed[0] + "\n" + listed[1] + "\n");
  std::ostringstream later;
  ASSERT_EQ(listHistory(path, std::string("2024-05-01T14:13"), later, err), 0);
  EXPECT_EQ(later.str(), listed[0] + "\n");
}

TEST_F(HistoryListing, DatesAreReadAsTheOperatorWritesThem) {
  EXPECT_EQ(historyDate("2024-05-01"), kMay2024);
  EXPECT_EQ(historyDate("2024-05-01 14:30"), kMay2024 + 14 * kHour + 30 * 60'000);
  EXPECT_EQ(historyDate("2024-05-01T14:30"), kMay2024 + 14 * kHour + 30 * 60'000);
  EXPECT_EQ(historyDate("2024-02-29"), kMay2024 - 62 * 24 * kHour);
  EXPECT_EQ(historyDate("1970-01-01"), 0);
  for (const char* wrong : {"", "2024-5-1", "2024-02-30", "2023-02-29", "2024-13-01", "2024-05-01 24:00",
                            "01/05/2024", "2024-05-01x", "2024-05-01 14:30:00", "hier", "-001-01-01", "+202-01-01",
                            " 202-01-01", "0000-01-01", "2024-+5-01", "2024-05- 1", "2024-05-01 -1:30", "20240-5-01"})
    EXPECT_EQ(historyDate(wrong), std::nullopt) << wrong;
}

TEST_F(HistoryListing, AWrongTargetOrDateIsSaidAndNothingIsMade) {
  testing::TempDir dir;
  std::ostringstream out, err;
  EXPECT_EQ(listHistory(dir.file("nowhere.sqlite"), std::nullopt, out, err), 1);
  EXPECT_NE(err.str().find("n'existe pas"), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere.sqlite")));

  testing::writeBytes(dir.file("damaged.sqlite"), std::string(2048, 'x'));
  err.str("");
  EXPECT_EQ(listHistory(dir.file("damaged.sqlite"), std::nullopt, out, err), 1);
  EXPECT_NE(err.str().find("est endommagé"), std::string::npos) << err.str();

  err.str("");
  EXPECT_EQ(listHistory(dir.file("damaged.sqlite"), std::string("mardi"), out, err), 1);
  EXPECT_NE(err.str().find("Date illisible : « mardi »"), std::string::npos) << err.str();

  err.str("");
  EXPECT_EQ(listHistory("host=" + dir.path().string() + " port=5499 user=chromaflow dbname=postgres", std::nullopt,
                        out, err),
            1);
  EXPECT_NE(err.str().find("ne répond pas"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "");
}

// A history the program wrote, its writer gone: one job, "Hall".
std::string historyOfOneJob(const std::string& path) {
  SqliteJobStore store(path);
  store.open();
  store.beginJob(testing::sampleJob("Hall", kMay2024));
  return path;
}

// What listing the target printed, its status as expected.
std::string listed(const std::string& target, int status = 0) {
  std::ostringstream out, err;
  EXPECT_EQ(listHistory(target, std::nullopt, out, err), status) << err.str();
  return out.str() + err.str();
}

// Another program's connection to the file; a transaction it begins is held until it goes.
struct AnotherConnection {
  sqlite3* db = nullptr;
  AnotherConnection(const std::string& path, const char* sql) {
    sqlite3_open(path.c_str(), &db);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  }
  ~AnotherConnection() { sqlite3_close(db); }
};

TEST_F(HistoryListing, TargetsThatKeepNothingAreRefusedAndAPathHoldingAnEqualsSignIsAPath) {
  for (const char* nothing : {"", " ", ":memory:", "file:history.sqlite", "FILE:/chantiers/h.sqlite?mode=ro", "/chantiers/h/"})
    EXPECT_TRUE(historyTargetProblem(nothing)) << nothing;
  for (const char* server : {"postgresql://peintre@atelier/chromaflow", "host=atelier dbname=chromaflow", " dbname = c"})
    EXPECT_TRUE(namesServer(server) && !historyTargetProblem(server)) << server;
  // The program's --history and its "Historique" dialog, which take a server only, refuse them.
  for (const char* path : {"/chantiers/lot=3/history.sqlite", "./lot=3.sqlite", "/chantiers/host=atelier"})
    EXPECT_TRUE(!namesServer(path) && !historyTargetProblem(path) && sharedHistoryProblem(path)) << path;
}

TEST_F(HistoryListing, AMistypedConnectionReadAsAPathIsQuotedWithoutItsPassword) {
  for (const std::string mistyped :
       {"postgre://peintre:s3cret@atelier/chromaflow", "postgres:/peintre:s3cret@atelier/chromaflow"}) {
    const std::string said = listed(mistyped, 1) + historyTargetProblem(mistyped + "/").value_or("") +
                             sharedHistoryProblem(mistyped).value_or("");
    EXPECT_NE(said.find("peintre:***@atelier/chromaflow » n'existe pas"), std::string::npos) << said;
    EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
  }
}

TEST_F(HistoryListing, AnotherProgramsFileIsLeftByteForByteAsItWasByAListAndByAWrite) {
  testing::TempDir dir;
  const std::string other = dir.file("clients.sqlite");
  AnotherConnection(other, "CREATE TABLE clients (name TEXT)");
  const auto before = testing::folderContents(dir);
  EXPECT_NE(listed(other, 1).find("n'est pas un historique des travaux"), std::string::npos);
  {
    const auto writer = writerFor(other);
    writer->finish(writer->begin(testing::sampleJob("Hall", kMay2024)), testing::sampleJob("Hall", kMay2024));
    writer->settle(std::chrono::seconds(10));
    EXPECT_NE(writer->state().lastError.find("n'est pas un historique"), std::string::npos);
  }
  EXPECT_EQ(testing::folderContents(dir), before);
}

TEST_F(HistoryListing, AListWritesNothingInAReadOnlyHistoryOrAnEmptyFileAndWaitsOnNoWriter) {
  testing::TempDir dir;
  // Nothing beside a read-only history either: a -shm would take its mode and stop its writer.
  const std::string path = historyOfOneJob(dir.file("history.sqlite"));
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  testing::writeBytes(dir.file("empty.sqlite"), "");
  const auto before = testing::folderContents(dir);
  EXPECT_NE(listed(path).find("\tHall\t"), std::string::npos);
  EXPECT_EQ(listed(dir.file("empty.sqlite")), "");
  EXPECT_EQ(testing::folderContents(dir), before);

  // What another program holds and has not committed is not waited for, nor listed.
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  const AnotherConnection holding(path, "BEGIN IMMEDIATE; UPDATE jobs SET project_name = 'Pendant'");
  EXPECT_NE(listed(path).find("\tHall\t"), std::string::npos);
}

// A history read as it stands (no lock: nobody here may write it) that another account then
// writes: the next list is read afresh, the jobs it added included.
TEST_F(HistoryListing, AHistoryReadAsItStandsIsReadAfreshAtEachList) {
  testing::TempDir dir;
  const std::string path = historyOfOneJob(dir.file("history.sqlite"));
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  SqliteJobStore reader(path, {}, SqliteJobStore::Access::Reading);
  reader.open();
  ASSERT_EQ(reader.list(std::nullopt, "", SqliteJobStore::kNoLimit).size(), 1u);
  {
    // The other account's writer (root here, whom the file's mode does not stop) adds a job.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    SqliteJobStore writer(path);
    writer.open();
    writer.beginJob(testing::sampleJob("Couloir", kMay2024 + 3600'000));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  }
  const auto jobs = reader.list(std::nullopt, "", SqliteJobStore::kNoLimit);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].projectName, "Couloir");
}

TEST_F(HistoryListing, AHistoryInAFolderThatMayNotBeWrittenIsListed) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as root, whom a folder's permissions do not bind";
  testing::TempDir dir;
  const std::string folder = testing::freshFolder(dir, "lecture");
  const std::string path = historyOfOneJob(folder + "history.sqlite");
  const auto before = testing::folderContents(folder);
  ::chmod(folder.c_str(), 0555);
  const std::string lines = listed(path);
  ::chmod(folder.c_str(), 0755);  // for the folder to be removed
  EXPECT_NE(lines.find("\tHall\t"), std::string::npos);
  EXPECT_EQ(testing::folderContents(folder), before);
}

}  // namespace
}  // namespace chromaflow
