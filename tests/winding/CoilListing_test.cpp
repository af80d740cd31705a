/*
 * Tests for coil recipe names and the files behind them: how a typed name is normalised and
 * checked, how a folder's recipe files become the sorted drop-down list, and how names are looked
 * up and inserted. They also cover how a save is planned against that list and how a delete stays
 * inside the coil folder. Failures come back as a Status whose Reason() text the tests search for
 * words, not full wording.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "CoilListing.h"
#include "CoilName.h"
#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::IsOk;
using testing::TempDir;

// Only a first byte that is an ASCII lower-case letter changes: "aBC" becomes "ABC", while a
// leading digit, a dash, an empty name or a non-ASCII first byte is kept as typed.
TEST(CoilName, SaveCoilRaisesOnlyALeadingLowerCaseLetter) {
  const std::pair<std::string, std::string> cases[] = {
      {"coil", "Coil"},   {"zeta 2", "Zeta 2"}, {"Abc", "Abc"}, {"aBC", "ABC"},
      {"1abc", "1abc"},   {"-x", "-x"},         {"", ""},       {"\xc3\xa4rger", "\xc3\xa4rger"},
      {"ab cd", "Ab cd"},
  };
  for (const auto& [typed, saved] : cases) EXPECT_EQ(NormaliseCoilName(typed), saved) << typed;
}

// Dots are refused only as the whole name "..": "..hidden", "x.." and "A.b" all pass.
TEST(CoilName, PlainFileNamesAreAccepted) {
  for (const char* name : {"Coil 7", "A.b", "..hidden", "x..", "-",
                           "\xc3\x9c"
                           "ber",
                           "a b c"}) {
    EXPECT_TRUE(IsOk(CheckCoilName(name))) << name;
  }
}

TEST(CoilName, RefusalsSayWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "empty"},
      {"..", "not allowed"},
      {"a/b", "\"/\""},
      {"a\x01", "control characters"},
  };
  for (const auto& [name, reason] : cases) {
    const Status checked = CheckCoilName(name);
    EXPECT_FALSE(checked) << name;
    EXPECT_NE(checked.Reason().find(reason), std::string::npos) << checked.Reason();
  }
}

// Only regular files ending in exactly ".krm" with a non-empty stem are listed, without the
// extension. "gamma.KRM", ".krm", the temp file and the folder are dropped. The order ignores case
// but puts "Alpha" before "alpha", and "10" before the letters.
TEST(CoilListing, ShowsRecipeFilesInDropDownOrder) {
  TempDir dir;
  for (const char* file : {"beta.krm", "Alpha.krm", "alpha.krm", "Zed.krm", "10.krm", "b.krm",
                           "gamma.KRM", "notes.txt", ".krm", "old.krm.tmp-12-0", "krm"}) {
    testing::WriteText(dir.File(file), "x");
  }
  std::filesystem::create_directory(dir.File("folder.krm"));

  // Seeded with a stale entry so the test shows the list is replaced, not appended to.
  std::vector<std::string> names = {"stale"};
  ASSERT_TRUE(IsOk(ListCoilNames(dir.Folder(), names)));
  EXPECT_EQ(names, (std::vector<std::string>{"10", "Alpha", "alpha", "b", "beta", "Zed"}));
}

TEST(CoilListing, UnreadableFolderGivesReasonAndNoNames) {
  TempDir dir;
  std::vector<std::string> names = {"stale"};
  const Status listed = ListCoilNames(dir.Folder() + "absent/", names);
  EXPECT_FALSE(listed);
  // On failure the list is emptied, so no stale names stay shown.
  EXPECT_TRUE(names.empty());
  EXPECT_NE(listed.Reason().find("absent"), std::string::npos) << listed.Reason();
}

TEST(CoilListing, LookupIgnoresLetterCaseButMatchesWholeNames) {
  const std::vector<std::string> names = {"Alpha", "Beta 2", "gamma"};
  EXPECT_EQ(FindCoilName(names, "alpha"), 0);
  EXPECT_EQ(FindCoilName(names, "BETA 2"), 1);
  EXPECT_EQ(FindCoilName(names, "Gamma"), 2);
  EXPECT_EQ(FindCoilName(names, "Alph"), -1);
  EXPECT_EQ(FindCoilName(names, "Alphas"), -1);
  EXPECT_EQ(FindCoilName(names, ""), -1);
}

// Each call returns the index the name took, counted after the earlier inserts: "Zulu" lands at 4
// because "Beta" is already in.
TEST(CoilListing, NewNameTakesItsSortedPlace) {
  std::vector<std::string> names = {"Alpha", "delta", "Gamma"};
  EXPECT_EQ(InsertCoilName(names, "Beta"), 1);
  EXPECT_EQ(InsertCoilName(names, "Zulu"), 4);
  EXPECT_EQ(InsertCoilName(names, "0"), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"0", "Alpha", "Beta", "delta", "Gamma", "Zulu"}));
}

// The typed name is normalised first and then looked up ignoring case, so "BETA" keeps the listed
// spelling "beta" and overwrites entry 1.
TEST(CoilListing, SaveCoilOverwritesTheListedFileOfTheSameName) {
  const std::vector<std::string> names = {"Alpha", "beta", "Gamma"};
  struct Case {
    const char* typed;
    const char* name;
    int existing;
  };
  const Case cases[] = {
      {"alpha", "Alpha", 0},   // a new leading capital, then found
      {"BETA", "beta", 1},     // differs only in case: the listed file is overwritten
      {"delta", "Delta", -1},  // new entry
      {"7 turns", "7 turns", -1},
  };
  for (const Case& c : cases) {
    SaveCoilPlan plan;
    EXPECT_TRUE(IsOk(PlanSaveCoil(names, c.typed, plan))) << c.typed;
    EXPECT_EQ(plan.name, c.name) << c.typed;
    EXPECT_EQ(plan.existingIndex, c.existing) << c.typed;
  }
  // A refused plan leaves name empty and existingIndex at -1.
  SaveCoilPlan refused;
  EXPECT_FALSE(PlanSaveCoil(names, "../alpha", refused));
  EXPECT_EQ(refused.name, "");
  EXPECT_EQ(refused.existingIndex, -1);
}

// Runs the body with the working directory switched to `dir`, and switches back.
class InWorkingDirectory {
 public:
  // The working directory is process-wide, so the destructor must restore it for the tests that
  // follow.
  explicit InWorkingDirectory(const std::filesystem::path& dir)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InWorkingDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

TEST(CoilDelete, RemovesOnlyTheFileInTheCoilFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("coils"));
  const std::string folder = dir.File("coils") + "/";
  testing::WriteText(folder + "Coil.krm", "recipe");
  testing::WriteText(dir.File("Coil.krm"), "unrelated file of the same name");

  // The working directory holds a file of the same name, so a delete resolved against it instead
  // of the folder would remove the wrong file.
  InWorkingDirectory cwd(dir.Path());
  ASSERT_TRUE(IsOk(DeleteCoilFile(folder, "Coil")));
  EXPECT_FALSE(std::filesystem::exists(folder + "Coil.krm"));
  EXPECT_EQ(testing::ReadText(dir.File("Coil.krm")), "unrelated file of the same name");
}

TEST(CoilDelete, FailureCarriesTheSystemReason) {
  TempDir dir;
  const Status deleted = DeleteCoilFile(dir.Folder(), "Missing");
  EXPECT_FALSE(deleted);
  EXPECT_NE(deleted.Reason().find(dir.Folder() + "Missing.krm"), std::string::npos)
      << deleted.Reason();
  // The reason carries the full path and the system's error text.
  EXPECT_NE(deleted.Reason().find("No such file or directory"), std::string::npos)
      << deleted.Reason();
}

TEST(CoilDelete, NamesLeavingTheFolderDeleteNothing) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("coils"));
  const std::string folder = dir.File("coils") + "/";
  // Both files still existing afterwards shows each name was refused before anything was removed.
  testing::WriteText(dir.File("Outside.krm"), "x");  // what "../Outside" would reach
  testing::WriteText(folder + "...krm", "x");        // what ".." + ".krm" would name
  for (const char* name : {"../Outside", "..", ""}) {
    EXPECT_FALSE(DeleteCoilFile(folder, name)) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(dir.File("Outside.krm")));
  EXPECT_TRUE(std::filesystem::exists(folder + "...krm"));
}

}  // namespace
}  // namespace windrel
