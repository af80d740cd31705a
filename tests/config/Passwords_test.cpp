#include "Passwords.h"

#include <gtest/gtest.h>

#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "StatusAssert.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::IsOk;
using testing::TempDir;
using testing::WriteBytes;

// Hashing is slow by design, so these tests hash as few words as they can.
class PasswordsTest : public ::testing::Test {
 protected:
  // Whether the store takes `typed`; a store that cannot be read fails the test.
  bool Accepts(PasswordKind kind, std::string_view typed) {
    bool accepted = true;
    const Status checked = CheckPassword(store, kind, typed, accepted);
    EXPECT_TRUE(checked) << checked.Reason();
    return checked && accepted;
  }

  PasswordState State(PasswordKind kind) {
    PasswordState state = PasswordState::Set;
    const Status read = GetPasswordState(store, kind, state);
    EXPECT_TRUE(read) << read.Reason();
    return state;
  }

  TempDir dir;
  std::string path = dir.File("registry.db");
  RegistryStore store{path};
};

TEST_F(PasswordsTest, DefaultWordsCountWhileNothingIsStored) {
  const struct {
    PasswordKind kind;
    const char* typed;
    bool accepted;
  } cases[] = {
      {PasswordKind::Admin, "trelmox", true}, {PasswordKind::Admin, "Trelmox", false},
      {PasswordKind::Admin, "trelmo", false}, {PasswordKind::Admin, "trelmox ", false},
      {PasswordKind::Admin, "qxv", false},    {PasswordKind::Exit, "qxv", true},
      {PasswordKind::Exit, "", false},        {PasswordKind::Exit, "trelmox", false},
  };
  // Without a file, then with a settings key that holds no password.
  for (bool with_key : {false, true}) {
    if (with_key) {
      SystemSetup setup(&store);
      ASSERT_EQ(setup.SaveSettings(), 1);
    }
    for (const auto& c : cases) {
      EXPECT_EQ(Accepts(c.kind, c.typed), c.accepted)
          << c.typed << (with_key ? " with key" : " without key");
    }
    EXPECT_EQ(State(PasswordKind::Admin), PasswordState::Default);
  }
}

TEST_F(PasswordsTest, SetWordReplacesTheDefaultAndOnlyAHashIsStored) {
  const Status set = SetPassword(store, PasswordKind::Admin, "n3w word");
  ASSERT_TRUE(set) << set.Reason();

  EXPECT_TRUE(Accepts(PasswordKind::Admin, "n3w word"));
  EXPECT_FALSE(Accepts(PasswordKind::Admin, "trelmox"));
  EXPECT_FALSE(Accepts(PasswordKind::Admin, "n3w wor"));
  // The other password keeps its default.
  EXPECT_TRUE(Accepts(PasswordKind::Exit, "qxv"));
  EXPECT_EQ(State(PasswordKind::Admin), PasswordState::Set);
  EXPECT_EQ(State(PasswordKind::Exit), PasswordState::Default);

  RegistryKey key;
  ASSERT_TRUE(store.OpenKey(PASSWORDS_KEY, key));
  ASSERT_TRUE(key.IsOpen());
  char stored[200] = {};
  QueryResult read;
  ASSERT_TRUE(key.Query("AdminPassword", stored, sizeof stored - 1, read));
  ASSERT_TRUE(read.Read());
  EXPECT_EQ(std::string(stored).find("n3w word"), std::string::npos);
  EXPECT_TRUE(std::string(stored).starts_with("$argon2")) << "not a libsodium hash";

  // Saving the settings leaves the password alone.
  SystemSetup setup(&store);
  ASSERT_EQ(setup.SaveSettings(), 1);
  EXPECT_EQ(State(PasswordKind::Admin), PasswordState::Set);

  // A stored value that is no hash accepts nothing, not even the default.
  ASSERT_TRUE(key.Set(RegValue::Text("AdminPassword", "trelmox")));
  EXPECT_FALSE(Accepts(PasswordKind::Admin, "trelmox"));
}

// A password is no setting: setting one leaves a station that was never set up as it was.
TEST_F(PasswordsTest, PasswordsLiveApartFromTheSettings) {
  ASSERT_TRUE(IsOk(SetPassword(store, PasswordKind::Exit, "fl0or")));
  RegistryKey key;
  ASSERT_TRUE(IsOk(store.OpenKey(SETTINGS_KEY, key)));
  EXPECT_FALSE(key.IsOpen());
  EXPECT_TRUE(Accepts(PasswordKind::Exit, "fl0or"));
}

// A hash that an earlier station kept in the settings key still counts, until a new one is set.
TEST_F(PasswordsTest, HashInTheSettingsKeyOfAnEarlierStationStillCounts) {
  RegistryStore scratch(dir.File("scratch.db"));
  ASSERT_TRUE(IsOk(SetPassword(scratch, PasswordKind::Admin, "0ld word")));
  RegistryKey passwords;
  ASSERT_TRUE(IsOk(scratch.OpenKey(PASSWORDS_KEY, passwords)));
  std::vector<RegValue> hash;
  ASSERT_TRUE(IsOk(passwords.Enumerate(hash)));
  ASSERT_TRUE(IsOk(store.WriteGroup(SETTINGS_KEY, hash)));

  EXPECT_TRUE(Accepts(PasswordKind::Admin, "0ld word"));
  EXPECT_FALSE(Accepts(PasswordKind::Admin, "trelmox")) << "the default must not come back";
  EXPECT_EQ(State(PasswordKind::Admin), PasswordState::Set);

  ASSERT_TRUE(IsOk(SetPassword(store, PasswordKind::Admin, "n3w")));
  EXPECT_TRUE(Accepts(PasswordKind::Admin, "n3w"));
  EXPECT_FALSE(Accepts(PasswordKind::Admin, "0ld word"));
}

TEST_F(PasswordsTest, EmptyWordIsRefused) {
  EXPECT_FALSE(SetPassword(store, PasswordKind::Exit, ""));
  EXPECT_TRUE(Accepts(PasswordKind::Exit, "qxv"));
}

TEST_F(PasswordsTest, UnreadableStoreRefusesEveryWord) {
  WriteBytes(path, std::vector<std::uint8_t>(2048, 0x33));
  bool accepted = true;
  const Status checked = CheckPassword(store, PasswordKind::Admin, "trelmox", accepted);
  EXPECT_FALSE(checked);
  EXPECT_FALSE(accepted);
  EXPECT_NE(checked.Reason().find(path), std::string::npos) << checked.Reason();
  PasswordState state = PasswordState::Default;
  EXPECT_FALSE(GetPasswordState(store, PasswordKind::Exit, state));
  EXPECT_FALSE(SetPassword(store, PasswordKind::Exit, "another"));
}

}  // namespace
}  // namespace windrel
