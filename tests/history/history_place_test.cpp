// history.conf: whatever stands in its place (a pipe, a loop of links, a folder, a huge file, one
// out of reach) leaves the history on this PC and says why, never holding the program up nor
// throwing.

#include "history/history_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "core/common/text_file.h"
#include "support/test_files.h"

namespace chromaflow {
namespace {

// Why the choice kept in `path` was not taken.
std::string problemOf(const std::string& path) {
  std::string problem;
  EXPECT_EQ(readHistoryPlace(path, &problem).shared, "") << path;
  return problem;
}

void expectTold(const std::string& problem, const std::string& path, const std::string& why) {
  EXPECT_NE(problem.find("(" + path + ") n'a pas été lu : " + why + ". L'historique reste sur ce poste."),
            std::string::npos)
      << problem;
}

TEST(HistoryPlace, AFileThatIsNoChoiceLeavesTheHistoryHereAndSaysWhy) {
  testing::TempDir dir;
  std::filesystem::create_symlink(dir.file("b.conf"), dir.file("a.conf"));
  std::filesystem::create_symlink(dir.file("a.conf"), dir.file("b.conf"));
  std::filesystem::create_directories(dir.file("dossier.conf"));
  // A choice at its head, and a hole of megabytes after it.
  testing::writeBytes(dir.file("enorme.conf"), "partage=host=atelier dbname=chromaflow\n");
  ASSERT_EQ(::truncate(dir.file("enorme.conf").c_str(), 64 << 20), 0);
  for (const auto& [name, why] : {std::pair{"a.conf", "ses liens symboliques tournent en rond"},
                                  {"dossier.conf", "c'est un dossier"},
                                  {"enorme.conf", "il est bien trop grand pour en être un (67108864 octets)"}})
    expectTold(problemOf(dir.file(name)), dir.file(name), why);
}

TEST(HistoryPlace, APipeInItsPlaceIsNeverWaitedOnToReadOrToWriteAChoice) {
  testing::TempDir dir;
  const std::string pipe = dir.file("history.conf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto read = std::async(std::launch::async, [&] { return problemOf(pipe); });
  auto write = std::async(std::launch::async, [&] {
    try {
      writeHistoryPlace(pipe, HistoryPlace{"", "host=atelier dbname=chromaflow", "atelier-1"});
    } catch (const FileError& error) {
      return std::string(error.what());
    }
    return std::string("gardé");
  });
  // One that waits would wait for ever: after a while the other end comes and goes, and it fails.
  for (auto* waiting : {&read, &write})
    if (waiting->wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
      ADD_FAILURE() << "waits on the pipe";
      ::close(::open(pipe.c_str(), (waiting == &read ? O_WRONLY : O_RDONLY) | O_NONBLOCK));
    }
  expectTold(read.get(), pipe, "c'est un tube nommé");
  EXPECT_NE(write.get().find("tube"), std::string::npos) << "not kept, and told";
}

TEST(HistoryPlace, AChoiceOutOfReachLeavesTheHistoryHereAndSaysWhy) {
  if (::geteuid() == 0) GTEST_SKIP() << "run as root, whom a file's permissions do not bind";
  testing::TempDir dir;
  // A ~/.config that may not be searched, and a history.conf that may not be read.
  testing::writeBytes(testing::freshFolder(dir, "config") + "history.conf", "machine=atelier-1\n");
  testing::writeBytes(dir.file("illisible.conf"), "machine=atelier-1\n");
  ::chmod(dir.file("illisible.conf").c_str(), 0);
  ::chmod(dir.file("config").c_str(), 0);
  const std::string inFolder = problemOf(dir.file("config/history.conf")), file = problemOf(dir.file("illisible.conf"));
  ::chmod(dir.file("config").c_str(), 0700);  // for the folder to be removed
  expectTold(inFolder, dir.file("config/history.conf"), "accès refusé à ce fichier ou à l'un de ses dossiers");
  expectTold(file, dir.file("illisible.conf"), "accès refusé à ce fichier ou à l'un de ses dossiers");
}

TEST(HistoryPlace, NoPasswordIsWrittenAndOneAnOlderVersionWroteIsTakenApart) {
  testing::TempDir dir;
  const std::string path = dir.file("history.conf");
  writeHistoryPlace(path, HistoryPlace{"", "postgresql://peintre:s3cret@atelier/chromaflow", "atelier-1", "s3cret"});
  const std::string written = testing::readBytes(path);
  EXPECT_EQ(written.find("s3cret"), std::string::npos) << written;
  EXPECT_EQ(readHistoryPlace(path).shared, "postgresql://peintre@atelier/chromaflow");

  testing::writeBytes(path, "partage=host=atelier password='s3 cret' dbname=chromaflow\nmachine=atelier-1\n");
  const HistoryPlace kept = readHistoryPlace(path);
  EXPECT_EQ(kept.shared, "host=atelier dbname=chromaflow");
  EXPECT_EQ(kept.password, "s3 cret");
}

// The foreman's view's settings: read as chromaflow-web and "Historique..." read them, a line
// that is no setting refused with its number, a pipe in the file's place never waited on; the
// address a browser uses.
TEST(WebViewSettings, AreReadAsTheServiceReadsThemAndGiveTheViewsAddress) {
  testing::TempDir dir;
  const std::string file = dir.file("web.conf");
  writeTextFile(file, {"# la vue", "", "history = postgresql://bureau@atelier/chromaflow", "  listen=[::]:8080  ",
                       "password-file = web.password"});
  std::string problem;
  const std::optional<WebViewSettings> settings = readWebViewSettings(file, problem);
  ASSERT_TRUE(settings) << problem;
  EXPECT_EQ(settings->history, "postgresql://bureau@atelier/chromaflow");
  EXPECT_EQ(settings->passwordFile, "web.password");
  EXPECT_EQ(webViewAddress(*settings, "atelier"), "http://atelier:8080/");
  EXPECT_EQ(webViewAddress({.history = "h.sqlite", .listen = "192.168.1.20:80", .certificate = "c.pem"}, "atelier"),
            "https://192.168.1.20:80/");
  EXPECT_EQ(webViewAddress({.history = "h.sqlite"}, "atelier"), "http://127.0.0.1:8080/");
  EXPECT_FALSE(webViewAddress({}, "atelier")) << "no history served, no view";

  writeTextFile(file, {"history = h.sqlite", "listen 127.0.0.1:80"});
  EXPECT_FALSE(readWebViewSettings(file, problem));
  EXPECT_NE(problem.find("ligne 2"), std::string::npos) << problem;
  const std::string pipe = dir.file("tube.conf");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto read = std::async(std::launch::async, [&] {
    std::string why;
    return readWebViewSettings(pipe, why).has_value();
  });
  ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "waited on a pipe";
  EXPECT_FALSE(read.get());
}

}  // namespace
}  // namespace chromaflow
