/*
 * Tests the station's settings record, SystemSetup, against a registry-style store kept in a file
 * in a temporary folder. Each test writes values either through SystemSetup's save methods or
 * straight through RegistryStore::WriteGroup, then loads a new record and compares its members.
 * FillDistinct and ExpectSameStoredMembers work as a pair: the first gives every stored member a
 * seeded value, and the second compares them, floats by bit pattern and texts up to their
 * terminators. The cases cover round trips, the stored layout, the not-set-up defaults, partial
 * and oversized values, named saves, a damaged file and a save killed part way through.
 */
#include "SystemSetup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "MessageSink.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "SettingTable.h"
#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::IsOk;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The notice, as the station's users have always read it.
const std::string NOT_SET_UP_TEXT =
    "     The KRM Windrel has not been \n"
    "setup. Before you can begin coil production you must \n"
    "run the configuration utility. After pressing <Done>, \n"
    "repeatedly click the KR Logo in the upper left corner \n"
    "of the display until an administrative login box appears. \n"
    "Enter the admin password and a setup utility will appear.\n"
    "Input and save the appropriate settings and restart this \n"
    "program. The user interface will remain disabled until this\n"
    "has been done\n"
    "Thank You.";

// Records every text the record shows to the user, in order, so a test can count the notices and
// compare them with NOT_SET_UP_TEXT.
struct CapturedMessages : MessageSink {
  std::vector<std::string> texts;
  void ShowMessage(const std::string& text) override { texts.push_back(text); }
};

class SystemSetupTest : public ::testing::Test {
 protected:
  // A record loaded from the test's store, with its messages captured.
  struct Loaded {
    CapturedMessages messages;
    SystemSetup setup;
    // messages is declared before setup, so it is already constructed when setup receives its
    // address and when LoadSettings, run in the constructor body, reports through it.
    explicit Loaded(RegistryStore& store) : setup(&store, &messages) { setup.LoadSettings(); }
  };

  // Plants a settings group without going through SystemSetup, so a test can store values of any
  // type and size; a failed write returns from this helper only, and the calling test goes on.
  void WriteSettings(std::vector<RegValue> values) {
    ASSERT_TRUE(IsOk(store.WriteGroup(SETTINGS_KEY, values)));
  }

  // Members initialise in declaration order: dir makes the folder, path names a file inside it,
  // and store is built on that path, which does not create the file, as
  // MissingKeyIsTheNotSetUpState checks.
  TempDir dir;
  std::string path = dir.File("registry.db");
  RegistryStore store{path};
};

// Fills every stored member with values unlike its construction values, down to the bytes
// behind the terminators of ControlData.
void FillDistinct(SystemSetup& setup, std::uint8_t seed) {
  // Adding the seed changes the NaN's payload, and NaN never compares equal to itself, so the
  // round trip must keep the float's bits and Bits compares raw words.
  setup.TraverseMinPos = std::bit_cast<float>(0x7FC01234u + seed);  // NaN with a payload
  // Odd seeds store negative zero, which only a bitwise comparison tells apart from 12.5's
  // opposite case and from plain zero, since -0.0f == 0.0f.
  setup.TraverseMaxPos = seed % 2 ? -0.0f : 12.5f;
  setup.MaxNumCoils = 50000 - seed;
  setup.MaxTension = 300 + seed;
  // Every byte of ControlData is overwritten, padding and bytes after each terminator included, so
  // a load that stopped at a NUL would fail the memcmp; with seed 1 the bytes run 1, 8, 15, and so
  // on, wrapping past 255.
  auto* bytes = reinterpret_cast<std::uint8_t*>(&setup.ControlData);
  for (std::size_t i = 0; i < sizeof setup.ControlData; ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 7 + seed);
  }
  setup.DebugState = 1;
  setup.MultithreadState = seed % 2;
  setup.ComPortSetting = 3 + seed % 2;
  setup.ComTalkDelay = 1999 - seed;
  setup.JournalDays = 36500 - seed;
  setup.TrendDays = 1 + seed;
  // Seed 2, for example, gives "/srv/coils/2/"; the path differs per seed so a mixed group would
  // show.
  ASSERT_TRUE(IsOk(setup.SetSaveCoilPath("/srv/coils/" + std::to_string(seed) + "/")));
  // The plant link's texts at their full length, so that a member cut short shows.
  for (const char* name :
       {"PlantBroker", "PlantStationId", "PlantUser", "PlantCaFile", "PlantManufacturer",
        "PlantSerialNumber", "PlantModel", "PlantLocation"}) {
    // The result of FindSetting is used without a check, so each listed name must be in the
    // setting table; a member of size n gets n - 1 letters plus its terminator, and seed 1 fills
    // them with 'b'.
    const SettingDescription& setting = *FindSetting(name);
    ASSERT_TRUE(
        IsOk(setup.SetText(setting, std::string(setting.size - 1, static_cast<char>('a' + seed)))));
  }
  setup.PlantRecipesIn = seed % 2;
  setup.PlantLiveInterval = 100 + seed;
  setup.PlantResendSeconds = 1 + seed;
  setup.PlantRecipeMaxBytes = 1024 + seed;
  setup.PlantYear = 2000 + seed;
}

// Gives the raw 32 bits of a float, so NaN payloads and the sign of zero count in EXPECT_EQ.
std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

// Compares each member FillDistinct sets: ControlData byte for byte, and the fixed-size texts
// through TextOf, so for them only the bytes up to each terminator matter.
void ExpectSameStoredMembers(const SystemSetup& a, const SystemSetup& b) {
  EXPECT_EQ(Bits(a.TraverseMinPos), Bits(b.TraverseMinPos));
  EXPECT_EQ(Bits(a.TraverseMaxPos), Bits(b.TraverseMaxPos));
  EXPECT_EQ(a.MaxNumCoils, b.MaxNumCoils);
  EXPECT_EQ(a.MaxTension, b.MaxTension);
  EXPECT_EQ(a.CoilPathText(), b.CoilPathText());
  EXPECT_EQ(0, std::memcmp(&a.ControlData, &b.ControlData, sizeof a.ControlData));
  EXPECT_EQ(a.DebugState, b.DebugState);
  EXPECT_EQ(a.MultithreadState, b.MultithreadState);
  EXPECT_EQ(a.ComPortSetting, b.ComPortSetting);
  EXPECT_EQ(a.ComTalkDelay, b.ComTalkDelay);
  EXPECT_EQ(a.JournalDays, b.JournalDays);
  EXPECT_EQ(a.TrendDays, b.TrendDays);
  EXPECT_EQ(SystemSetup::TextOf(a.PlantBroker), SystemSetup::TextOf(b.PlantBroker));
  EXPECT_EQ(SystemSetup::TextOf(a.PlantStationId), SystemSetup::TextOf(b.PlantStationId));
  EXPECT_EQ(SystemSetup::TextOf(a.PlantUser), SystemSetup::TextOf(b.PlantUser));
  EXPECT_EQ(SystemSetup::TextOf(a.PlantCaFile), SystemSetup::TextOf(b.PlantCaFile));
  EXPECT_EQ(a.PlantRecipesIn, b.PlantRecipesIn);
  EXPECT_EQ(a.PlantLiveInterval, b.PlantLiveInterval);
  EXPECT_EQ(a.PlantResendSeconds, b.PlantResendSeconds);
  EXPECT_EQ(a.PlantRecipeMaxBytes, b.PlantRecipeMaxBytes);
  EXPECT_EQ(SystemSetup::TextOf(a.PlantManufacturer), SystemSetup::TextOf(b.PlantManufacturer));
  EXPECT_EQ(SystemSetup::TextOf(a.PlantSerialNumber), SystemSetup::TextOf(b.PlantSerialNumber));
  EXPECT_EQ(SystemSetup::TextOf(a.PlantModel), SystemSetup::TextOf(b.PlantModel));
  EXPECT_EQ(a.PlantYear, b.PlantYear);
  EXPECT_EQ(SystemSetup::TextOf(a.PlantLocation), SystemSetup::TextOf(b.PlantLocation));
}

TEST_F(SystemSetupTest, SaveThenLoadGivesBackEveryMemberBitForBit) {
  // Seed 1 gives the NaN payload, negative zero, MultithreadState 1 and ComPortSetting 4; seed 2
  // gives 12.5, 0 and 3, so each two-valued member is checked both ways.
  for (std::uint8_t seed : {1, 2}) {  // NaN payload with -0.0, then 12.5
    SystemSetup saved(&store);
    FillDistinct(saved, seed);
    // SaveSettings reports success as 1 and failure as 0, with the reason in LastError.
    ASSERT_EQ(saved.SaveSettings(), 1) << saved.LastError();

    // An empty message list shows the key was found; SetupDone and ControlDataLoaded mark that the
    // group and its CONTROL_DATA value were read.
    Loaded loaded(store);
    EXPECT_TRUE(loaded.messages.texts.empty());
    EXPECT_EQ(loaded.setup.SetupDone, 1);
    EXPECT_EQ(loaded.setup.ControlDataLoaded, 1);
    ExpectSameStoredMembers(saved, loaded.setup);
  }
}

TEST_F(SystemSetupTest, StoredValuesHaveTheirTypesSizesAndOrder) {
  SystemSetup setup(&store);
  setup.TraverseMinPos = 1.5f;  // 0x3FC00000
  setup.MaxNumCoils = 0x01020304;
  ASSERT_TRUE(IsOk(setup.SetSaveCoilPath("/srv/coils/")));
  ASSERT_EQ(setup.SaveSettings(), 1);

  RegistryKey key;
  ASSERT_TRUE(IsOk(store.OpenKey(SETTINGS_KEY, key)));
  ASSERT_TRUE(key.IsOpen());
  std::vector<RegValue> values;
  ASSERT_TRUE(IsOk(key.Enumerate(values)));
  // The loop below compares by position, so the order in which a save writes the group is part of
  // what is checked, not only names and types.
  const struct {
    const char* name;
    std::uint32_t type;
    std::size_t size;
  } expected[] = {
      {"TraverseMinPos", REG_BINARY, 4},
      {"TraverseMaxPos", REG_BINARY, 4},
      {"MaxNumCoils", REG_DWORD, 4},
      {"MaxTension", REG_DWORD, 4},
      {"SaveCoilPath", REG_SZ, 12},
      {"CONTROL_DATA", REG_BINARY, 6100},
      {"DebugState", REG_DWORD, 4},
      {"MultithreadState", REG_DWORD, 4},
      {"ComPortSetting", REG_DWORD, 4},
      {"ComTalkDelay", REG_DWORD, 4},
      {"JournalDays", REG_DWORD, 4},
      {"TrendDays", REG_DWORD, 4},
      {"PlantBroker", REG_SZ, 1},
      {"PlantStationId", REG_SZ, 1},
      {"PlantUser", REG_SZ, 1},
      {"PlantCaFile", REG_SZ, 1},
      {"PlantRecipesIn", REG_DWORD, 4},
      {"PlantLiveInterval", REG_DWORD, 4},
      {"PlantResendSeconds", REG_DWORD, 4},
      {"PlantRecipeMaxBytes", REG_DWORD, 4},
      {"OperatorLogin", REG_DWORD, 4},
      {"OperatorIdleMinutes", REG_DWORD, 4},
      {"PlantManufacturer", REG_SZ, 1},
      {"PlantSerialNumber", REG_SZ, 1},
      {"PlantModel", REG_SZ, 1},
      {"PlantYear", REG_DWORD, 4},
      {"PlantLocation", REG_SZ, 1},
  };
  // Texts are REG_SZ with their terminator, so "/srv/coils/", 11 characters, takes 12 bytes and an
  // empty plant text takes 1.
  ASSERT_EQ(values.size(), std::size(expected));
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i].name, expected[i].name);
    EXPECT_EQ(values[i].type, expected[i].type) << expected[i].name;
    EXPECT_EQ(values[i].data.size(), expected[i].size) << expected[i].name;
  }
  // Floats are stored as their raw bits low byte first: 1.5f, 0x3FC00000, is stored as 00 00 C0
  // 3F, and the DWORD 0x01020304 as 04 03 02 01.
  EXPECT_EQ(values[0].data, (std::vector<std::uint8_t>{0x00, 0x00, 0xC0, 0x3F}));
  EXPECT_EQ(values[2].data, (std::vector<std::uint8_t>{0x04, 0x03, 0x02, 0x01}));
  // The stored coil path ends in its NUL.
  EXPECT_EQ(values[4].data.back(), 0);
}

// Every member is first set away from its not-set-up value, so each expectation after LoadSettings
// shows that a missing key resets it rather than leaving it as it was.
TEST_F(SystemSetupTest, MissingKeyIsTheNotSetUpState) {
  CapturedMessages messages;
  SystemSetup setup(&store, &messages);
  setup.DebugState = 1;
  setup.MultithreadState = 0;
  setup.ComPortSetting = 4;
  setup.ComTalkDelay = 100;
  setup.JournalDays = 5;
  setup.TrendDays = 5;
  ASSERT_TRUE(IsOk(setup.SetText(*FindSetting("PlantBroker"), "mqtt://left.over")));
  setup.PlantRecipesIn = 1;
  setup.PlantLiveInterval = 100;
  setup.PlantResendSeconds = 5;
  setup.PlantRecipeMaxBytes = 4096;
  ASSERT_TRUE(IsOk(setup.SetText(*FindSetting("PlantSerialNumber"), "left over")));
  setup.PlantYear = 1999;
  setup.LoadSettings();

  // Exactly one notice, the fixed text, and both loaded flags cleared.
  ASSERT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(messages.texts[0], NOT_SET_UP_TEXT);
  EXPECT_EQ(setup.SetupDone, 0);
  EXPECT_EQ(setup.ControlDataLoaded, 0);
  EXPECT_EQ(setup.DebugState, 0);
  EXPECT_EQ(setup.MultithreadState, 1);
  EXPECT_EQ(setup.ComPortSetting, 1);
  EXPECT_EQ(setup.ComTalkDelay, 0);
  EXPECT_EQ(setup.JournalDays, 730);
  EXPECT_EQ(setup.TrendDays, 30);
  EXPECT_EQ(SystemSetup::TextOf(setup.PlantBroker), "");
  EXPECT_EQ(setup.PlantRecipesIn, 0);
  EXPECT_EQ(setup.PlantLiveInterval, 1000);
  EXPECT_EQ(setup.PlantResendSeconds, 30);
  EXPECT_EQ(setup.PlantRecipeMaxBytes, 2097152);
  EXPECT_EQ(SystemSetup::TextOf(setup.PlantSerialNumber), "");
  EXPECT_EQ(setup.PlantYear, 0);
  EXPECT_EQ(setup.ControlData.RegisterText(0), "");
  // The coil folder is "coils/" beside the store, not the program's own folder.
  EXPECT_EQ(setup.CoilPathText(), dir.Path().string() + "/coils/");
  // Loading never creates anything.
  EXPECT_FALSE(std::filesystem::exists(path));
  // Nor is the coil folder made; that happens only on the first save, as the next test shows.
  EXPECT_FALSE(std::filesystem::exists(dir.File("coils")));
}

TEST_F(SystemSetupTest, FirstSaveCreatesTheDefaultCoilFolderOnly) {
  // Loaded from an empty store, so the record holds the not-set-up defaults, the coil folder
  // beside the store among them.
  Loaded fresh(store);
  ASSERT_EQ(fresh.setup.SaveSettings(), 1) << fresh.setup.LastError();
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("coils")));

  // A folder the administrator chose is theirs to make.
  ASSERT_TRUE(IsOk(fresh.setup.SetSaveCoilPath(dir.File("chosen") + "/")));
  ASSERT_EQ(fresh.setup.SaveSettings(), 1) << fresh.setup.LastError();
  EXPECT_FALSE(std::filesystem::exists(dir.File("chosen")));

  // A default folder that cannot be made refuses the save, which then writes nothing.
  TempDir other;
  // A regular file named coils stands where the default folder must be made, so making it fails.
  testing::WriteText(other.File("coils"), "a file where the folder belongs");
  RegistryStore other_store(other.File("registry.db"));
  Loaded blocked(other_store);
  EXPECT_EQ(blocked.setup.SaveSettings(), 0);
  // The reason names the folder that could not be made.
  EXPECT_NE(blocked.setup.LastError().find(other.File("coils")), std::string::npos)
      << blocked.setup.LastError();
  // The store file is never created, so the refusal comes before any write.
  EXPECT_FALSE(std::filesystem::exists(other.File("registry.db")));
}

TEST_F(SystemSetupTest, MissingValuesKeepTheirMembers) {
  // A group holding only MaxNumCoils: the record counts as set up, CONTROL_DATA stays unloaded,
  // and every other member keeps what construction gave it, which for these members equals the
  // not-set-up defaults.
  WriteSettings({RegValue::Dword("MaxNumCoils", 40)});
  Loaded loaded(store);
  EXPECT_TRUE(loaded.messages.texts.empty());
  EXPECT_EQ(loaded.setup.SetupDone, 1);
  EXPECT_EQ(loaded.setup.ControlDataLoaded, 0);
  EXPECT_EQ(loaded.setup.MaxNumCoils, 40);
  EXPECT_EQ(loaded.setup.MultithreadState, 1);
  EXPECT_EQ(loaded.setup.ComPortSetting, 1);
  // A store from before the journal existed keeps its coils and events two years.
  EXPECT_EQ(loaded.setup.JournalDays, 730);
  EXPECT_EQ(loaded.setup.TrendDays, 30);
  // A store from before the plant link has it off.
  EXPECT_EQ(SystemSetup::TextOf(loaded.setup.PlantBroker), "");
  EXPECT_EQ(SystemSetup::TextOf(loaded.setup.PlantStationId), "");
  EXPECT_EQ(loaded.setup.PlantRecipesIn, 0);
  EXPECT_EQ(loaded.setup.PlantLiveInterval, 1000);
  // With the key present, the coil folder is not derived from the program.
  EXPECT_EQ(loaded.setup.CoilPathText(), "");
}

TEST_F(SystemSetupTest, ValuesAreReadStraightIntoTheirMembersUpToTheirLimits) {
  const std::uint8_t two_bytes[] = {0x34, 0x12};
  const std::uint8_t eight_bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Types and sizes deliberately do not match the members: a load copies a value's bytes to the
  // front of its member when the value is no larger than the member, and skips the value
  // otherwise.
  WriteSettings({
      RegValue::Binary("ComTalkDelay", two_bytes, sizeof two_bytes),    // fills the low half
      RegValue::Binary("MaxTension", eight_bytes, sizeof eight_bytes),  // too large: not read
      RegValue::Binary("CONTROL_DATA", "AB", 2),                        // fills the front
      RegValue::Text("DebugState", "1"),  // the type is not checked: bytes '1', NUL
  });
  CapturedMessages messages;
  SystemSetup setup(&store, &messages);
  // The bytes 34 12 land on the low end of 0x7F000000, giving 0x7F001234; the high byte is left as
  // it was.
  setup.ComTalkDelay = 0x7F000000;
  setup.MaxTension = 55;
  // Writing AB over the first two bytes of xyz gives ABz: the copy is raw and adds no terminator.
  setup.ControlData.SetName(0, "xyz");
  setup.LoadSettings();
  EXPECT_EQ(setup.ComTalkDelay, 0x7F001234);
  EXPECT_EQ(setup.MaxTension, 55);
  EXPECT_EQ(setup.ControlDataLoaded, 1);
  EXPECT_EQ(setup.ControlData.NameText(0), "ABz");
  // The REG_SZ value "1" is the bytes '1' and NUL, which land in DebugState's low bytes, so it
  // reads as the character code of '1'.
  EXPECT_EQ(setup.DebugState, '1');
}

TEST_F(SystemSetupTest, CoilPathTextEndsAtNulOrWithTheValue) {
  // 500 bytes of 'p' with no NUL keep 499 plus a terminator, while 501 bytes are larger than the
  // member and the earlier "/kept/" stays.
  const std::string long_path(500, 'p');
  const struct {
    const char* label;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"no terminator", "/srv/coils/", "/srv/coils/"},
      {"terminator", std::string("/srv/coils/\0junk", 16), "/srv/coils/"},
      {"500 bytes without NUL", long_path, std::string(499, 'p')},
      {"501 bytes: not read", long_path + "q", "/kept/"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case rewrites the group with only this value, so a new record loads it on its own.
    WriteSettings({RegValue::Binary("SaveCoilPath", c.bytes.data(), c.bytes.size())});
    CapturedMessages messages;
    SystemSetup setup(&store, &messages);
    ASSERT_TRUE(IsOk(setup.SetSaveCoilPath("/kept/")));
    setup.LoadSettings();
    EXPECT_EQ(setup.CoilPathText(), c.expected);
    // In each case the byte just past the text is a terminator, so the member reads as a C string.
    EXPECT_EQ(setup.SaveCoilPath[setup.CoilPathText().size()], '\0');
  }
}

// The plant link's texts are read as the coil folder is, each up to its own member's size.
TEST_F(SystemSetupTest, PlantTextsEndAtNulOrWithTheValueWithinTheirMembers) {
  // PlantStationId takes 65 bytes but not 66, so 65 bytes with no NUL keep 64 and a terminator;
  // PlantUser at 129 bytes is larger than its member and is skipped.
  const struct {
    const char* setting;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"PlantBroker", "mqtt://plant:1883", "mqtt://plant:1883"},
      {"PlantStationId", std::string("winder-7\0junk", 13), "winder-7"},
      {"PlantStationId", std::string(65, 's'), std::string(64, 's')},
      {"PlantStationId", std::string(66, 's'), "kept"},  // larger than the member: not read
      {"PlantUser", std::string(129, 'u'), "kept"},
      {"PlantCaFile", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " of " + std::to_string(c.bytes.size()) + " bytes");
    WriteSettings({RegValue::Binary(c.setting, c.bytes.data(), c.bytes.size())});
    CapturedMessages messages;
    SystemSetup setup(&store, &messages);
    const SettingDescription& setting = *FindSetting(c.setting);
    ASSERT_TRUE(IsOk(setup.SetText(setting, "kept")));
    setup.LoadSettings();
    // setting.member gives the member's address inside this record, read here as a char buffer of
    // setting.size bytes.
    const auto* member = static_cast<const char*>(setting.member(setup));
    EXPECT_EQ(SystemSetup::TextOf(member, setting.size), c.expected);
    EXPECT_EQ(member[c.expected.size()], '\0');
  }
}

// Saving some settings leaves the others in the store as they were: a value in force but never
// confirmed is not saved by the way.
TEST_F(SystemSetupTest, NamedSaveWritesOnlyItsValuesOrTheWholeRecordWhenNotSetUp) {
  // A named save covers only these two settings.
  const std::string_view plant[] = {"PlantBroker", "PlantLiveInterval"};
  {
    SystemSetup fresh(&store);
    // The not-set-up defaults come first, so the whole record that the first named save writes is
    // complete.
    fresh.SetNotSetUpDefaults();
    fresh.MaxNumCoils = 9;
    ASSERT_TRUE(IsOk(fresh.SetText(*FindSetting("PlantBroker"), "mqtt://first")));
    // No settings yet: the whole record, so that the station is set up from a whole one.
    ASSERT_TRUE(IsOk(fresh.SaveNamedSettings(plant)));
  }
  Loaded first(store);
  EXPECT_EQ(first.setup.SetupDone, 1);
  EXPECT_EQ(first.setup.MaxNumCoils, 9);
  EXPECT_EQ(SystemSetup::TextOf(first.setup.PlantBroker), "mqtt://first");

  first.setup.MaxNumCoils = 3;  // in force, not confirmed
  ASSERT_TRUE(IsOk(first.setup.SetText(*FindSetting("PlantBroker"), "mqtts://second")));
  first.setup.PlantLiveInterval = 250;
  ASSERT_TRUE(IsOk(first.setup.SaveNamedSettings(plant)));
  Loaded second(store);
  // The store still holds 9: the named save wrote only the two plant values, not the unconfirmed
  // 3.
  EXPECT_EQ(second.setup.MaxNumCoils, 9);
  EXPECT_EQ(SystemSetup::TextOf(second.setup.PlantBroker), "mqtts://second");
  EXPECT_EQ(second.setup.PlantLiveInterval, 250);

  // One unknown name refuses the whole save; the reason names it, and PlantLiveInterval 300 is not
  // written.
  const std::string_view unknown[] = {"PlantBroker", "PlantPassword"};
  first.setup.PlantLiveInterval = 300;
  const Status refused = first.setup.SaveNamedSettings(unknown);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.Reason().find("PlantPassword"), std::string::npos) << refused.Reason();
  // A record loaded from the store still sees 250.
  EXPECT_EQ(Loaded(store).setup.PlantLiveInterval, 250);
}

TEST_F(SystemSetupTest, DamagedStoreLoadsAsNotSetUpAndRefusesToSave) {
  // 4096 bytes of 0xA5 cannot be opened as a store, and the file is kept to compare after the
  // refused save.
  std::vector<std::uint8_t> garbage(4096, 0xA5);
  WriteBytes(path, garbage);

  CapturedMessages messages;
  SystemSetup setup(&store, &messages);
  setup.LoadSettings();
  EXPECT_EQ(setup.SetupDone, 0);
  // Two notices: first the store's error naming the file, then the usual not-set-up text.
  ASSERT_EQ(messages.texts.size(), 2u);
  EXPECT_NE(messages.texts[0].find(path), std::string::npos) << messages.texts[0];
  EXPECT_NE(messages.texts[0].find("not a database"), std::string::npos) << messages.texts[0];
  EXPECT_EQ(messages.texts[1], NOT_SET_UP_TEXT);

  setup.MaxNumCoils = 10;
  // Saving is refused rather than replacing the unreadable file, which stays byte for byte as
  // written.
  EXPECT_EQ(setup.SaveSettings(), 0);
  EXPECT_NE(setup.LastError().find(path), std::string::npos) << setup.LastError();
  EXPECT_NE(setup.LastError().find("not a database"), std::string::npos) << setup.LastError();
  EXPECT_EQ(ReadBytes(path), garbage);
}

// A saver killed at any moment leaves one whole group or the other, never a mix.
TEST_F(SystemSetupTest, KilledSaveLeavesOneWholeGroup) {
  {
    // A whole group from seed 1 is saved first, so the file holds complete settings before the
    // child starts.
    SystemSetup first(&store);
    FillDistinct(first, 1);
    ASSERT_EQ(first.SaveSettings(), 1);
  }
  // The child writes one byte after each finished save, and the parent uses these bytes to time
  // the saves.
  int progress[2];
  ASSERT_EQ(::pipe(progress), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(progress[0]);
    // The child opens its own store object on the same file instead of using the parent's.
    RegistryStore own(path);
    SystemSetup saver(&own);
    // Saves alternate between seeds 1 and 2 until the child is killed; exit codes 2 and 3 mark a
    // failed save or write, which the WIFSIGNALED check then rejects.
    for (std::uint8_t round = 0;; ++round) {
      FillDistinct(saver, static_cast<std::uint8_t>(1 + round % 2));
      if (saver.SaveSettings() != 1) ::_exit(2);
      if (::write(progress[1], "s", 1) != 1) ::_exit(3);
    }
  }
  ::close(progress[1]);
  // Aim the kill at the middle of a save: wait half as long as the last save took.
  char mark;
  auto last = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration save_time{};
  // Five saves are read, and the gap between the last two marks is taken as the length of one
  // save.
  for (int saves = 0; saves < 5; ++saves) {
    ASSERT_EQ(::read(progress[0], &mark, 1), 1);
    const auto now = std::chrono::steady_clock::now();
    save_time = now - last;
    last = now;
  }
  std::this_thread::sleep_for(save_time / 2);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(progress[0]);
  // The child must have died from the signal, not exited on its own.
  ASSERT_TRUE(WIFSIGNALED(status));

  // A new store object reopens the file as it was left by the kill.
  RegistryStore after(path);
  Loaded loaded(after);
  ASSERT_EQ(loaded.setup.SetupDone, 1) << loaded.setup.LastError();
  SystemSetup one(&store), two(&store);
  FillDistinct(one, 1);
  FillDistinct(two, 2);
  // MaxNumCoils is 49999 for seed 1 and 49998 for seed 2, so it tells which group survived; every
  // other member must then match that same seed.
  const bool is_one = loaded.setup.MaxNumCoils == one.MaxNumCoils;
  ExpectSameStoredMembers(loaded.setup, is_one ? one : two);
}

}  // namespace
}  // namespace windrel
