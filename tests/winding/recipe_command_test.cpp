/*
 * Runs the windrelctl recipe subcommands as a child process in a scratch folder and checks what
 * they write, print and leave behind. RunTool starts the tool with its working directory set to
 * the folder, so relative names such as "in.csv" resolve there. It captures stdout and stderr in
 * dot-files and removes them after reading, so comparisons of the folder's entries see only what
 * the tool itself wrote. The tests compare from-csv's file byte for byte with WriteRecipeFile's
 * image, check that to-csv returns the same CSV text, check show's grid output, and check that
 * each failure exits non-zero and changes nothing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RecipeFile.h"
#include "recipe_test_support.h"

extern char** environ;

namespace windrel {
namespace {

using test::ScratchDir;

// exit_code stays -1 when the tool did not start, waitpid failed or the child did not exit
// normally.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs windrelctl with `args`, its output going to files in `dir`; no shell involved.
ToolRun RunTool(const ScratchDir& dir, const std::vector<std::string>& args) {
  const std::string tool = std::string(WINDREL_BINARY_DIR) + "/tools/windrelctl";
  const std::string out_path = dir.File(".stdout"), err_path = dir.File(".stderr");
  std::vector<char*> argv;
  // posix_spawn takes non-const pointers; the strings themselves are not modified.
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // posix_spawn_file_actions_addchdir_np is a glibc extension; the child runs in the scratch
  // folder.
  posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
  pid_t pid = 0;
  // The child gets this process's environment unchanged.
  const int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ToolRun run;
  if (spawned != 0) {
    run.err = "cannot start " + tool;
    return run;
  }
  int wait_status = 0;
  // The exit code is taken only when waitpid reaped this child and it exited normally.
  if (::waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
    run.exit_code = WEXITSTATUS(wait_status);
  }
  run.out = test::ReadText(out_path);
  run.err = test::ReadText(err_path);
  // Removing the capture files keeps them out of dir.Entries(), which the failure test compares
  // before and after a run.
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return run;
}

// The second row holds float edge values (1e-45, the largest float 3.4028235e+38, and -0) whose
// text must come back exactly from to-csv.
const std::string SAMPLE_CSV =
    "layers,12\n"
    "home,1.25\n"
    "direction,1\n"
    "tensions,100,101\n"
    "Position,Pitch,SpindleRpm,TurnsPerLayer,MovePosition\n"
    "12.34,0.0125,300,40,2.375\n"
    "0.1,-1e-05,1e-45,3.4028235e+38,-0\n";

TEST(RecipeCommand, FromCsvWritesTheRecipeAndToCsvGivesTheSameTextBack) {
  ScratchDir dir;
  test::WriteText(dir.File("in.csv"), SAMPLE_CSV);

  ToolRun run = RunTool(dir, {"recipe", "from-csv", "in.csv", "Coil.krm"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // The file is the same image the station itself writes for that recipe.
  CoilRecipe expected;
  test::FillSample(expected, 2, 0);
  // Two rows, one for each data line of SAMPLE_CSV.
  expected.NumRows = 2;
  expected.RowData[0] = {12.34f, 0.0125f, 300.0f, 40.0f, 2.375f};
  expected.RowData[1] = {0.1f, -0.00001f, 1e-45f, 3.4028235e+38f, -0.0f};
  std::string error;
  ASSERT_TRUE(WriteRecipeFile(dir.File("expected.krm"), expected, error)) << error;
  // Byte equality is required, so every header field from the CSV must land where WriteRecipeFile
  // puts it.
  EXPECT_EQ(test::ReadBytes(dir.File("Coil.krm")), test::ReadBytes(dir.File("expected.krm")));

  // Without an output name, to-csv writes the CSV to stdout; with one (below) stdout stays empty.
  run = RunTool(dir, {"recipe", "to-csv", "Coil.krm"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, SAMPLE_CSV);

  run = RunTool(dir, {"recipe", "to-csv", "Coil.krm", "out.csv"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(test::ReadText(dir.File("out.csv")), SAMPLE_CSV);
}

TEST(RecipeCommand, ShowPrintsTheFieldsAndRowsInTheGridFormats) {
  ScratchDir dir;
  CoilRecipe recipe;
  test::FillSample(recipe, 3, 2);
  recipe.Direction = 0;
  // Only row 0 is set here; row 2 of the output (11.5, 301.0, 1.375) comes from FillSample.
  recipe.RowData[0] = {12.34f, 0.0125f, 1500.0f, 40.0f, 2.375f};
  std::string error;
  ASSERT_TRUE(WriteRecipeFile(dir.File("Coil.krm"), recipe, error)) << error;

  const ToolRun run = RunTool(dir, {"recipe", "show", "Coil.krm"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // Position is printed with one decimal (12.34 shows as 12.3), pitch with four, spindle and turns
  // with one, and move with three.
  EXPECT_EQ(run.out,
            "layers: 12\n"
            "home position: 1.250\n"
            "direction: 0 Top Coming (CCW)\n"
            "coils: 3\n"
            "tensions: 100 101 102\n"
            "rows: 2\n"
            "#                     Position (Turns)      Pitch (IN. Per Turn)  Spindle (RPM)"
            "         #Turns/Layer          Move/Position(IN.)\n"
            "1                     12.3                  0.0125                1500.0"
            "                40.0                  2.375\n"
            "2                     11.5                  0.0125                301.0"
            "                 40.0                  1.375\n");
}

TEST(RecipeCommand, FailuresExitNonZeroWithTheReasonAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {{"recipe", "show", "short.krm"}, "short.krm is 30 bytes long, but 2 coils and 1 rows take"},
      {{"recipe", "show", "missing.krm"}, "cannot open missing.krm: No such file or directory"},
      {{"recipe", "to-csv", "short.krm", "new.csv"}, "short.krm is 30 bytes long"},
      {{"recipe", "from-csv", "bad.csv", "new.krm"},
       "bad.csv: line 8: a row needs 5 values, this line has 3"},
      {{"recipe", "from-csv", "bad.csv", "keep.krm"}, "bad.csv: line 8"},
      {{"recipe", "from-csv", "missing.csv", "new.krm"}, "cannot open missing.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    // A fresh folder for each case, so no case sees files another case created.
    ScratchDir dir;
    // A header naming 2 coils and 1 row, cut to 30 bytes, shorter than that layout needs.
    std::vector<uint8_t> short_file;
    test::PutI32(short_file, 1);
    test::PutF32(short_file, 1.0f);
    test::PutI32(short_file, 0);
    test::PutI32(short_file, 2);
    test::PutI32(short_file, 5);
    test::PutI32(short_file, 5);
    test::PutI32(short_file, 1);
    test::PutI32(short_file, 0);
    short_file.resize(30);
    test::WriteBytes(dir.File("short.krm"), short_file);
    test::WriteText(dir.File("bad.csv"), SAMPLE_CSV + "1,2,3\n");
    // from-csv that fails must leave an existing output file untouched.
    test::WriteText(dir.File("keep.krm"), "previous contents");
    const auto before = dir.Entries();

    const ToolRun run = RunTool(dir, c.args);
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // The failing run must neither create nor remove any file in the folder.
    EXPECT_EQ(dir.Entries(), before);
    EXPECT_EQ(test::ReadText(dir.File("keep.krm")), "previous contents");
  }
}

}  // namespace
}  // namespace windrel
