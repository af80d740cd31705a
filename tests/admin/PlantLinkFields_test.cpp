/*
 * Drives SavePlantLinkFields against a real registry store in a temporary folder, over a station
 * setup saved before any plant link existed. Each test saves typed plant-link fields and then
 * checks three things: what a fresh SystemSetup loads back from the store, what the password file
 * beside the store holds, and which Settings events the recording journal got. Together the tests
 * cover a full save followed by reopening and clearing, that only the plant values reach the
 * store, that each refused field changes nothing, and that a store that cannot be written leaves
 * record, password and journal as they were.
 */
#include "PlantLinkFields.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "RecordingJournal.h"
#include "RegistryStore.h"
#include "StatusAssert.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::IsOk;

// Fields as an administrator would type them, each one passing the checks, so a refusal case can
// spoil just one of them. The interval is typed as text and loads back as the integer 500.
PlantLinkFields Typed() {
  PlantLinkFields fields;
  fields.Broker = "mqtts://broker.plant.example:8883";
  fields.StationId = "winder-07";
  fields.User = "winder";
  fields.CaFile = "/etc/ssl/plant-ca.pem";
  fields.RecipesIn = true;
  fields.LiveInterval = "500";
  fields.Password = "s3cret";
  return fields;
}

class PlantLinkSaveTest : public ::testing::Test {
 protected:
  // A station that was set up before the plant link existed.
  void SetUp() override {
    setup.MaxNumCoils = 8;
    // SaveSettings returning 1 is the success the fixture needs. The coil limit of 8 stored here
    // is what OnlyThePlantValuesAreStored later expects to find, after it changes the live value
    // to 3 without saving.
    ASSERT_EQ(setup.SaveSettings(), 1) << setup.LastError();
  }

  // settings_saved is an out flag that the save sets. Each test starts it at the opposite of what
  // it expects, so a save that never touches the flag is caught.
  Status Save(const PlantLinkFields& fields, bool& settings_saved) {
    return SavePlantLinkFields(fields, setup, password, journal, settings_saved);
  }

  // Reads the password file beside the store. A failed read is only a non-fatal expectation
  // failure, and the text is still returned for the caller's comparison.
  std::string StoredPassword() {
    std::string word;
    EXPECT_TRUE(IsOk(password.Read(word)));
    return word;
  }

  testing::TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  SystemSetup setup{&store};
  // The password is kept in its own file next to the store's database rather than in the record,
  // so the tests check that file directly through Path().
  PlantPassword password = PlantPassword::BesideStore(store.Path());
  testing::RecordingJournal journal;
};

TEST_F(PlantLinkSaveTest, SavedFieldsLoadBackAndAreJournaledWithoutThePassword) {
  bool settings_saved = false;
  ASSERT_TRUE(IsOk(Save(Typed(), settings_saved)));
  EXPECT_TRUE(settings_saved);

  // A second SystemSetup over the same store shows what was actually written, not the fixture's
  // in-memory record.
  SystemSetup loaded(&store);
  loaded.LoadSettings();
  EXPECT_EQ(SystemSetup::TextOf(loaded.PlantBroker), "mqtts://broker.plant.example:8883");
  EXPECT_EQ(SystemSetup::TextOf(loaded.PlantStationId), "winder-07");
  EXPECT_EQ(SystemSetup::TextOf(loaded.PlantUser), "winder");
  EXPECT_EQ(SystemSetup::TextOf(loaded.PlantCaFile), "/etc/ssl/plant-ca.pem");
  EXPECT_EQ(loaded.PlantRecipesIn, 1);
  EXPECT_EQ(loaded.PlantLiveInterval, 500);
  EXPECT_EQ(StoredPassword(), "s3cret");

  // Exactly one Settings event. Its text says the password changed but never contains the
  // password.
  const auto events = journal.Events(journal::EventKind::Settings);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "Plant link settings saved, plant password changed");

  // Opened again: the fields as saved, and an empty password field keeps the stored one.
  PlantLinkFields again = PlantFieldsFromSetup(setup);
  EXPECT_EQ(again.Broker, "mqtts://broker.plant.example:8883");
  EXPECT_EQ(again.LiveInterval, "500");
  // Reopened fields leave Password empty, so the stored password is never shown, and saving them
  // with the empty field keeps the stored one.
  EXPECT_EQ(again.Password, "");
  // An empty broker is a legal save. With no password typed, the journal text then has no password
  // clause.
  again.Broker = "";  // the link off
  ASSERT_TRUE(IsOk(Save(again, settings_saved)));
  EXPECT_EQ(StoredPassword(), "s3cret");
  EXPECT_EQ(journal.Events(journal::EventKind::Settings).back().text, "Plant link settings saved");

  // ClearPassword deletes the password file rather than writing an empty password, and the journal
  // text says the password was cleared.
  again.ClearPassword = true;
  ASSERT_TRUE(IsOk(Save(again, settings_saved)));
  EXPECT_FALSE(std::filesystem::exists(password.Path()));
  EXPECT_EQ(journal.Events(journal::EventKind::Settings).back().text,
            "Plant link settings saved, plant password cleared");
}

// Only the plant link's values are written: a limit in force but never confirmed stays unsaved.
TEST_F(PlantLinkSaveTest, OnlyThePlantValuesAreStored) {
  // The live coil limit drops to 3 without a save. The plant save must not carry it to the store,
  // which still holds the 8 from SetUp.
  setup.MaxNumCoils = 3;
  bool settings_saved = false;
  ASSERT_TRUE(IsOk(Save(Typed(), settings_saved)));
  SystemSetup loaded(&store);
  loaded.LoadSettings();
  EXPECT_EQ(loaded.MaxNumCoils, 8);
  EXPECT_EQ(loaded.PlantLiveInterval, 500);
}

TEST_F(PlantLinkSaveTest, RefusedFieldChangesNothing) {
  // Each case spoils one field of Typed(), and the refusal's reason must begin with the listed
  // text, which starts with the failing setting's name. The CA file case checks only that prefix.
  const struct {
    const char* label;
    void (*spoil)(PlantLinkFields&);
    const char* reason;
  } cases[] = {
      {"broker", [](PlantLinkFields& f) { f.Broker = "broker:1883"; },
       "PlantBroker: the URL must begin with mqtt:// or mqtts://"},
      {"station id", [](PlantLinkFields& f) { f.StationId = "w+7"; },
       "PlantStationId: the station id must not contain '+'"},
      {"user", [](PlantLinkFields& f) { f.User = std::string(128, 'u'); },
       "PlantUser: 128 characters, at most 127 fit"},
      {"CA file", [](PlantLinkFields& f) { f.CaFile = "ca.pem"; }, "PlantCaFile: "},
      {"interval", [](PlantLinkFields& f) { f.LiveInterval = "50"; },
       "PlantLiveInterval must be 100 to 3600000, not 50"},
      {"empty interval", [](PlantLinkFields& f) { f.LiveInterval = ""; },
       "PlantLiveInterval: the field is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlantLinkFields fields = Typed();
    c.spoil(fields);
    // Starts true, so a refusal has to clear it.
    bool settings_saved = true;
    const Status refused = Save(fields, settings_saved);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.Reason().starts_with(c.reason)) << refused.Reason();
    EXPECT_FALSE(settings_saved);
    // The fixture's record keeps its untouched values after every refusal: an empty broker and an
    // interval of 1000.
    EXPECT_EQ(SystemSetup::TextOf(setup.PlantBroker), "");
    EXPECT_EQ(setup.PlantLiveInterval, 1000);
  }
  // Checked once all cases have run: no refused save wrote a password file or a journal event.
  EXPECT_FALSE(std::filesystem::exists(password.Path()));
  EXPECT_TRUE(journal.Events(journal::EventKind::Settings).empty());
}

// A store that cannot be written leaves the record as it was and the password untouched, so
// what the station runs on is what is stored.
TEST_F(PlantLinkSaveTest, StoreThatCannotBeWrittenLeavesRecordAndPassword) {
  // A password stored first, to show that a failed record save leaves it as it was.
  ASSERT_TRUE(IsOk(password.Set("old")));
  const std::string damaged = dir.File("damaged.db");
  // 2048 bytes of plain text at the database path, so the store cannot open it as a database and
  // cannot write to it.
  testing::WriteText(damaged, std::string(2048, 'x'));  // not a database
  RegistryStore damaged_store(damaged);
  SystemSetup record(&damaged_store);
  bool settings_saved = true;
  const Status refused = SavePlantLinkFields(Typed(), record, password, journal, settings_saved);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Reason().find("could not be saved"), std::string::npos) << refused.Reason();
  EXPECT_FALSE(settings_saved);
  // The in-memory record shows none of the typed values: broker and user stay empty, recipes-in
  // stays 0 and the interval stays 1000.
  EXPECT_EQ(SystemSetup::TextOf(record.PlantBroker), "");
  EXPECT_EQ(SystemSetup::TextOf(record.PlantUser), "");
  EXPECT_EQ(record.PlantRecipesIn, 0);
  EXPECT_EQ(record.PlantLiveInterval, 1000);
  EXPECT_EQ(StoredPassword(), "old");
  EXPECT_TRUE(journal.Events(journal::EventKind::Settings).empty());
}

}  // namespace
}  // namespace windrel
