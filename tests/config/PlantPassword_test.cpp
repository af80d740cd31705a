/*
 * Tests a password kept in a file named plant-password beside the registry store. Set writes the
 * file with mode 0600 and leaves no temporary, Set("") and Clear remove it, and reading a missing
 * file gives "" with state NotSet. The fixture zeroes the umask in SetUp and restores it in
 * TearDown, so every 0600 seen comes from the code under test and not from the process's mask.
 * Refused words keep the old file and are not quoted in the reason, and links or folders at the
 * path fail to read.
 */
#include "PlantPassword.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::IsOk;
using testing::ReadText;
using testing::TempDir;
using testing::WriteText;

// Masks off the file-type bits, keeping permissions and the setuid, setgid and sticky bits. For
// example, a regular file with mode 0100600 gives 0600. A failed stat records a failure and
// returns 0.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Whatever the process's umask lets through, the test sets the widest one.
class PlantPasswordTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_umask_ = ::umask(0); }
  void TearDown() override { ::umask(saved_umask_); }

  PlantPasswordState State() {
    PlantPasswordState state = PlantPasswordState::NotSet;
    EXPECT_TRUE(IsOk(password.State(state)));
    return state;
  }

  std::string ReadBack() {
    // Starts from a non-empty word, so a Read that left its argument untouched would not pass as
    // "".
    std::string word = "not read";
    EXPECT_TRUE(IsOk(password.Read(word)));
    return word;
  }

  TempDir dir;
  PlantPassword password = PlantPassword::BesideStore(dir.File("registry.db"));

 private:
  mode_t saved_umask_ = 0;
};

TEST_F(PlantPasswordTest, LivesBesideTheStore) {
  EXPECT_EQ(password.Path(), dir.File("plant-password"));
  // A store path with no folder gives a password path with no folder either.
  EXPECT_EQ(PlantPassword::BesideStore("registry.db").Path(), "plant-password");
}

TEST_F(PlantPasswordTest, MissingFileReadsAsNone) {
  EXPECT_EQ(ReadBack(), "");
  EXPECT_EQ(State(), PlantPasswordState::NotSet);
  EXPECT_TRUE(IsOk(password.Clear()));
}

TEST_F(PlantPasswordTest, SetReadsBackWholeAndPrivate) {
  // A word with what a shell or a trimmed line would lose: blanks at both ends, quotes, UTF-8.
  for (const std::string& word : {std::string(" s3cret pass \"q\" \xc3\xa4 "), std::string(1, 'x'),
                                  std::string(PLANT_PASSWORD_MAX_SIZE, 'w')}) {
    // Traces by size, because the words may be long or hold unprintable bytes.
    SCOPED_TRACE(word.size());
    ASSERT_TRUE(IsOk(password.Set(word)));
    EXPECT_EQ(ModeOf(password.Path()), 0600u);
    EXPECT_EQ(ReadBack(), word);
    EXPECT_EQ(State(), PlantPasswordState::Set);
  }
  // No temporary file is left beside it.
  EXPECT_EQ(dir.Entries().size(), 1u);
}

TEST_F(PlantPasswordTest, ReplacingAnOpenFileMakesItPrivate) {
  WriteText(password.Path(), "old");
  ASSERT_EQ(::chmod(password.Path().c_str(), 0644), 0);
  ASSERT_TRUE(IsOk(password.Set("new")));
  EXPECT_EQ(ModeOf(password.Path()), 0600u);
  EXPECT_EQ(ReadText(password.Path()), "new");
}

TEST_F(PlantPasswordTest, ReadingAnOpenFileMakesItPrivateAndStillReadsIt) {
  WriteText(password.Path(), "copied in by hand");
  ASSERT_EQ(::chmod(password.Path().c_str(), 0666), 0);
  EXPECT_EQ(ReadBack(), "copied in by hand");
  EXPECT_EQ(ModeOf(password.Path()), 0600u);
}

TEST_F(PlantPasswordTest, EmptyWordOrClearRemovesIt) {
  ASSERT_TRUE(IsOk(password.Set("first")));
  ASSERT_TRUE(IsOk(password.Set("")));
  EXPECT_FALSE(std::filesystem::exists(password.Path()));
  EXPECT_EQ(State(), PlantPasswordState::NotSet);

  ASSERT_TRUE(IsOk(password.Set("second")));
  ASSERT_TRUE(IsOk(password.Clear()));
  EXPECT_EQ(ReadBack(), "");
  EXPECT_EQ(State(), PlantPasswordState::NotSet);
}

TEST_F(PlantPasswordTest, RefusedWordChangesNothingAndIsNotQuoted) {
  ASSERT_TRUE(IsOk(password.Set("kept")));
  const std::string refused[] = {
      std::string("a\nb"),
      std::string("a\rb"),
      std::string("nul\0inside", 10),
      std::string(PLANT_PASSWORD_MAX_SIZE + 1, 'w'),
  };
  for (const std::string& word : refused) {
    const Status set = password.Set(word);
    EXPECT_FALSE(set) << word.size();
    // The reason must not contain the word's first three bytes, so a refused password is never
    // echoed back. For the NUL case those bytes are "nul".
    EXPECT_EQ(set.Reason().find(word.substr(0, 3)), std::string::npos) << set.Reason();
  }
  EXPECT_EQ(ReadBack(), "kept");
}

// The station must not send the broker whatever file a link points at.
TEST_F(PlantPasswordTest, ALinkOrAFolderIsNoPassword) {
  WriteText(dir.File("elsewhere"), "not a password");
  std::filesystem::create_symlink(dir.File("elsewhere"), password.Path());
  std::string word = "untouched";
  const Status linked = password.Read(word);
  EXPECT_FALSE(linked);
  EXPECT_NE(linked.Reason().find("symbolic link"), std::string::npos) << linked.Reason();
  // A refused read still clears the output, so the caller cannot go on with the value it passed
  // in.
  EXPECT_EQ(word, "");

  std::filesystem::remove(password.Path());
  // A folder at the path is refused too. `word` is reused from the link case.
  std::filesystem::create_directory(password.Path());
  EXPECT_FALSE(password.Read(word));
}

// Root setting the password for a station that runs as its own user hands it to that user.
TEST_F(PlantPasswordTest, RootHandsTheFileToTheOwnerOfTheStoresFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a file to another user";
  const uid_t station_user = 65534;  // nobody
  const gid_t station_group = 65534;
  // Gives the temporary folder to another user, so Set has a different owner to copy onto the
  // file.
  ASSERT_EQ(::chown(dir.Path().c_str(), station_user, station_group), 0);
  ASSERT_TRUE(IsOk(password.Set("for the station")));
  struct stat info {};
  ASSERT_EQ(::stat(password.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, station_user);
  EXPECT_EQ(info.st_gid, station_group);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace windrel
