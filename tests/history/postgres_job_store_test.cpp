// The shared history on a PostgreSQL server of the test's own: the same jobs list and read back
// as in the workshop PC's file; the server stopped in the middle of a job, and the job arriving
// once it is back; two machines writing to it at once; the rights the server keeps; a server
// that goes quiet, or never answers.

#include "history/postgres_job_store.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <sstream>
#include <thread>
#include <variant>

#include "core/common/text_file.h"
#include "history/history_listing.h"
#include "history/history_reader.h"
#include "history/history_writer.h"
#include "history/sqlite_job_store.h"
#include "sim/harness/replay.h"
#include "sim/harness/simulation.h"
#include "history_test_jobs.h"
#include "postgres_server.h"
#include "support/test_files.h"

namespace chromaflow {
namespace {

using namespace std::chrono_literals;
using testing::expectSameJob;
using testing::PostgresServer;
using testing::sampleJob;

constexpr std::int64_t kDay = 24LL * 3600 * 1000;
using testing::kMay2024;

struct SharedHistory : ::testing::Test {
  PostgresServer server;
  void SetUp() override {
    if (!server.problem().empty()) GTEST_SKIP() << "No PostgreSQL server for this test: " << server.problem();
  }
  // A statement run as the server's owner, or as `role`; the server's error, empty when none.
  std::string sql(const std::string& statement, const std::string& role = "") const {
    PGconn* conn = PQconnectdb((server.connection() + (role.empty() ? "" : " user=" + role)).c_str());
    PGresult* result = PQexec(conn, statement.c_str());
    const ExecStatusType status = PQresultStatus(result);
    std::string error = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? "" : PQerrorMessage(conn);
    if (error.empty() && status == PGRES_COMMAND_OK && std::string(PQcmdTuples(result)) == "0") error = "0 rows";
    PQclear(result);
    PQfinish(conn);
    return error;
  }
};

// A server that takes the connection and never says a word: a listening socket nobody accepts
// from.
struct SilentServer {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = 0;
  SilentServer() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(socket, 8) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
  }
  ~SilentServer() { ::close(socket); }
  // A connection that would wait 60 s for the server to answer.
  std::string connection() const {
    return "host=127.0.0.1 port=" + std::to_string(port) + " user=peintre dbname=chromaflow connect_timeout=60";
  }
};

TEST_F(SharedHistory, TheSameJobsListAndReadBackAsInThePCsFile) {
  testing::TempDir dir;
  SqliteJobStore file(dir.file("history.sqlite"), {.machine = "atelier-1"});
  PostgresJobStore shared(server.connection(), {.machine = "atelier-1"});
  file.open();
  shared.open();
  const JobRecord early = testing::paintedRecord(25);
  const char* projects[] = {"Façade nord", "Hall 100%", "Hall_B", "hall C", "Fa\xe7" "ade sud"};
  for (JobStore* store : std::initializer_list<JobStore*>{&file, &shared}) {
    for (int i = 0; i < 5; ++i) {
      StoredJob job = sampleJob(projects[i], kMay2024 + (i % 3) * kDay, i % 2 ? early : testing::wholeWall());
      job.uid = "atelier-1-" + std::to_string(i);
      const std::int64_t id = store->beginJob(job);
      if (i == 1) continue;  // left running
      store->updateJob(id, sampleJob(projects[i], kMay2024 + (i % 3) * kDay));
      job.status = i == 3 ? JobStatus::Interrupted : JobStatus::Finished;
      store->finishJob(id, job);
    }
  }
  for (const auto& [since, search] : std::vector<std::pair<std::optional<std::int64_t>, std::string>>{
           {std::nullopt, ""}, {kMay2024 + kDay, ""}, {std::nullopt, "hall"}, {std::nullopt, "100%"},
           {std::nullopt, "l_"}, {std::nullopt, "Façade"}, {kMay2024, "Durand"}, {std::nullopt, "'); --"}}) {
    const std::vector<JobSummary> listed = file.list(since, search);
    EXPECT_EQ(shared.list(since, search), listed) << search;
    EXPECT_EQ(shared.list(since, search, 2), file.list(since, search, 2)) << search;
  }
  const std::vector<JobSummary> all = file.list(std::nullopt, "");
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all.back().projectName, "Façade nord");
  EXPECT_EQ(all[1].projectName, "Façade sud") << "read as Windows-1252 by both";
  for (const JobSummary& job : all) {
    const StoredJob there = shared.load(job.id);
    expectSameJob(there, file.load(job.id));
    EXPECT_EQ(there.status, job.status);
  }
  EXPECT_EQ(shared.closeUnfinished(), 1);
  EXPECT_EQ(shared.load(all[3].id).status, JobStatus::Interrupted);
}

// Every state of a job handed to two histories at once.
class BothHistories : public JobHistory {
 public:
  BothHistories(JobHistory& a, JobHistory& b) : a_(a), b_(b) {}
  Ticket begin(StoredJob job) override {
    job.uid = newJobUid("atelier-1", job.startedMs);  // the same job in both
    tickets_.emplace_back(a_.begin(job), b_.begin(job));
    return tickets_.size() - 1;
  }
  void update(Ticket t, StoredJob job) override {
    a_.update(tickets_[t].first, job);
    b_.update(tickets_[t].second, std::move(job));
  }
  void finish(Ticket t, StoredJob job) override {
    a_.finish(tickets_[t].first, job);
    b_.finish(tickets_[t].second, std::move(job));
  }
  std::string statusLine() const override { return a_.statusLine(); }
  bool inTrouble() const override { return a_.inTrouble() || b_.inTrouble(); }

 private:
  JobHistory &a_, &b_;
  std::vector<std::pair<Ticket, Ticket>> tickets_;
};

TEST_F(SharedHistory, TheKeptReplaysAreListedAlikeFromThePCsFileAndTheServer) {
  testing::TempDir dir;
  const std::string file = dir.file("history.sqlite");
  {
    auto onFile = writerFor(file);
    auto onServer = writerFor(server.connection());
    BothHistories both(*onFile, *onServer);
    const std::string golden = CHROMAFLOW_GOLDEN;
    for (const auto& [project, replay] : {std::pair{std::string(CHROMAFLOW_EXAMPLES) + "/wall.prv", golden + "/painting.replay"},
                                          std::pair{golden + "/full_hose.prv", golden + "/full_hose.replay"}}) {
      sim::Simulation simulation;
      simulation.session().setJobHistory(&both);
      simulation.openProject(project);
      const auto steps = std::get<std::vector<sim::ReplayStep>>(sim::parseReplay(readTextFile(replay).lines));
      std::ostringstream errors;
      for (const sim::ReplayStep& step : steps) simulation.replay(step, errors);
      simulation.session().setJobHistory(nullptr);
    }
    ASSERT_TRUE(onFile->settle(10s));
    ASSERT_TRUE(onServer->settle(10s));
  }
  std::ostringstream fromFile, fromServer, errors;
  ASSERT_EQ(listHistory(file, std::nullopt, fromFile, errors), 0) << errors.str();
  ASSERT_EQ(listHistory(server.connection(), std::nullopt, fromServer, errors), 0) << errors.str();
  const std::string listed = fromFile.str();
  EXPECT_EQ(fromServer.str(), listed);
  EXPECT_GE(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
  SqliteJobStore kept(file);
  PostgresJobStore shared(server.connection());
  kept.open();
  shared.open();
  const std::vector<JobSummary> jobs = kept.list(std::nullopt, "");
  ASSERT_EQ(shared.list(std::nullopt, ""), jobs);
  for (const JobSummary& job : jobs) {
    const StoredJob there = shared.load(job.id), here = kept.load(job.id);
    expectSameJob(there, here);
    EXPECT_EQ(there.record.stored(), here.record.stored());
  }
}

TEST_F(SharedHistory, AJobWrittenWhileTheServerIsDownArrivesOnceItIsBack) {
  testing::TempDir dir;
  HistoryWriterOptions options;
  options.firstRetry = 50ms;
  options.longestRetry = 200ms;
  const auto writer = startHistoryWriter(
      {.localPath = dir.file("history.sqlite"), .shared = server.connection(), .machine = "atelier-1"}, options);
  const HistoryWriter::Ticket ticket = writer->begin(sampleJob("Hall", kMay2024, testing::paintedRecord(25)));
  ASSERT_TRUE(writer->settle(10s)) << writer->state().text();
  PostgresJobStore shared(server.connection(), {.machine = "bureau"});
  shared.open();
  ASSERT_EQ(shared.list(std::nullopt, "").size(), 1u);
  EXPECT_EQ(shared.list(std::nullopt, "")[0].status, JobStatus::Running);

  // The server goes away in the middle of the job.
  ASSERT_TRUE(server.stop());
  writer->update(ticket, sampleJob("Hall", kMay2024, testing::paintedRecord(40)));
  StoredJob last = sampleJob("Hall", kMay2024);
  last.endedMs += 1234;
  writer->finish(ticket, last);
  EXPECT_FALSE(writer->settle(1s));
  HistoryState state = writer->state();
  EXPECT_FALSE(state.reachable);
  EXPECT_EQ(state.waiting, 1u);
  EXPECT_EQ(state.text().rfind("Historique partagé injoignable (PostgreSQL /tmp/cfpg-", 0), 0u) << state.text();
  EXPECT_NE(state.text().find("1 travail gardé sur ce poste"), std::string::npos) << state.text();
  EXPECT_NE(state.lastError.find("ne répond pas"), std::string::npos) << state.lastError;
  {
    SqliteJobStore file(dir.file("history.sqlite"));
    file.open();
    ASSERT_EQ(file.list(std::nullopt, "").size(), 1u);
    EXPECT_EQ(file.list(std::nullopt, "")[0].status, JobStatus::Finished) << "kept on the PC meanwhile";
  }

  ASSERT_TRUE(server.start());
  ASSERT_TRUE(writer->settle(10s)) << writer->state().text();
  state = writer->state();
  EXPECT_TRUE(state.reachable);
  EXPECT_EQ(state.waiting, 0u);
  EXPECT_EQ(state.lastError, "");
  shared.open();
  const std::vector<JobSummary> jobs = shared.list(std::nullopt, "");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].status, JobStatus::Finished);
  const StoredJob arrived = shared.load(jobs[0].id);
  expectSameJob(arrived, [&] {
    StoredJob expected = last;
    expected.uid = arrived.uid;
    expected.machine = "atelier-1";
    return expected;
  }());
}

TEST_F(SharedHistory, TwoMachinesWriteToTheSameServerAtOnce) {
  constexpr int kJobs = 12;
  const auto paint = [&](const std::string& machine) {
    PostgresJobStore store(server.connection(), {.machine = machine});
    store.open();  // both at once on a new history: one makes the tables
    for (int i = 0; i < kJobs; ++i) {
      StoredJob job = sampleJob("Mur " + std::to_string(i), kMay2024 + i * 1000);
      job.machine.clear();
      const std::int64_t id = store.beginJob(job);
      store.updateJob(id, job);
      store.finishJob(id, job);
    }
  };
  std::thread first(paint, "atelier-1"), second(paint, "atelier-2");
  first.join();
  second.join();

  PostgresJobStore one(server.connection(), {.machine = "atelier-1"}), two(server.connection(), {.machine = "atelier-2"});
  one.open();
  two.open();
  const std::vector<JobSummary> jobs = one.list(std::nullopt, "");
  ASSERT_EQ(jobs.size(), 2u * kJobs);
  int ofFirst = 0;
  for (const JobSummary& job : jobs) {
    EXPECT_EQ(job.status, JobStatus::Finished);
    ofFirst += job.machine == "atelier-1";
  }
  EXPECT_EQ(ofFirst, kJobs);
  EXPECT_EQ(one.list(std::nullopt, "atelier-2").size(), static_cast<std::size_t>(kJobs));

  // A machine starting again closes its own jobs cut off, never one another machine is painting.
  StoredJob running = sampleJob("Cave", kMay2024 + kDay);
  running.machine.clear();
  const std::int64_t id = two.beginJob(running);
  EXPECT_EQ(one.closeUnfinished(), 0);
  EXPECT_EQ(one.load(id).status, JobStatus::Running);
  EXPECT_EQ(two.closeUnfinished(), 1);
  EXPECT_EQ(one.load(id).status, JobStatus::Interrupted);
}

TEST_F(SharedHistory, AServerHistoryOfALaterVersionIsLeftUntouched) {
  {
    PostgresJobStore store(server.connection());
    store.open();
    store.beginJob(sampleJob("Hall", kMay2024));
  }
  // What a later program would leave: its version, its own table.
  PGconn* other = PQconnectdb(server.connection().c_str());
  ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
  PQclear(PQexec(other, "UPDATE chromaflow_schema SET version = 7"));
  PostgresJobStore store(server.connection());
  try {
    store.open();
    ADD_FAILURE() << "opened";
  } catch (const HistoryError& error) {
    EXPECT_EQ(error.problem(), HistoryProblem::NewerSchema);
    EXPECT_NE(std::string(error.what()).find("version 7, plus récente que celle que ce programme connaît (1)"),
              std::string::npos)
        << error.what();
  }
  // A version column made wider by someone else: 2^32 + 1, cut to 32 bits, would pass for 1.
  PQclear(PQexec(other, "ALTER TABLE chromaflow_schema ALTER COLUMN version TYPE BIGINT"));
  for (const std::string wrong : {"4294967297", "-1", "1), (1"}) {
    PQclear(PQexec(other, ("DELETE FROM chromaflow_schema; INSERT INTO chromaflow_schema VALUES (" + wrong + ")").c_str()));
    try {
      store.open();
      ADD_FAILURE() << wrong << " : opened";
    } catch (const HistoryError& error) {
      EXPECT_EQ(error.problem(), wrong[0] == '4' ? HistoryProblem::NewerSchema : HistoryProblem::Damaged) << wrong;
    }
  }
  PQclear(PQexec(other, "DELETE FROM chromaflow_schema; INSERT INTO chromaflow_schema VALUES (1)"));
  PQfinish(other);
  store.open();
  EXPECT_EQ(store.list(std::nullopt, "").size(), 1u);
}

// Another machine's trigger makes every insert return no row: an answer we cannot use, said as
// such, never read past its end.
TEST_F(SharedHistory, AnInsertThatReturnsNoRowIsAnErrorNotACrash) {
  PostgresJobStore store(server.connection());
  store.open();
  PGconn* other = PQconnectdb(server.connection().c_str());
  ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
  PQclear(PQexec(other,
                 "CREATE FUNCTION swallow() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; END $$;"
                 "CREATE TRIGGER swallow BEFORE INSERT ON jobs FOR EACH ROW EXECUTE FUNCTION swallow()"));
  PQfinish(other);
  try {
    store.beginJob(sampleJob("Hall", kMay2024));
    ADD_FAILURE() << "a job written where none was kept";
  } catch (const HistoryError& error) {
    EXPECT_NE(std::string(error.what()).find("réponse inattendue du serveur"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(store.list(std::nullopt, "").empty());
}

// Another session holds the jobs' table locked: the list gives up after the lock's time, saying
// the server does not answer, instead of waiting for ever.
TEST_F(SharedHistory, ALockHeldByAnotherSessionIsNotWaitedOnForEver) {
  PostgresJobStore store(server.connection());
  store.open();
  store.beginJob(sampleJob("Hall", kMay2024));
  PGconn* other = PQconnectdb(server.connection().c_str());
  ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
  PQclear(PQexec(other, "BEGIN; LOCK TABLE jobs IN ACCESS EXCLUSIVE MODE"));
  try {
    store.list(std::nullopt, "");
    ADD_FAILURE() << "listed under another session's lock";
  } catch (const HistoryError& error) {
    EXPECT_EQ(error.problem(), HistoryProblem::Unreachable) << error.what();
  }
  PQclear(PQexec(other, "ROLLBACK"));
  PQfinish(other);
  store.open();
  EXPECT_EQ(store.list(std::nullopt, "").size(), 1u);
}

// A browser's page of the history: the same jobs, in the same order, with the same count, from
// the PC's file, the server, and a list sorted in memory; for every column, both ways, with a
// machine, a state, a search and a date, and past the end.
TEST_F(SharedHistory, APageOfJobsIsTheSameFromTheFileTheServerAndMemory) {
  testing::TempDir dir;
  SqliteJobStore file(dir.file("history.sqlite"));
  PostgresJobStore shared(server.connection());
  file.open();
  shared.open();
  const JobRecord early = testing::paintedRecord(20);
  for (JobStore* store : std::initializer_list<JobStore*>{&file, &shared})
    for (int i = 0; i < 12; ++i) {
      // Equal starts, equal areas and equal machines, so that ties are ordered as well.
      StoredJob job = sampleJob(i % 3 ? "Hall " + std::to_string(i % 5) : "Façade", kMay2024 + (i % 4) * kDay,
                                i % 2 ? early : testing::wholeWall(), "atelier-" + std::to_string(i % 3));
      job.uid = "u" + std::to_string(i);
      job.status = i % 5 == 0 ? JobStatus::Running : JobStatus::Finished;
      store->putJob(job);
    }
  EXPECT_EQ(file.machines(), (std::vector<std::string>{"atelier-0", "atelier-1", "atelier-2"}));
  EXPECT_EQ(shared.machines(), file.machines());
  const std::vector<JobSummary> all = file.list(std::nullopt, "");
  for (int key = 0; key <= static_cast<int>(JobSortKey::Status); ++key)
    for (const bool descending : {true, false}) {
      JobQuery query{.sortBy = static_cast<JobSortKey>(key), .descending = descending, .offset = 2, .limit = 5};
      const std::string what = std::string(sortKeyName(query.sortBy)) + (descending ? " desc" : " asc");
      const JobPage expected = pageOf(all, query);
      ASSERT_EQ(expected.total, 12u);
      EXPECT_EQ(file.page(query).jobs, expected.jobs) << what;
      EXPECT_EQ(shared.page(query).jobs, expected.jobs) << what;
    }
  const std::vector<JobQuery> filtered = {
      {.machine = "atelier-1"},
      {.status = JobStatus::Running},
      {.sinceMs = kMay2024 + 2 * kDay, .search = "hall", .limit = 2},
      {.offset = 11},
      {.offset = 40},
      {.machine = "personne"},
  };
  for (const JobQuery& query : filtered) {
    const JobPage expected = pageOf(query.sinceMs || !query.search.empty() ? file.list(query.sinceMs, query.search) : all, query);
    for (JobStore* store : std::initializer_list<JobStore*>{&file, &shared}) {
      const JobPage page = store->page(query);
      EXPECT_EQ(page.total, expected.total) << store->target() << " " << query.machine << query.offset;
      EXPECT_EQ(page.jobs, expected.jobs) << store->target() << " " << query.machine << query.offset;
    }
  }
}

// The foreman's view waits for news: another machine's write wakes it, on the server as in the
// PC's file; nothing written yet, it waits its time and says so. (Woken again later by the same
// write's traces in the file is allowed: the view then reads and finds nothing new.)
TEST_F(SharedHistory, AReaderHearsOfAnotherMachinesWrite) {
  testing::TempDir dir;
  SqliteJobStore fileWriter(dir.file("history.sqlite"));
  fileWriter.open();
  SqliteJobStore fileReader(dir.file("history.sqlite"), {}, SqliteJobStore::Access::Reading);
  PostgresJobStore serverWriter(server.connection()), serverReader(server.connection());
  serverWriter.open();
  serverReader.open();
  const std::pair<JobStore*, JobStore*> pairs[] = {{&fileWriter, &fileReader}, {&serverWriter, &serverReader}};
  for (const auto& [writer, reader] : pairs) {
    EXPECT_FALSE(reader->waitForChange(150ms)) << reader->target();
    auto heard = std::async(std::launch::async, [reader = reader] { return reader->waitForChange(20s); });
    std::this_thread::sleep_for(200ms);
    const std::int64_t id = writer->beginJob(sampleJob("Hall", kMay2024));
    ASSERT_EQ(heard.wait_for(20s), std::future_status::ready);
    EXPECT_TRUE(heard.get()) << reader->target();
    heard = std::async(std::launch::async, [reader = reader] { return reader->waitForChange(20s); });
    std::this_thread::sleep_for(200ms);
    writer->finishJob(id, sampleJob("Hall", kMay2024));
    EXPECT_TRUE(heard.get()) << reader->target();
  }
}

// Set up by the owner, each machine logs in with a role of its own: the server keeps its jobs
// under that role's name, and refuses it any change to another's job and any deletion; a reader
// only reads; the jobs kept before stay readable.
TEST_F(SharedHistory, EachMachineChangesOnlyItsOwnJobsAndAReaderOnlyReads) {
  PostgresJobStore owner(server.connection(), {.machine = "vieux-pc"});
  owner.open();
  const std::int64_t old = owner.putJob(sampleJob("Ancien", kMay2024, testing::wholeWall(), "vieux-pc"));
  std::ostringstream out, err;
  ASSERT_EQ(setUpSharedHistory(server.connection(), out, err), 0) << err.str();
  EXPECT_NE(out.str().find("IN ROLE chromaflow_machine"), std::string::npos) << out.str();
  for (const char* role : {"atelier1 LOGIN IN ROLE chromaflow_machine", "atelier2 LOGIN IN ROLE chromaflow_machine",
                           "bureau LOGIN IN ROLE chromaflow_reader"})
    ASSERT_EQ(sql(std::string("CREATE ROLE ") + role), "");
  ASSERT_EQ(setUpSharedHistory(server.connection(), out, err), 0) << "again, as it stands: " << err.str();

  PostgresJobStore first(server.connection() + " user=atelier1", {.machine = "pc-hall"});
  PostgresJobStore second(server.connection() + " user=atelier2", {.machine = "atelier1"});
  PostgresJobStore reader(server.connection() + " user=bureau");
  for (PostgresJobStore* store : {&first, &second, &reader}) store->open();
  StoredJob hall = sampleJob("Hall", kMay2024 + kDay, testing::wholeWall(), "pc-hall");
  const std::int64_t id = first.beginJob(hall);
  first.finishJob(id, hall);
  EXPECT_EQ(reader.load(id).machine, "atelier1") << "the role the server sees, not the name the PC gives";

  // The second machine, whatever name it gives itself.
  StoredJob forged = hall;
  forged.projectName = "Falsifié";
  second.updateJob(id, forged);
  EXPECT_THROW(second.finishJob(id, forged), HistoryError);
  forged.uid = reader.load(id).uid;
  EXPECT_THROW(second.putJob(forged), HistoryError);
  EXPECT_NE(sql("DELETE FROM jobs", "atelier2"), "");
  EXPECT_NE(sql("UPDATE jobs SET project_name = 'x'", "atelier2"), "");
  EXPECT_NE(sql("UPDATE job_details SET settings = 'x'", "atelier2"), "");
  EXPECT_NE(sql("INSERT INTO jobs (uid, machine, project_path, project_name, user_text, started_ms, ended_ms, status,"
                " backend, tolerance, within_tolerance, verdict_text, area_m2, litres_p1, litres_p2, alarms)"
                " VALUES ('u', 'atelier1', '', '', '', 0, 0, 'terminé', '', 0, 1, '', 0, 0, 0, 0)",
                "atelier2"),
            "");
  EXPECT_NE(sql("DELETE FROM jobs", "atelier1"), "") << "not even its own";
  EXPECT_NE(sql("UPDATE jobs SET project_name = 'x' WHERE id = " + std::to_string(old), "atelier1"), "");

  // The reader writes nothing.
  try {
    reader.beginJob(sampleJob("Lecteur", kMay2024));
    ADD_FAILURE() << "a reader wrote a job";
  } catch (const HistoryError& error) {
    EXPECT_EQ(error.problem(), HistoryProblem::ReadOnly) << error.what();
  }
  EXPECT_NE(sql("UPDATE jobs SET project_name = 'x'", "bureau"), "");
  EXPECT_NE(sql("DELETE FROM job_details", "bureau"), "");

  const std::vector<JobSummary> all = reader.list(std::nullopt, "");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].projectName, "Hall");
  EXPECT_EQ(all[1].projectName, "Ancien");
  EXPECT_EQ(all[1].machine, "vieux-pc");
  expectSameJob(reader.load(old), owner.load(old));
}

// The server took the statement and went quiet (its process stopped): the store stops waiting at
// its limit and says the server does not answer.
TEST_F(SharedHistory, AServerThatGoesQuietMidStatementIsGivenUp) {
  PostgresJobStore store(server.connection());
  store.open();
  store.setAnswerLimit(std::chrono::milliseconds(500));
  PGconn* other = PQconnectdb(server.connection().c_str());
  PGresult* found = PQexec(other, "SELECT pid FROM pg_stat_activity WHERE application_name = 'chromaflow'");
  ASSERT_EQ(PQntuples(found), 1) << PQerrorMessage(other);
  const pid_t backend = std::atoi(PQgetvalue(found, 0, 0));
  PQclear(found);
  PQfinish(other);
  ASSERT_EQ(::kill(backend, SIGSTOP), 0);
  auto listing = std::async(std::launch::async, [&] { return store.list(std::nullopt, ""); });
  const bool ended = listing.wait_for(30s) == std::future_status::ready;
  ::kill(backend, SIGCONT);
  ASSERT_TRUE(ended) << "still waiting on a quiet server";
  try {
    listing.get();
    ADD_FAILURE() << "listed from a quiet server";
  } catch (const HistoryError& error) {
    EXPECT_EQ(error.problem(), HistoryProblem::Unreachable);
    EXPECT_NE(std::string(error.what()).find("aucune réponse"), std::string::npos) << error.what();
  }
  store.open();
  EXPECT_TRUE(store.list(std::nullopt, "").empty()) << "connected again";
}

// The program ends, or the operator chooses another place, while the reader and the writer wait
// on a server that never answers (a minute of connect_timeout): neither holds the program.
TEST(PostgresJobStore, LeavingNeverWaitsOnAServerThatDoesNotAnswer) {
  SilentServer silent;
  ASSERT_NE(silent.port, 0);
  testing::TempDir dir;
  auto leave = std::async(std::launch::async, [&] {
    HistoryReader reader(std::make_unique<PostgresJobStore>(silent.connection()));
    reader.list(std::nullopt, "", [](HistoryReading::Listed) {});
    HistoryWriter writer(std::make_unique<SqliteJobStore>(dir.file("history.sqlite"), JobStoreOptions{.marksWaiting = true}),
                         std::make_unique<PostgresJobStore>(silent.connection()));
    const auto ticket = writer.begin(sampleJob("Hall", kMay2024));
    writer.finish(ticket, sampleJob("Hall", kMay2024));
    std::this_thread::sleep_for(200ms);  // both connecting by now
  });
  EXPECT_EQ(leave.wait_for(30s), std::future_status::ready) << "held by a connection under way";
  SqliteJobStore kept(dir.file("history.sqlite"));
  kept.open();
  EXPECT_EQ(kept.waitingJobs().size(), 1u) << "the job waits on the PC for the server";
}

TEST(PostgresJobStore, AServerThatDoesNotAnswerIsSaidSoAndThePasswordIsNeverShown) {
  PostgresJobStore store("postgresql://peintre:secret@atelier:5433/chromaflow");
  EXPECT_EQ(store.target(), "PostgreSQL atelier:5433/chromaflow");
  PostgresJobStore words("host=/nonexistent/socket port=5499 user=chromaflow password=secret dbname=postgres");
  EXPECT_EQ(words.target(), "PostgreSQL /nonexistent/socket:5499/postgres");
  try {
    words.open();
    ADD_FAILURE() << "connected";
  } catch (const HistoryError& error) {
    EXPECT_EQ(error.problem(), HistoryProblem::Unreachable);
    EXPECT_EQ(std::string(error.what()).rfind("L'historique partagé PostgreSQL /nonexistent/socket:5499/postgres ne "
                                              "répond pas (",
                                              0),
              0u)
        << error.what();
    EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos);
  }
  EXPECT_THROW(words.list(std::nullopt, ""), HistoryError) << "not connected: an error, not a crash";

  // Texts libpq cannot read, which its message quotes whole.
  for (const char* unreadable : {"postgresql://u:secretpw@[::1/db", "host=/nonexistent password='se cret' bogus=1"}) {
    PostgresJobStore odd(unreadable);
    try {
      odd.open();
      ADD_FAILURE() << "connected";
    } catch (const HistoryError& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.find("secret"), std::string::npos) << what;
      EXPECT_EQ(what.find("se cret"), std::string::npos) << what;
      EXPECT_EQ(what.find("secretpw"), std::string::npos) << what;
    }
  }
  EXPECT_EQ(withoutPasswords("URI: \"postgresql://u:p%40ss@h/db\"", "postgresql://u:p%40ss@h/db"),
            "URI: \"postgresql://u:***@h/db\"");
}

}  // namespace
}  // namespace chromaflow
