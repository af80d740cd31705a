#include "PlantLinkDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "AdministratorQuestions.h"
#include "DialogDriving.h"
#include "RecordingJournal.h"
#include "RegistryStore.h"
#include "ScriptedQuestions.h"
#include "SettingTable.h"
#include "StatusAssert.h"
#include "SystemAdminDlg.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::Find;
using testing::IsOk;
using testing::ScriptedQuestions;
using testing::Tap;
using testing::WhenModal;

// This text is searched for in every other file and in the journal, so it must not occur in
// anything else a test writes.
const char* const PASSWORD = "Pl4nt-pass";

class PlantLinkDlgTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::ExpectOnlyAdministratorQuestions(questions); }

  // A station set up before the plant link, with the link to a broker already.
  void SetUp() override {
    setup.MaxNumCoils = 8;
    ASSERT_TRUE(IsOk(setup.SetText(*FindSetting("PlantBroker"), "mqtt://old-broker")));
    // SaveSettings returns 1 on success. Saving here lets Loaded() see the old broker before any
    // test changes it.
    ASSERT_EQ(setup.SaveSettings(), 1) << setup.LastError();
  }

  std::unique_ptr<CPlantLinkDlg> Open() {
    auto dialog =
        std::make_unique<CPlantLinkDlg>(setup, questions, journal, [this] { ++savedCalls; });
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }

  QLineEdit* Field(QWidget* dialog, const char* name) { return Find<QLineEdit>(dialog, name); }
  QString Information(QWidget* dialog) { return Field(dialog, "Information")->text(); }
  void Press(QWidget* dialog, const char* caption) {
    QPushButton* button = Find<QPushButton>(dialog, caption);
    ASSERT_NE(button, nullptr);
    button->click();
  }

  // The settings as the station's next start reads them.
  std::unique_ptr<SystemSetup> Loaded() {
    // A new SystemSetup on the same store sees only what was saved, not what the dialog set in
    // memory.
    auto loaded = std::make_unique<SystemSetup>(&store);
    loaded->LoadSettings();
    return loaded;
  }

  // Every file beside the store but the password's own, as bytes.
  std::string EverythingButThePasswordFile() {
    std::string bytes;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      // The password file is skipped because it alone should hold the password; anything that is
      // not a regular file is skipped too.
      if (entry.path().filename() == PLANT_PASSWORD_FILE_NAME || !entry.is_regular_file()) {
        continue;
      }
      bytes += testing::ReadText(entry.path());
    }
    return bytes;
  }

  testing::TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  SystemSetup setup{&store};
  // The password file sits in the store's folder, so the directory walk finds it next to the
  // store's files.
  PlantPassword password = PlantPassword::BesideStore(store.Path());
  ScriptedQuestions questions;
  testing::RecordingJournal journal;
  int savedCalls = 0;
};

TEST_F(PlantLinkDlgTest, OpensWithTheLiveSettingsAndNamesEveryControlAsItReads) {
  ASSERT_TRUE(IsOk(password.Set("stored")));
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), "Plant Link");
  EXPECT_EQ(Field(dialog.get(), "Broker URL")->text(), "mqtt://old-broker");
  EXPECT_EQ(Field(dialog.get(), "Station ID")->text(), "");
  EXPECT_EQ(Field(dialog.get(), "Station ID")->placeholderText(), "the host name");
  EXPECT_EQ(Field(dialog.get(), "Live Values Every (ms)")->text(), "1000");
  QLineEdit* shown_password = Field(dialog.get(), "Password");
  // Even with a password stored, the field opens empty, and its placeholder says the stored one is
  // kept.
  EXPECT_EQ(shown_password->text(), "") << "the stored password is never read to be shown";
  EXPECT_EQ(shown_password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(shown_password->placeholderText(), "stored; kept unless a new one is typed");
  EXPECT_FALSE(Find<QCheckBox>(dialog.get(), "Take In Recipes From The Plant")->isChecked());

  // A field is named by the label beside it, a button or switch by its own text.
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    // Only a label with a buddy names a field.
    if (!label->buddy()) continue;
    EXPECT_EQ(label->buddy()->accessibleName(), label->text()) << label->text().toStdString();
  }
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
    EXPECT_EQ(button->accessibleName(), button->text()) << button->text().toStdString();
  }
  QCoreApplication::processEvents();
  // Processing events lets any queued touch handling run, so a keyboard that opened on its own
  // would be caught.
  EXPECT_TRUE(questions.keyboardRequests.empty());
}

TEST_F(PlantLinkDlgTest, APasswordForABrokerWithoutTlsIsWarnedOf) {
  auto dialog = Open();
  // mqtt://old-broker, no password stored: nothing to warn of.
  EXPECT_EQ(Information(dialog.get()).toStdString().find("unencrypted"), std::string::npos);
  questions.keyboardAnswers = {PASSWORD};
  Tap(Field(dialog.get(), "Password"));
  EXPECT_NE(Information(dialog.get()).toStdString().find("unencrypted over mqtt://"),
            std::string::npos)
      << Information(dialog.get()).toStdString();
  // TLS: the warning goes.
  questions.keyboardAnswers = {"mqtts://old-broker"};
  Tap(Field(dialog.get(), "Broker URL"));
  EXPECT_EQ(Information(dialog.get()).toStdString().find("unencrypted"), std::string::npos);
  questions.keyboardAnswers = {"mqtt://old-broker"};
  Tap(Field(dialog.get(), "Broker URL"));
  EXPECT_NE(Information(dialog.get()).toStdString().find("unencrypted"), std::string::npos);
  // The password cleared: nothing would go.
  Press(dialog.get(), "Clear Password");
  EXPECT_EQ(Information(dialog.get()).toStdString().find("unencrypted"), std::string::npos);
}

TEST_F(PlantLinkDlgTest, TouchedFieldsSavedAndTheLinkToldWithoutThePasswordInTheStore) {
  auto dialog = Open();
  const struct {
    const char* field;
    const char* typed;
    bool masked;
  } typing[] = {
      {"Broker URL", "mqtts://broker.plant.example:8883", false},
      {"Station ID", "winder-07", false},
      {"User Name", "winder", false},
      {"Password", PASSWORD, true},
      {"CA File", "/etc/ssl/plant-ca.pem", false},
      {"Live Values Every (ms)", "250", false},
  };
  for (const auto& t : typing) {
    SCOPED_TRACE(t.field);
    // The requests are cleared each round, so the one request checked belongs to this field.
    questions.keyboardRequests.clear();
    questions.keyboardAnswers = {t.typed};
    Tap(Field(dialog.get(), t.field));
    ASSERT_EQ(questions.keyboardRequests.size(), 1u);
    EXPECT_EQ(questions.keyboardRequests[0].masked, t.masked);
    // The password field is masked, so its text is not compared; the stored password is checked
    // after Save.
    if (!t.masked) {
      EXPECT_EQ(Field(dialog.get(), t.field)->text(), t.typed);
    }
  }
  Find<QCheckBox>(dialog.get(), "Take In Recipes From The Plant")->setChecked(true);
  Press(dialog.get(), "Save");
  EXPECT_FALSE(dialog->isVisible());
  // Save accepts and closes the dialog, calls the hook once and makes no beep.
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(savedCalls, 1);
  EXPECT_EQ(questions.beeps, 0);

  const std::unique_ptr<SystemSetup> loaded_record = Loaded();
  const SystemSetup& loaded = *loaded_record;
  EXPECT_EQ(SystemSetup::TextOf(loaded.PlantBroker), "mqtts://broker.plant.example:8883");
  EXPECT_EQ(SystemSetup::TextOf(loaded.PlantStationId), "winder-07");
  EXPECT_EQ(SystemSetup::TextOf(loaded.PlantUser), "winder");
  EXPECT_EQ(SystemSetup::TextOf(loaded.PlantCaFile), "/etc/ssl/plant-ca.pem");
  EXPECT_EQ(loaded.PlantRecipesIn, 1);
  EXPECT_EQ(loaded.PlantLiveInterval, 250);
  std::string stored;
  ASSERT_TRUE(IsOk(password.Read(stored)));
  EXPECT_EQ(stored, PASSWORD);
  // Neither the store (its journal files included) nor the journal holds the password.
  EXPECT_EQ(EverythingButThePasswordFile().find(PASSWORD), std::string::npos);
  for (const journal::Event& event : journal.Of<journal::Event>()) {
    EXPECT_EQ(event.text.find(PASSWORD), std::string::npos) << event.text;
  }
  // Save logs exactly one settings event.
  EXPECT_EQ(journal.Events(journal::EventKind::Settings).size(), 1u);
}

TEST_F(PlantLinkDlgTest, BadUrlOrIdIsRefusedWithItsReasonAndNothingChanges) {
  auto dialog = Open();
  const struct {
    const char* field;
    const char* text;
    const char* reason;
  } cases[] = {
      {"Broker URL", "http://broker",
       "PlantBroker: the scheme 'http' is not one the station speaks: use mqtt:// or mqtts://"},
      {"Broker URL", "mqtt://broker:99999",
       "PlantBroker: the port 99999 is out of range (1 to 65535)"},
      {"Station ID", "hall/7",
       "PlantStationId: the station id must not contain '/' ('/' would split the topic level) "
       "at position 5"},
      {"Live Values Every (ms)", "10", "PlantLiveInterval must be 100 to 3600000, not 10"},
  };
  int beeps = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QLineEdit* field = Field(dialog.get(), c.field);
    const QString before = field->text();
    // The text is set directly instead of by Tap, so no keyboard answer is needed; each case is
    // restored before the next.
    field->setText(c.text);
    Press(dialog.get(), "Save");
    EXPECT_EQ(Information(dialog.get()).toStdString(), c.reason);
    // Every refusal beeps once, so the count rises by one per case, and the dialog stays open.
    EXPECT_EQ(questions.beeps, ++beeps);
    EXPECT_TRUE(dialog->isVisible());
    field->setText(before);
  }
  EXPECT_EQ(savedCalls, 0);
  // After four refusals the hook has never run, and neither the live setup nor the store has taken
  // the bad broker.
  EXPECT_EQ(SystemSetup::TextOf(setup.PlantBroker), "mqtt://old-broker");
  EXPECT_EQ(SystemSetup::TextOf(Loaded()->PlantBroker), "mqtt://old-broker");
  EXPECT_TRUE(journal.Events(journal::EventKind::Settings).empty());
}

// The touch keyboard cannot confirm an empty text; each text that means something when empty
// has a button that empties it, and the password one that removes it.
TEST_F(PlantLinkDlgTest, ButtonsEmptyTheFieldsAndClearThePassword) {
  ASSERT_TRUE(IsOk(password.Set("stored")));
  // Each field starts non-empty, so each button has something to empty.
  ASSERT_TRUE(IsOk(setup.SetText(*FindSetting("PlantStationId"), "w7")));
  ASSERT_TRUE(IsOk(setup.SetText(*FindSetting("PlantUser"), "winder")));
  ASSERT_TRUE(IsOk(setup.SetText(*FindSetting("PlantCaFile"), "/ca.pem")));
  auto dialog = Open();
  const std::pair<const char*, const char*> buttons[] = {{"Link Off", "Broker URL"},
                                                         {"Use Host Name", "Station ID"},
                                                         {"No Login", "User Name"},
                                                         {"System CAs", "CA File"}};
  for (const auto& [button, field] : buttons) {
    EXPECT_FALSE(Field(dialog.get(), field)->text().isEmpty()) << field;
    Press(dialog.get(), button);
    EXPECT_TRUE(Field(dialog.get(), field)->text().isEmpty()) << field;
  }
  Press(dialog.get(), "Clear Password");
  // Clear Password only marks the password for removal, and the placeholder says so.
  EXPECT_EQ(Field(dialog.get(), "Password")->placeholderText(), "to be cleared on Save");
  // Nothing is stored before Save.
  EXPECT_TRUE(std::filesystem::exists(password.Path()));
  Press(dialog.get(), "Save");
  EXPECT_EQ(savedCalls, 1);
  const std::unique_ptr<SystemSetup> loaded_record = Loaded();
  const SystemSetup& loaded = *loaded_record;
  for (const char* text :
       {loaded.PlantBroker, loaded.PlantStationId, loaded.PlantUser, loaded.PlantCaFile}) {
    // All four texts are stored empty.
    EXPECT_STREQ(text, "");
  }
  // After Save the password file is gone.
  EXPECT_FALSE(std::filesystem::exists(password.Path()));
}

TEST_F(PlantLinkDlgTest, CancelKeepsEverything) {
  auto dialog = Open();
  Field(dialog.get(), "Broker URL")->setText("mqtt://new-broker");
  Press(dialog.get(), "Cancel");
  EXPECT_FALSE(dialog->isVisible());
  // Cancel calls no hook and leaves the live setup's broker as it was.
  EXPECT_EQ(savedCalls, 0);
  EXPECT_EQ(SystemSetup::TextOf(setup.PlantBroker), "mqtt://old-broker");
}

// The System Admin dialog opens it beside "Advanced" and passes the station's hook on.
TEST_F(PlantLinkDlgTest, SystemAdminOpensItAndPassesTheHookOn) {
  // The outer handler runs once System Admin is shown. It arms the handler for Plant Link before
  // pressing the button that opens it, and cancels System Admin only after Plant Link has been
  // saved and closed.
  WhenModal<CSystemAdminDlg>([this](CSystemAdminDlg* admin) {
    WhenModal<CPlantLinkDlg>([this](CPlantLinkDlg* plant) {
      Field(plant, "Broker URL")->setText("mqtt://from-admin");
      Press(plant, "Save");
    });
    Press(admin, "Plant Link");
    Press(admin, "Cancel");
  });
  // ShowSystemAdmin returns 0 after Cancel, yet the hook it passed on ran once when Plant Link
  // saved.
  EXPECT_EQ(ShowSystemAdmin(setup, questions, journal, nullptr, [this] { ++savedCalls; }), 0);
  EXPECT_EQ(savedCalls, 1);
  // Saved by the Plant Link dialog itself: cancelling System Admin afterwards keeps it.
  EXPECT_EQ(SystemSetup::TextOf(Loaded()->PlantBroker), "mqtt://from-admin");
}

}  // namespace
}  // namespace windrel
