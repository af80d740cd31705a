/*
 * Runs the windrelctl settings subcommands (show, set, export, import and set-password) as child
 * processes against a temporary registry file, then checks their output, exit status and the
 * values found in the store afterwards. SaveStation writes a complete set-up record in-process
 * through SystemSetup, so a test either starts from a set-up station or, by not calling it, from
 * an empty store. StoredSettings reads back the raw values under SETTINGS_KEY, which are compared
 * before and after a refused change to show nothing moved. Children run with TZ=UTC0 so that
 * printed times do not depend on the host's time zone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <tuple>

#include "Associations.h"
#include "ChildProcess.h"
#include "ExportFile.h"
#include "Passwords.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "SettingTable.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::ReadBytes;
using testing::RunResult;
using testing::RunWindrelctl;
using testing::TempDir;
using testing::WriteBytes;

class SettingsCommandTest : public ::testing::Test {
 protected:
  // Puts "settings" before the arguments and fixes the child's time zone to UTC, so times in the
  // output are the same on every machine.
  RunResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> full{"settings"};
    full.insert(full.end(), args.begin(), args.end());
    return RunWindrelctl(
        full, {.environment = {"TZ=UTC0", "WINDREL_REGISTRY=" + registry}, .input = input});
  }

  // If the key cannot be opened, the test is marked failed and an empty list comes back. Callers'
  // size comparisons then fail as well, instead of reading a closed key.
  std::vector<RegValue> StoredSettings() {
    RegistryStore store(registry);
    RegistryKey key;
    std::vector<RegValue> values;
    EXPECT_TRUE(store.OpenKey(SETTINGS_KEY, key));
    if (key.IsOpen()) {
      EXPECT_TRUE(key.Enumerate(values));
    }
    return values;
  }

  // A set-up station: passing associations, talk delay 250.
  void SaveStation() {
    RegistryStore store(registry);
    SystemSetup setup(&store);
    // Default names are set before the association fields are taken from the control data, so the
    // listing has a label for each slot.
    SetDefaultNames(setup.ControlData);
    AssociationFields fields = FieldsFromControlData(setup.ControlData, 0);
    for (std::size_t i = 0; i < ASSOCIATION_COUNT; ++i) {
      // Slot i gets "70." followed by 10 + i. For example, slot 13 gets "70.23", which show lists
      // for that slot. The two queue slots are then overwritten with their own range.
      fields.Addresses[i] = "70." + std::to_string(10 + i);
    }
    fields.Addresses[SLOT_QUEUE_START] = "03.90";
    fields.Addresses[SLOT_QUEUE_END] = "04.09";
    fields.TalkDelay = 250;
    // ApplyAssociations is given the fields, the control data and the talk delay, and it must
    // accept them. Otherwise the fixture stops the test here.
    ASSERT_TRUE(ApplyAssociations(fields, setup.ControlData, setup.ComTalkDelay));
    setup.MaxNumCoils = 12;
    // SaveSettings reports success as 1, and LastError gives the reason when it does not.
    ASSERT_EQ(setup.SaveSettings(), 1) << setup.LastError();
  }

  TempDir dir;
  // Declared after dir, which is built first because members are built in declaration order.
  std::string registry = dir.File("registry.db");
};

TEST_F(SettingsCommandTest, ShowWithoutSettings) {
  const RunResult run = Run({"show"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("(not set up)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("AdminPassword     default"), std::string::npos) << run.out;
  // show on an empty store prints defaults without creating the registry file.
  EXPECT_FALSE(std::filesystem::exists(registry));
}

TEST_F(SettingsCommandTest, ShowDecodesValuesAndTabulatesAssociations) {
  SaveStation();
  {
    // The counters are written straight into the store under COUNTERS_KEY, with OperatingTime as
    // raw binary.
    RegistryStore store(registry);
    // 2046-01-01 15:07:09 UTC, past the signed 32-bit range.
    const std::uint8_t time[] = {0x1D, 0x2B, 0xF5, 0x8E};
    const RegValue counters[] = {RegValue::Dword("CoilCount", 3),
                                 RegValue::Dword("TotalCoilCount", 1234),
                                 RegValue::Binary("OperatingTime", time, sizeof time)};
    ASSERT_TRUE(store.WriteGroup(COUNTERS_KEY, counters));
  }
  const RunResult run = Run({"show"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* expected : {
           "MaxNumCoils       12\n",
           "ComTalkDelay      250\n",
           "JournalDays       730\n",
           "TrendDays         30\n",
           "PlantBroker       \"\"\n",
           "PlantLiveInterval 1000\n",
           "PlantResendSeconds 30\n",
           "PlantRecipeMaxBytes 2097152\n",
           "PlantPassword     not set\n",
           "TraverseMinPos    0 (bytes 00 00 00 00)\n",
           "CONTROL_DATA      6100 bytes",
           "  13   14-A (Integer List Start):  \"70.23\"  N \"Pitch (IN. Per Turn)\"\n",
           "  25   16-B (Row Queue Start):     \"03.90\"\n",
           "[SOFTWARE\\Korvane Mfg\\Data]\n"
           "  Coil Count: 3\n"
           "  Total Coil Count: 1234\n"
           "  Last Coil Started At:: 03 : 07 : 09 PM\n",
       }) {
    // Each fragment only has to appear somewhere in the output. Their order is not checked.
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
  }
  // The figures read as `history show` prints them.
  const RunResult history = RunWindrelctl(
      {"history", "show"}, {.environment = {"TZ=UTC0", "WINDREL_REGISTRY=" + registry}});
  ASSERT_EQ(history.exitCode, 0) << history.err;
  // The counter lines printed by history show must match the ones in the settings listing,
  // character for character.
  EXPECT_EQ(history.out,
            "Coil Count: 3\nTotal Coil Count: 1234\nLast Coil Started At:: 03 : 07 : 09 PM\n");
}

// A station set up before a setting existed runs on its default; the listing says so rather
// than leaving the setting out.
TEST_F(SettingsCommandTest, ShowTellsTheDefaultsOfSettingsNotStoredYet) {
  {
    RegistryStore store(registry);
    const RegValue old[] = {RegValue::Dword("MaxNumCoils", 8)};
    // The store holds only MaxNumCoils under SETTINGS_KEY, as a record written before the other
    // settings existed would.
    ASSERT_TRUE(store.WriteGroup(SETTINGS_KEY, old));
  }
  const RunResult run = Run({"show"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* expected : {
           "MaxNumCoils       8\n",
           "PlantBroker       \"\" (not stored: the default)\n",
           "PlantLiveInterval 1000 (not stored: the default)\n",
           "PlantResendSeconds 30 (not stored: the default)\n",
           "JournalDays       730 (not stored: the default)\n",
       }) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
  }
  // A stored value must not carry the default note.
  EXPECT_EQ(run.out.find("MaxNumCoils       8 (not stored"), std::string::npos) << run.out;
  // CONTROL_DATA is listed only when it is stored, and this store has none.
  EXPECT_EQ(run.out.find("CONTROL_DATA"), std::string::npos) << run.out;
}

TEST_F(SettingsCommandTest, SetStoresTypedValues) {
  // Each value's expected type and bytes are listed. DWORDs are little-endian, so 50000 = 0xC350
  // is stored as 50 C3 00 00. The traverse positions are single-precision floats stored low byte
  // first, so 1.5 = 0x3FC00000 is stored as 00 00 C0 3F. REG_SZ values end in a zero byte, and
  // SaveCoilPath is given a trailing slash.
  const struct {
    const char* name;
    const char* text;
    std::uint32_t type;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"TraverseMinPos", "1.5", REG_BINARY, {0x00, 0x00, 0xC0, 0x3F}},
      {"TraverseMaxPos", "12.5", REG_BINARY, {0x00, 0x00, 0x48, 0x41}},
      {"MaxNumCoils", "50000", REG_DWORD, {0x50, 0xC3, 0, 0}},
      {"MaxTension", "0", REG_DWORD, {0, 0, 0, 0}},
      {"SaveCoilPath",
       "/srv/coils",
       REG_SZ,
       {'/', 's', 'r', 'v', '/', 'c', 'o', 'i', 'l', 's', '/', 0}},
      {"DebugState", "1", REG_DWORD, {1, 0, 0, 0}},
      {"MultithreadState", "0", REG_DWORD, {0, 0, 0, 0}},
      {"ComPortSetting", "4", REG_DWORD, {4, 0, 0, 0}},
      {"ComTalkDelay", "2000", REG_DWORD, {0xD0, 0x07, 0, 0}},
      {"JournalDays", "36500", REG_DWORD, {0x94, 0x8E, 0, 0}},
      {"TrendDays", "7", REG_DWORD, {7, 0, 0, 0}},
      {"PlantBroker",
       "mqtts://b:1",
       REG_SZ,
       {'m', 'q', 't', 't', 's', ':', '/', '/', 'b', ':', '1', 0}},
      {"PlantStationId", "w7", REG_SZ, {'w', '7', 0}},
      {"PlantUser", "", REG_SZ, {0}},  // empty: no login
      {"PlantCaFile", "/ca.pem", REG_SZ, {'/', 'c', 'a', '.', 'p', 'e', 'm', 0}},
      {"PlantRecipesIn", "1", REG_DWORD, {1, 0, 0, 0}},
      {"PlantLiveInterval", "3600000", REG_DWORD, {0x80, 0xEE, 0x36, 0}},
      {"PlantResendSeconds", "5", REG_DWORD, {5, 0, 0, 0}},
      {"PlantRecipeMaxBytes", "1048576", REG_DWORD, {0, 0, 0x10, 0}},
  };
  SaveStation();
  for (const auto& c : cases) {
    const RunResult run = Run({"set", c.name, c.text});
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    // On an already set-up station, set prints nothing. The set-up notice appears only on a first
    // write, as the next test shows.
    EXPECT_EQ(run.out, "") << "a set-up station takes one value";
  }
  const std::vector<RegValue> stored = StoredSettings();
  // Every setting is in the record, not only the ones this test set.
  ASSERT_EQ(stored.size(), SETTINGS.size());
  for (const auto& c : cases) {
    const auto value = std::find_if(stored.begin(), stored.end(),
                                    [&](const RegValue& v) { return v.name == c.name; });
    ASSERT_NE(value, stored.end()) << c.name;
    EXPECT_EQ(value->type, c.type) << c.name;
    EXPECT_EQ(value->data, c.bytes) << c.name;
  }
}

// A station that was never set up must not start as set up with a partial record: the first
// set or import writes every value, and the tool says so.
TEST_F(SettingsCommandTest, FirstSetOrImportWritesTheWholeRecord) {
  const std::string notice =
      "The station was not set up: the whole settings record was written, the other values at "
      "their not-set-up defaults.\n";
  {
    // The export comes from a set-up station, and the store is then deleted, so both the set and
    // the import start from an unset station.
    SaveStation();
    ASSERT_EQ(Run({"export", dir.File("KRMExport.dat")}).exitCode, 0);
    std::filesystem::remove(registry);
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "MaxNumCoils", "8"},
        std::vector<std::string>{"import", dir.File("KRMExport.dat")}}) {
    SCOPED_TRACE(args[0]);
    // The store and the coils directory are removed on each pass, so each command has to create
    // the record and the directory itself.
    std::filesystem::remove(registry);
    std::filesystem::remove_all(dir.File("coils"));
    const RunResult run = Run(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, notice);

    RegistryStore store(registry);
    SystemSetup setup(&store);
    setup.LoadSettings();
    EXPECT_EQ(setup.SetupDone, 1);
    EXPECT_EQ(setup.LastError(), "");
    EXPECT_EQ(StoredSettings().size(), SETTINGS.size());
    EXPECT_EQ(setup.MultithreadState, 1);
    EXPECT_EQ(setup.ComPortSetting, 1);
    // The default coil path is a coils directory beside the registry file, ending with a slash,
    // and the first write creates that directory.
    EXPECT_EQ(setup.CoilPathText(), dir.Path().string() + "/coils/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("coils")));
    EXPECT_EQ(setup.ControlData.NameText(0), "Speed (RPM): ");
    // set leaves the association addresses empty, while import brings in the exported addresses
    // and the talk delay of 250.
    if (args[0] == "set") {
      EXPECT_EQ(setup.MaxNumCoils, 8);
      EXPECT_EQ(setup.ControlData.RegisterText(0), "");
    } else {
      EXPECT_EQ(setup.ComTalkDelay, 250);
      EXPECT_EQ(setup.ControlData.RegisterText(0), "70.10");
    }
    // The next one changes its value only, and quietly.
    const RunResult again = Run({"set", "DebugState", "1"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "");
  }
}

TEST_F(SettingsCommandTest, SetRefusesBadValuesAndChangesNothing) {
  SaveStation();
  const std::vector<RegValue> before = StoredSettings();
  // Several cases sit just past a limit that SetStoresTypedValues shows is accepted, for example
  // ComTalkDelay 2001 against 2000, JournalDays 36501 against 36500 and MaxNumCoils 50001 against
  // 50000. SaveCoilPath refuses 499 characters, while 498 is accepted at the end of this test.
  const std::vector<std::vector<std::string>> cases = {
      {"DebugState", "2"},
      {"MultithreadState", "-1"},
      {"ComPortSetting", "0"},
      {"ComPortSetting", "5"},
      {"ComTalkDelay", "2001"},
      {"ComTalkDelay", "-1"},
      {"JournalDays", "0"},
      {"JournalDays", "36501"},
      {"TrendDays", "0"},
      {"TrendDays", "36501"},
      {"MaxNumCoils", "50001"},
      {"MaxNumCoils", "12abc"},
      {"MaxTension", "-1"},
      {"MaxTension", "1.5"},
      {"TraverseMinPos", "nan"},
      {"TraverseMaxPos", "1e39"},
      {"TraverseMinPos", "-5"},
      {"TraverseMaxPos", "-0.01"},
      {"TraverseMaxPos", "inf"},
      {"TraverseMinPos", "1,5"},
      {"TraverseMinPos", ""},
      {"SaveCoilPath", std::string(499, 'p')},
      {"SaveCoilPath", ""},
      {"CONTROL_DATA", "x"},
      {"NoSuchSetting", "1"},
      {"PlantRecipesIn", "2"},
      {"PlantLiveInterval", "99"},
      {"PlantLiveInterval", "3600001"},
      {"PlantResendSeconds", "0"},
      {"PlantRecipeMaxBytes", "8388609"},
      {"PlantBroker", "tcp://broker"},
      {"PlantBroker", "mqtt://broker:0"},
      {"PlantBroker", "mqtt://" + std::string(249, 'b')},  // 256 characters
      {"PlantStationId", "hall/3"},
      {"PlantStationId", "w#"},
      {"PlantStationId", std::string(65, 's')},
      {"PlantUser", "a\tb"},
      {"PlantUser", "\xff"},
      {"PlantCaFile", "ca.pem"},
  };
  for (const auto& c : cases) {
    const RunResult run = Run({"set", c[0], c[1]});
    EXPECT_EQ(run.exitCode, 2) << c[0] << " " << c[1];  // refused before the store is touched
    EXPECT_TRUE(run.err.starts_with("windrelctl settings set: ")) << run.err;
    // The message must name the setting it refused.
    EXPECT_NE(run.err.find(c[0]), std::string::npos) << run.err;
  }
  const std::vector<RegValue> after = StoredSettings();
  ASSERT_EQ(after.size(), before.size());
  // Values are compared position by position, which relies on enumeration returning the same order
  // both times.
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].data, before[i].data);
  // The plant link's values are refused with the reason the link would give.
  for (const auto& [name, value, reason] :
       {std::tuple<const char*, const char*, const char*>{
            "PlantBroker", "tcp://broker",
            "PlantBroker: the scheme 'tcp' is not one the station speaks: use mqtt:// or mqtts://"},
        {"PlantStationId", "hall/3",
         "PlantStationId: the station id must not contain '/' ('/' would split the topic level) "
         "at position 5"},
        // Neither the query nor the password in it is repeated.
        {"PlantBroker", "mqtt://h?pw=s3cr3t",
         "PlantBroker: a query ('?...') after the host is not used: give only "
         "mqtt://host[:port]"}}) {
    EXPECT_EQ(Run({"set", name, value}).err,
              "windrelctl settings set: " + std::string(reason) + "\n");
  }
  // The value is quoted short and escaped, so a pasted escape sequence or a huge argument
  // cannot garble the terminal.
  const RunResult escaped = Run({"set", "MaxNumCoils", "\x1b[2J" + std::string(5000, '7')});
  EXPECT_EQ(escaped.exitCode, 2);
  // The argument is 4 bytes of escape sequence plus 5000 sevens, 5004 bytes in all. The quote
  // shows its first 32 bytes, with ESC written as \x1b, then "...".
  EXPECT_EQ(escaped.err,
            "windrelctl settings set: MaxNumCoils: \"\\x1b[2J7777777777777777777777777777...\" "
            "(5004 bytes) is not a whole number\n");
  // A path of 498 characters gets its slash and fits.
  EXPECT_EQ(Run({"set", "SaveCoilPath", std::string(498, 'p')}).exitCode, 0);
}

TEST_F(SettingsCommandTest, ExportThenImportIntoAnotherStation) {
  SaveStation();
  const std::string file = dir.File("KRMExport.dat");
  RunResult run = Run({"export", file});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The export is 6104 bytes, four more than the 6100-byte CONTROL_DATA that show reports.
  ASSERT_EQ(ReadBytes(file).size(), 6104u);

  const std::string other = dir.File("other.db");
  // The import goes into a second, empty store, so nothing in it comes from the source station
  // except what the file carries.
  run = RunWindrelctl({"settings", "import", file}, {.environment = {"WINDREL_REGISTRY=" + other}});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  RegistryStore source(registry), target(other);
  SystemSetup from(&source), to(&target);
  from.LoadSettings();
  to.LoadSettings();
  EXPECT_EQ(to.SetupDone, 1);
  EXPECT_EQ(to.ControlDataLoaded, 1);
  EXPECT_EQ(to.ComTalkDelay, 250);
  // Compares the first 2100 + 28 * 100 = 4900 bytes of the two control data blocks.
  EXPECT_EQ(0, std::memcmp(&to.ControlData, &from.ControlData, 2100 + 28 * 100));
  EXPECT_EQ(to.MaxNumCoils, 0) << "only the associations and the talk delay travel";
}

TEST_F(SettingsCommandTest, ImportRefusesAndChangesNothing) {
  SaveStation();
  const std::vector<RegValue> before = StoredSettings();
  AssociationFields fields;
  // Every address is "01.01", and the queue runs from 01.10 to 01.30. For the second file the
  // queue end is moved to 01.29, so that the talk delay of 5000 is the value expected to be
  // refused there.
  for (auto& address : fields.Addresses) address = "01.01";
  fields.Addresses[SLOT_QUEUE_START] = "01.10";
  fields.Addresses[SLOT_QUEUE_END] = "01.30";
  ASSERT_TRUE(WriteExportFile(dir.File("bad-queue.dat"), fields));
  fields.Addresses[SLOT_QUEUE_END] = "01.29";
  fields.TalkDelay = 5000;
  ASSERT_TRUE(WriteExportFile(dir.File("bad-delay.dat"), fields));

  RunResult run = Run({"import", dir.File("bad-queue.dat")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(ASSOCIATION_REFUSAL), std::string::npos) << run.err;
  run = Run({"import", dir.File("bad-delay.dat")});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("5000"), std::string::npos) << run.err;
  run = Run({"import", dir.File("absent.dat")});
  EXPECT_EQ(run.exitCode, 1);
  // A missing file is reported by name with status 1, like the refusals.
  EXPECT_NE(run.err.find("absent.dat"), std::string::npos) << run.err;

  const std::vector<RegValue> after = StoredSettings();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].data, before[i].data);
}

TEST_F(SettingsCommandTest, PasswordComesFromStandardInputAndIsNeverShown) {
  // An empty line is refused for the exit password, with a message and status 1.
  RunResult run = Run({"set-password", "exit"}, "\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(run.err.empty());

  run = Run({"set-password", "exit"}, "fl0or manager\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  RegistryStore store(registry);
  EXPECT_TRUE(StoredSettings().empty()) << "a password makes no station set up";
  bool accepted = false;
  ASSERT_TRUE(CheckPassword(store, PasswordKind::Exit, "fl0or manager", accepted));
  EXPECT_TRUE(accepted);
  // Setting the exit password leaves the admin password at its default.
  ASSERT_TRUE(CheckPassword(store, PasswordKind::Admin, DEFAULT_ADMIN_PASSWORD, accepted));
  EXPECT_TRUE(accepted);

  run = Run({"show"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("ExitPassword      set"), std::string::npos) << run.out;
  // Neither the hashing scheme's name nor any part of the password appears in the listing.
  EXPECT_EQ(run.out.find("argon2"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("fl0or"), std::string::npos) << run.out;

  // "root" is not a password kind the tool accepts.
  EXPECT_NE(Run({"set-password", "root"}, "x\n").exitCode, 0);
}

// The plant password goes to the broker as it is, so it is kept whole in a private file beside
// the store, never in the store, and never printed.
TEST_F(SettingsCommandTest, PlantPasswordIsKeptPrivateBesideTheStore) {
  SaveStation();
  const std::string file = dir.File("plant-password");
  const std::string word = " Plant pass w0rd ";
  // Leading and trailing spaces are part of the password, while the CR LF line ending is removed.
  RunResult run = Run({"set-password", "plant"}, word + "\r\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(testing::ReadText(file), word) << "the line's end is not part of it";
  // Only the owner may read and write the file.
  EXPECT_EQ(std::filesystem::status(file).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // Nothing of it in the store, whatever key it would be under.
  const std::vector<std::uint8_t> store_bytes = ReadBytes(registry);
  const std::string store_text(store_bytes.begin(), store_bytes.end());
  EXPECT_EQ(store_text.find("Plant pass"), std::string::npos);

  run = Run({"show"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("PlantPassword     set\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("w0rd"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("AdminPassword     default\n"), std::string::npos) << run.out;

  // For the plant password, an empty line clears it and deletes the file with status 0, unlike the
  // exit password above, which refuses an empty line.
  run = Run({"set-password", "plant"}, "\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "The plant password is cleared.\n");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_NE(Run({"show"}).out.find("PlantPassword     not set\n"), std::string::npos);

  // No line at all is no password, and changes nothing.
  ASSERT_EQ(Run({"set-password", "plant"}, "again\n").exitCode, 0);
  // No input line at all is refused with status 2, and the file keeps its previous word.
  run = Run({"set-password", "plant"}, "");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(testing::ReadText(file), "again");
}

TEST_F(SettingsCommandTest, DamagedStoreIsReported) {
  // 1500 bytes of 0x42 is not a store the tool can open.
  const std::vector<std::uint8_t> garbage(1500, 0x42);
  WriteBytes(registry, garbage);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"show"}, {"set", "DebugState", "1"}}) {
    const RunResult run = Run(args);
    EXPECT_EQ(run.exitCode, 1) << args[0];
    // Both the read-only show and the writing set fail with status 1 and name the store's path.
    EXPECT_NE(run.err.find(registry), std::string::npos) << run.err;
  }
  // Even the failing set leaves the damaged file exactly as it was.
  EXPECT_EQ(ReadBytes(registry), garbage);
}

}  // namespace
}  // namespace windrel
