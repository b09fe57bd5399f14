// The program keeping its jobs: a job painted on the simulated machine lands in the history file,
// "Terminer le chantier" ends it, the status bar tells where the jobs go and when they do not get
// there, and the "Historique" dialog moves them elsewhere, for this run and the next ones. A
// choice that cannot be read at start is told there too, and the jobs stay on this PC. The shared
// server's password goes to the desktop's keychain, never to the choice's file; without a
// keychain it serves this run only, and the status bar says so.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "core/common/text_file.h"
#include "core/session/session.h"
#include "gui/dialogs/history_settings_dialog.h"
#include "gui/main/main_window.h"
#include "gui/main/password_keeper.h"
#include "gui/main/program.h"
#include "history/history_paths.h"
#include "history/history_place.h"
#include "history/program_history.h"
#include "history/sqlite_job_store.h"
#include "gui/program_rig.h"

namespace chromaflow::testing {
namespace {

// The history the program keeps its jobs in, made before the program.
struct KeptHistory {
  QTemporaryDir historyFolder;
  std::string file = historyFolder.filePath("history.sqlite").toStdString();
  std::string choiceFile = historyFolder.filePath("config/history.conf").toStdString();
  bool foundAtStart;
  ProgramHistory jobs{HistoryPlace{file, "", "atelier-1"}, [](const HistoryPlace&) { return nullptr; }};

  // `before`: what the history file holds before the program starts (nothing: no file).
  explicit KeptHistory(const std::string& before)
      : foundAtStart(!before.empty() && (std::ofstream(file, std::ios::binary) << before)) {}
};

struct HistoryRig : KeptHistory, ProgramRig {
  explicit HistoryRig(const std::string& before = {}) : KeptHistory(before), ProgramRig(&jobs, choiceFile) {}

  std::string statusLine() const { return find<QLabel>("StatusPanelHistorique")->text().toStdString(); }
  void paintTheExample(std::int64_t milliseconds) {
    openExample();
    find<QRadioButton>("RBStart")->click();
    find<QPushButton>("BPistolet")->click();
    run(milliseconds);
  }
  // The jobs in the PC's file, once the writer has written what it was handed (a shared history
  // that does not answer: the wait is cut short, the jobs being kept here first).
  std::vector<JobSummary> kept(bool shared = false) {
    EXPECT_EQ(jobs.settle(std::chrono::seconds(shared ? 2 : 10)), !shared);
    SqliteJobStore store(file);
    store.open();
    return store.list(std::nullopt, "");
  }
};

TEST(KeptJobs, AJobPaintedIsKeptAndTheOperatorEndsIt) {
  HistoryRig rig;
  EXPECT_FALSE(rig.action("MITerminerChantier")->isEnabled());
  rig.paintTheExample(40'000);
  ASSERT_TRUE(rig.session.jobRunning());
  EXPECT_TRUE(rig.action("MITerminerChantier")->isEnabled());
  EXPECT_EQ(rig.statusLine(), "Historique : " + rig.file);
  std::vector<JobSummary> jobs = rig.kept();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].status, JobStatus::Running);
  EXPECT_EQ(jobs[0].projectName, "wall.prv");

  rig.action("MITerminerChantier")->trigger();
  EXPECT_FALSE(rig.action("MITerminerChantier")->isEnabled());
  jobs = rig.kept();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].status, JobStatus::Finished);
  EXPECT_EQ(jobs[0].machine, "atelier-1");
  EXPECT_GT(jobs[0].figures.areaPainted, 1);
  SqliteJobStore store(rig.file);
  store.open();
  EXPECT_EQ(store.load(jobs[0].id).backend, "machine simulée (10 m/min)");
}

TEST(KeptJobs, ADamagedHistoryIsToldInRedAndThePaintingGoesOn) {
  HistoryRig rig(std::string(4096, '\x5a'));
  rig.paintTheExample(40'000);
  EXPECT_GT(rig.session.state().Distance, 1.0f);
  EXPECT_TRUE(rig.session.jobRunning());
  rig.jobs.settle(std::chrono::seconds(10));
  rig.run(1'000);
  const std::string line = rig.statusLine();
  EXPECT_NE(line.find(rig.file), std::string::npos) << line;
  EXPECT_NE(line.find(" — "), std::string::npos) << line;  // the store's message follows
  EXPECT_NE(rig.find<QLabel>("StatusPanelHistorique")->styleSheet().indexOf("#b00000"), -1);
  rig.run(10'000);
  EXPECT_GT(rig.session.state().Distance, 3.0f);
}

// With the foreman's view set up on this PC, "Historique..." says where a browser finds it, the
// address taken from its settings file as text; without, it says nothing of it.
TEST(KeptJobs, TheHistoryDialogShowsWhereTheForemansViewIs) {
  QTemporaryDir folder;
  const std::string settings = folder.filePath("web.conf").toStdString();
  writeTextFile(settings, {"history = postgresql://bureau@atelier/chromaflow", "listen = 0.0.0.0:8443",
                           "cert = web.pem", "key = web.key"});
  for (const bool setUp : {true, false}) {
    struct ViewRig : KeptHistory, ProgramRig {
      explicit ViewRig(const std::string& web) : KeptHistory({}), ProgramRig(&jobs, choiceFile, nullptr, web) {}
    } rig(setUp ? settings : std::string());
    QString shown;
    bool visible = true;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<HistorySettingsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* line = dialog->findChild<QLabel*>(QStringLiteral("LVueWeb"));
      shown = line->text();
      visible = line->isVisible();
      dialog->reject();
    });
    rig.action("MIHistoriqueReglages")->trigger();
    EXPECT_EQ(visible, setUp);
    if (setUp)
      EXPECT_EQ(shown, QString::fromStdString("Vue des chantiers dans un navigateur : https://" + hostName() + ":8443/"));
  }
}

TEST(KeptJobs, TheHistoryDialogMovesTheJobsAndKeepsTheChoice) {
  HistoryRig rig;
  rig.paintTheExample(20'000);
  ASSERT_TRUE(rig.session.jobRunning());
  // A server that does not answer: the jobs wait on this PC.
  const std::string server = "postgresql://peintre@127.0.0.1:1/chromaflow?connect_timeout=1";
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<HistorySettingsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QCheckBox*>(QStringLiteral("CBPartage"))->setChecked(true);
    auto* serverField = dialog->findChild<QLineEdit*>(QStringLiteral("EditServeur"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"));
    // Not a server (a file's path, "=" in it or not): said, and the dialog stays.
    for (const char* notAServer : {"atelier", "/chantiers/lot=3/history.sqlite"}) {
      serverField->setText(QString::fromUtf8(notAServer));
      ok->click();
      EXPECT_TRUE(dialog->isVisible()) << notAServer;
    }
    serverField->setText(QString::fromStdString(server));
    ok->click();
  });
  rig.action("MIHistoriqueReglages")->trigger();
  // The job running ended in the history it began in; the next one goes to the new place.
  EXPECT_FALSE(rig.session.jobRunning());
  EXPECT_EQ(rig.jobs.place().shared, server);
  EXPECT_EQ(readHistoryPlace(rig.placeFile).shared, server);
  rig.run(5'000);
  ASSERT_TRUE(rig.session.jobRunning());
  // The second job holds only what was painted after the move.
  const std::vector<JobSummary> jobs = rig.kept(true);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_LT(jobs[0].figures.areaPainted, jobs[1].figures.areaPainted);
  rig.run(1'000);
  EXPECT_NE(rig.statusLine().find("injoignable"), std::string::npos) << rig.statusLine();
}

TEST(KeptJobs, AChoiceThatCannotBeReadAtStartIsToldOnTheStatusBarAndTheJobsStayHere) {
  QTemporaryDir folder;
  const std::string file = folder.filePath("history.sqlite").toStdString();
  const std::string choice = folder.filePath("history.conf").toStdString();
  std::filesystem::create_symlink(choice, choice);
  // As the program starts: the choice kept, then the history for it.
  std::string problem;
  HistoryPlace place = readHistoryPlace(choice, &problem);
  place.localPath = file;
  ProgramHistory jobs(place, [](const HistoryPlace&) { return nullptr; }, {}, problem);
  ProgramRig rig(&jobs, choice);
  const QLabel* status = rig.find<QLabel>("StatusPanelHistorique");
  EXPECT_EQ(status->text().toStdString(), "Historique : " + file + " — Le choix de l'historique (" + choice +
                                              ") n'a pas été lu : ses liens symboliques tournent en rond. "
                                              "L'historique reste sur ce poste.");
  EXPECT_NE(status->styleSheet().indexOf("#b00000"), -1);
}

// The desktop's keychain, which the offscreen tests have not: passwords by key, or no keychain
// at all. It answers from the event loop, as the real one does.
class FakeKeychain : public PasswordKeeper {
 public:
  bool present = true;
  std::map<std::string, std::string> kept;
  // Finds held until answered (a keychain waiting for the operator to unlock it).
  bool holding = false;
  std::vector<std::function<void()>> held;

  void keep(const std::string& key, const std::string& password, Done done) override {
    QTimer::singleShot(0, &answers_, [this, key, password, done] {
      if (present) kept[key] = password;
      done({present ? Outcome::Done : Outcome::NoKeeper, {}, {}});
    });
  }
  void find(const std::string& key, Done done) override {
    auto answer = [this, key, done] {
      const auto found = kept.find(key);
      done({!present ? Outcome::NoKeeper : found == kept.end() ? Outcome::NotFound : Outcome::Done,
            found == kept.end() ? std::string() : found->second, {}});
    };
    if (holding)
      held.push_back(answer);
    else
      QTimer::singleShot(0, &answers_, answer);
  }

 private:
  QObject answers_;
};

// The program started as main() starts it: the choice read from its file (`choice` written there
// first), the keychain holding `inKeychain`.
struct KeptPlace {
  QTemporaryDir folder;
  std::string file = folder.filePath("history.sqlite").toStdString();
  std::string choiceFile = folder.filePath("history.conf").toStdString();
  FakeKeychain keychain;
  ProgramHistory jobs;

  KeptPlace(const std::string& choice, std::map<std::string, std::string> inKeychain, bool keychainPresent,
            bool keychainHolds)
      : jobs(startingPlace(choice), [](const HistoryPlace&) { return nullptr; }) {
    keychain.kept = std::move(inKeychain);
    keychain.present = keychainPresent;
    keychain.holding = keychainHolds;
  }
  HistoryPlace startingPlace(const std::string& choice) {
    if (!choice.empty()) std::ofstream(choiceFile, std::ios::binary) << choice;
    HistoryPlace place = readHistoryPlace(choiceFile);
    place.localPath = file;
    return place;
  }
};

struct KeychainRig : KeptPlace, ProgramRig {
  explicit KeychainRig(const std::string& choice = {}, std::map<std::string, std::string> inKeychain = {},
                       bool keychainPresent = true, bool keychainHolds = false)
      : KeptPlace(choice, std::move(inKeychain), keychainPresent, keychainHolds),
        ProgramRig(&jobs, choiceFile, &keychain) {}

  // "Historique", the shared history's connection typed (nothing: left as shown) and "OK";
  // what the dialog showed of it.
  std::string choose(std::optional<std::string> typed) {
    std::string shown;
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<HistorySettingsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QCheckBox*>(QStringLiteral("CBPartage"))->setChecked(true);
      auto* server = dialog->findChild<QLineEdit*>(QStringLiteral("EditServeur"));
      shown = server->text().toStdString();
      if (typed) server->setText(QString::fromStdString(*typed));
      dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    action("MIHistoriqueReglages")->trigger();
    QApplication::processEvents();  // the keychain's answer
    run(1'000);                     // the status bar
    return shown;
  }
  std::string choiceFileText() const {
    std::ifstream in(choiceFile, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string statusLine() const { return find<QLabel>("StatusPanelHistorique")->text().toStdString(); }
};

// A server that does not answer, with and without its password.
const std::string kServer = "postgresql://peintre@127.0.0.1:1/chromaflow?connect_timeout=1";
const std::string kServerWithPassword = "postgresql://peintre:s3cret@127.0.0.1:1/chromaflow?connect_timeout=1";
const std::string kNoKeychain =
    "Aucun trousseau de mots de passe sur ce poste : le mot de passe de l'historique partagé ne sert que pour "
    "cette session.";

TEST(KeptJobs, APasswordTypedGoesToTheKeychainAndNeverToTheChoicesFile) {
  KeychainRig rig;
  rig.choose(kServerWithPassword);
  EXPECT_EQ(rig.choiceFileText().find("s3cret"), std::string::npos) << rig.choiceFileText();
  EXPECT_EQ(readHistoryPlace(rig.choiceFile).shared, kServer);
  EXPECT_EQ(rig.keychain.kept[kServer], "s3cret");
  EXPECT_EQ(rig.jobs.place().shared, kServer);
  EXPECT_EQ(rig.jobs.place().password, "s3cret");
  EXPECT_EQ(rig.statusLine().find("trousseau"), std::string::npos) << rig.statusLine();
  // Shown again without it; "OK" on the same connection keeps it.
  EXPECT_EQ(rig.choose(std::nullopt), kServer);
  EXPECT_EQ(rig.jobs.place().password, "s3cret");
}

TEST(KeptJobs, WithoutAKeychainThePasswordServesThisRunAndTheStatusBarSaysSo) {
  KeychainRig rig({}, {}, false);
  rig.choose(kServerWithPassword);
  EXPECT_EQ(rig.jobs.place().password, "s3cret");
  EXPECT_NE(rig.statusLine().find(kNoKeychain), std::string::npos) << rig.statusLine();
  EXPECT_EQ(rig.choiceFileText().find("s3cret"), std::string::npos) << rig.choiceFileText();
}

TEST(KeptJobs, AtStartThePasswordComesFromTheKeychainOrFromAChoiceAnOlderVersionKept) {
  {
    KeychainRig rig("partage=" + kServer + "\nmachine=atelier-1\n", {{kServer, "s3cret"}});
    EXPECT_EQ(rig.jobs.place().shared, kServer);
    EXPECT_EQ(rig.jobs.place().password, "s3cret");
  }
  // The older choice's password is used, then, at the next "OK", moved to the keychain.
  KeychainRig rig("partage=" + kServerWithPassword + "\nmachine=atelier-1\n");
  EXPECT_EQ(rig.jobs.place().shared, kServer);
  EXPECT_EQ(rig.jobs.place().password, "s3cret");
  EXPECT_EQ(rig.choose(std::nullopt), kServer);
  EXPECT_EQ(rig.choiceFileText().find("s3cret"), std::string::npos) << rig.choiceFileText();
  EXPECT_EQ(rig.keychain.kept[kServer], "s3cret");
  EXPECT_EQ(rig.jobs.place().password, "s3cret");
}

TEST(KeptJobs, APasswordTheKeychainGivesWhileAJobRunsIsUsedOnceTheJobEnds) {
  KeychainRig rig("partage=" + kServer + "\nmachine=atelier-1\n", {{kServer, "s3cret"}}, true, true);
  rig.openExample();
  rig.find<QRadioButton>("RBStart")->click();
  rig.find<QPushButton>("BPistolet")->click();
  rig.run(20'000);
  ASSERT_TRUE(rig.session.jobRunning());
  ASSERT_EQ(rig.keychain.held.size(), 1u);
  rig.keychain.held.front()();
  // The job goes on in the history it began in.
  EXPECT_TRUE(rig.session.jobRunning());
  EXPECT_EQ(rig.jobs.place().password, "");
  rig.action("MITerminerChantier")->trigger();
  EXPECT_EQ(rig.jobs.place().password, "s3cret");
  EXPECT_EQ(rig.jobs.place().shared, kServer);
}

}  // namespace
}  // namespace chromaflow::testing
