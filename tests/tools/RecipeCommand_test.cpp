/*
 * Runs windrelctl recipe subcommands inside a temporary directory to check conversion between
 * binary recipe files and a CSV text form, the show listing, and failures. Expected binary files
 * are built in-process with WriteRecipeFile from a CoilRecipe filled by test::FillSample, so the
 * tool's output is compared byte for byte with the library's own writer. For each failure case, a
 * fresh directory is filled with a truncated recipe, a bad CSV and an existing target. The test
 * then checks that the failing run left no file in it created, removed or changed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "RecipeFile.h"
#include "RecipeTestSupport.h"
#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::IsOk;

using testing::RunResult;
using testing::TempDir;

// Runs windrelctl with `args` inside `dir`, so that the names in `args` are relative to it.
RunResult RunTool(const TempDir& dir, const std::vector<std::string>& args) {
  // Only the working directory is set, so relative file names in args resolve inside the temporary
  // directory.
  return testing::RunWindrelctl(args, {.workingDirectory = dir.Path()});
}

// Four header lines of name and values come first, then the column names, then one line per row.
// The second row holds hard float cases: a tiny denormal-range value, the largest finite float and
// negative zero. These only survive if the text conversion is exact in both directions.
const std::string SAMPLE_CSV =
    "layers,12\n"
    "home,1.25\n"
    "direction,1\n"
    "tensions,100,101\n"
    "Position,Pitch,SpindleRpm,TurnsPerLayer,MovePosition\n"
    "12.34,0.0125,300,40,2.375\n"
    "0.1,-1e-05,1e-45,3.4028235e+38,-0\n";

TEST(RecipeCommand, FromCsvWritesTheRecipeAndToCsvGivesTheSameTextBack) {
  TempDir dir;
  testing::WriteText(dir.File("in.csv"), SAMPLE_CSV);

  RunResult run = RunTool(dir, {"recipe", "from-csv", "in.csv", "Coil.krm"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // The file is the same image the station itself writes for that recipe.
  CoilRecipe expected;
  // FillSample supplies the header fields. The row count and both rows are then set to match the
  // CSV, so the two files can be compared for equality.
  test::FillSample(expected, 2, 0);
  expected.NumRows = 2;
  expected.RowData[0] = {12.34f, 0.0125f, 300.0f, 40.0f, 2.375f};
  expected.RowData[1] = {0.1f, -0.00001f, 1e-45f, 3.4028235e+38f, -0.0f};
  ASSERT_TRUE(IsOk(WriteRecipeFile(dir.File("expected.krm"), expected)));
  EXPECT_EQ(testing::ReadBytes(dir.File("Coil.krm")), testing::ReadBytes(dir.File("expected.krm")));

  // Without an output name, to-csv writes the CSV to standard output. With one, it writes the file
  // and prints nothing, as checked just below.
  run = RunTool(dir, {"recipe", "to-csv", "Coil.krm"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, SAMPLE_CSV);

  run = RunTool(dir, {"recipe", "to-csv", "Coil.krm", "out.csv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(testing::ReadText(dir.File("out.csv")), SAMPLE_CSV);
}

// The README promises that from-csv gives back what to-csv was given, byte for byte.
TEST(RecipeCommand, CsvRoundTripGivesTheFileBackByteForByte) {
  TempDir dir;
  CoilRecipe recipe;
  test::FillSample(recipe, 3, 2);
  recipe.Direction = 2;  // neither of the two the station writes, but a file may hold it
  ASSERT_TRUE(IsOk(WriteRecipeFile(dir.File("Coil.krm"), recipe)));

  // The round trip goes binary to CSV to binary, and the result must equal the starting file,
  // including its unusual Direction value.
  RunResult run = RunTool(dir, {"recipe", "to-csv", "Coil.krm", "coil.csv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  run = RunTool(dir, {"recipe", "from-csv", "coil.csv", "Back.krm"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(testing::ReadBytes(dir.File("Back.krm")), testing::ReadBytes(dir.File("Coil.krm")));
}

TEST(RecipeCommand, ShowPrintsTheFieldsAndRowsInTheGridFormats) {
  TempDir dir;
  CoilRecipe recipe;
  test::FillSample(recipe, 3, 2);
  recipe.Direction = 0;
  recipe.RowData[0] = {12.34f, 0.0125f, 1500.0f, 40.0f, 2.375f};
  ASSERT_TRUE(IsOk(WriteRecipeFile(dir.File("Coil.krm"), recipe)));

  // Header fields are printed one per line, with the direction followed by its label. The rows sit
  // in columns 22 characters wide, each with its own precision: the position 12.34 prints as 12.3,
  // the pitch keeps four places, and the move keeps three.
  const RunResult run = RunTool(dir, {"recipe", "show", "Coil.krm"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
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
    TempDir dir;
    // Eight 4-byte header values make 32 bytes, which are then cut to 30. The file is therefore
    // shorter than the size its own counts of 2 coils and 1 row require, which is what the
    // expected message reports.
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
    testing::WriteBytes(dir.File("short.krm"), short_file);
    testing::WriteText(dir.File("bad.csv"), SAMPLE_CSV + "1,2,3\n");
    // An existing target shows that a failing from-csv does not overwrite or truncate a file
    // already there.
    testing::WriteText(dir.File("keep.krm"), "previous contents");
    // The directory listing is taken before the run, so any file the failure creates or removes
    // shows up as a difference.
    const auto before = dir.Entries();

    const RunResult run = RunTool(dir, c.args);
    EXPECT_EQ(run.exitCode, 1);
    // One line in the form every windrelctl command uses.
    EXPECT_TRUE(run.err.starts_with("windrelctl recipe " + c.args[1] + ": ")) << run.err;
    // Exactly one newline means the error is a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.Entries(), before);
    // keep.krm must be unchanged even in the case that named it as the output file.
    EXPECT_EQ(testing::ReadText(dir.File("keep.krm")), "previous contents");
  }
}

}  // namespace
}  // namespace windrel
