// The shared history's password apart from its connection text: taken out of a URI or of libpq's
// words, the rest left byte for byte; handed to libpq apart, the server asking for it; libpq's own
// password file still serving when none is given.

#include "history/connection_text.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>

#include "core/history/job_store.h"
#include "history/history_reader.h"
#include "history/history_writer.h"
#include "history/postgres_job_store.h"
#include "history_test_jobs.h"
#include "postgres_server.h"
#include "support/test_files.h"

namespace chromaflow {
namespace {

// libpq's reading of a text, its password aside; nothing when it cannot read it.
std::map<std::string, std::string> wordsBesidesPassword(const std::string& connection) {
  std::map<std::string, std::string> words;
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
  PQfreemem(error);
  if (!options) return {{"", "unreadable"}};
  for (PQconninfoOption* option = options; option->keyword; ++option)
    if (option->val && std::string(option->keyword) != "password") words[option->keyword] = option->val;
  PQconninfoFree(options);
  return words;
}

TEST(ConnectionText, ThePasswordComesOutOfAUriOrOfLibpqsWordsAndTheRestStaysAsWritten) {
  struct Case {
    const char* given;
    const char* text;
    const char* password;
  };
  const Case cases[] = {
      {"postgresql://peintre@atelier/chromaflow", "postgresql://peintre@atelier/chromaflow", ""},
      {"postgresql://atelier:5433/chromaflow", "postgresql://atelier:5433/chromaflow", ""},
      {"postgresql://peintre:s3cret@atelier:5433/chromaflow?connect_timeout=1",
       "postgresql://peintre@atelier:5433/chromaflow?connect_timeout=1", "s3cret"},
      // Percent-encoded as a URI wants it: "@" and ":" in the password.
      {"postgres://peintre:p%40ss%3Aw@atelier,bureau:5433/base", "postgres://peintre@atelier,bureau:5433/base", "p@ss:w"},
      {"postgresql://:pw@atelier/base", "postgresql://@atelier/base", "pw"},
      {"postgresql://peintre@atelier/base?sslmode=require&password=q%20r&application_name=x",
       "postgresql://peintre@atelier/base?sslmode=require&application_name=x", "q r"},
      {"postgresql://atelier/base?password=x", "postgresql://atelier/base", "x"},
      {"host=atelier dbname=chromaflow user=peintre", "host=atelier dbname=chromaflow user=peintre", ""},
      {"host=atelier password=s3cret dbname=chromaflow", "host=atelier dbname=chromaflow", "s3cret"},
      // Quoted, its quote and backslash escaped, blanks around "=".
      {"host=atelier password = 'it\\'s a \\\\ pass' dbname='a b'", "host=atelier dbname='a b'", "it's a \\ pass"},
      {"host=atelier  dbname='a b'\tpassword=x", "host=atelier  dbname='a b'", "x"},
      {"password=x host=atelier", "host=atelier", "x"},
      {"password=a host=atelier password=b\\ c", "host=atelier", "b c"},  // the last one is libpq's
      {"passfile=pgpass host=atelier", "passfile=pgpass host=atelier", ""},
  };
  for (const Case& c : cases) {
    const ConnectionText split = splitPassword(c.given);
    EXPECT_EQ(split.text, c.text) << c.given;
    EXPECT_EQ(split.password, c.password) << c.given;
    // libpq reads every other word of the text as it read them before.
    EXPECT_EQ(wordsBesidesPassword(split.text), wordsBesidesPassword(c.given)) << c.given;
  }
  // Texts libpq cannot read lose their password all the same.
  EXPECT_EQ(splitPassword("host=atelier password='never closed").text, "host=atelier");
  EXPECT_EQ(splitPassword("postgresql://u:secretpw@[::1/db").text, "postgresql://u@[::1/db");
}

struct ServerWithPassword : ::testing::Test {
  testing::PostgresServer server{"s3cret pw"};
  testing::TempDir dir;
  std::string passFile = dir.file("pgpass");
  void SetUp() override {
    if (!server.problem().empty()) GTEST_SKIP() << "No PostgreSQL server for this test: " << server.problem();
    // No password file of this machine's answers for the server.
    ::setenv("PGPASSFILE", passFile.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("PGPASSFILE"); }
};

TEST_F(ServerWithPassword, ThePasswordGivenApartIsUsedAndLibpqsPasswordFileServesWithoutOne) {
  PostgresJobStore without(server.connection());
  EXPECT_THROW(without.open(), HistoryError);

  // The writer and the window's reader of a place whose password is kept apart.
  const HistoryPlace place{dir.file("history.sqlite"), server.connection(), "atelier-1", "s3cret pw"};
  {
    std::unique_ptr<HistoryWriter> writer = startHistoryWriter(place);
    const auto ticket = writer->begin(testing::sampleJob("Hall", testing::kMay2024));
    writer->finish(ticket, testing::sampleJob("Hall", testing::kMay2024));
    ASSERT_TRUE(writer->settle(std::chrono::seconds(20))) << writer->statusLine();
    EXPECT_FALSE(writer->inTrouble()) << writer->statusLine();
  }
  std::promise<HistoryReading::Listed> listed;
  HistoryReader reader(place);
  reader.list(std::nullopt, "", [&](HistoryReading::Listed answer) { listed.set_value(std::move(answer)); });
  const HistoryReading::Listed answer = listed.get_future().get();
  EXPECT_EQ(answer.error, "");
  ASSERT_EQ(answer.jobs.size(), 1u);
  EXPECT_EQ(answer.jobs[0].projectName, "Hall");

  // libpq's password file, for a store given none.
  std::ofstream(passFile) << "*:*:*:*:s3cret pw\n";
  ::chmod(passFile.c_str(), S_IRUSR | S_IWUSR);
  PostgresJobStore fromFile(server.connection());
  EXPECT_NO_THROW(fromFile.open());
  EXPECT_EQ(fromFile.list(std::nullopt, "").size(), 1u);
}

}  // namespace
}  // namespace chromaflow
