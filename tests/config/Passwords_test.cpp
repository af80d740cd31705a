#include "Passwords.h"

#include <gtest/gtest.h>

#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// Hashing is slow by design, so these tests hash as few words as they can.
class PasswordsTest : public ::testing::Test {
 protected:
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
      EXPECT_EQ(CheckPassword(store, c.kind, c.typed), c.accepted)
          << c.typed << (with_key ? " with key" : " without key");
    }
    EXPECT_EQ(GetPasswordState(store, PasswordKind::Admin), PasswordState::Default);
  }
}

TEST_F(PasswordsTest, SetWordReplacesTheDefaultAndOnlyAHashIsStored) {
  std::string error;
  ASSERT_TRUE(SetPassword(store, PasswordKind::Admin, "n3w word", error)) << error;

  EXPECT_TRUE(CheckPassword(store, PasswordKind::Admin, "n3w word"));
  EXPECT_FALSE(CheckPassword(store, PasswordKind::Admin, "trelmox"));
  EXPECT_FALSE(CheckPassword(store, PasswordKind::Admin, "n3w wor"));
  // The other password keeps its default.
  EXPECT_TRUE(CheckPassword(store, PasswordKind::Exit, "qxv"));
  EXPECT_EQ(GetPasswordState(store, PasswordKind::Admin), PasswordState::Set);
  EXPECT_EQ(GetPasswordState(store, PasswordKind::Exit), PasswordState::Default);

  RegistryKey key;
  ASSERT_EQ(store.OpenKey(SETTINGS_KEY, key), KeyStatus::Opened);
  char stored[200] = {};
  ASSERT_TRUE(key.Query("AdminPassword", stored, sizeof stored - 1).Ok());
  EXPECT_EQ(std::string(stored).find("n3w word"), std::string::npos);
  EXPECT_TRUE(std::string(stored).starts_with("$argon2")) << "not a libsodium hash";

  // Saving the settings leaves the password alone.
  SystemSetup setup(&store);
  ASSERT_EQ(setup.SaveSettings(), 1);
  EXPECT_EQ(GetPasswordState(store, PasswordKind::Admin), PasswordState::Set);

  // A stored value that is no hash accepts nothing, not even the default.
  ASSERT_TRUE(key.Set(RegValue::Text("AdminPassword", "trelmox")));
  EXPECT_FALSE(CheckPassword(store, PasswordKind::Admin, "trelmox"));
}

TEST_F(PasswordsTest, EmptyWordIsRefused) {
  std::string error;
  EXPECT_FALSE(SetPassword(store, PasswordKind::Exit, "", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(CheckPassword(store, PasswordKind::Exit, "qxv"));
}

TEST_F(PasswordsTest, UnreadableStoreRefusesEveryWord) {
  WriteBytes(path, std::vector<std::uint8_t>(2048, 0x33));
  std::string error;
  EXPECT_FALSE(CheckPassword(store, PasswordKind::Admin, "trelmox", &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(GetPasswordState(store, PasswordKind::Exit), PasswordState::Unreadable);
  EXPECT_FALSE(SetPassword(store, PasswordKind::Exit, "another", error));
}

}  // namespace
}  // namespace windrel
