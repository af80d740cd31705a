/*
 * Tests the binary .krm recipe file through CoilRecipe::SaveAs and LoadFrom, which return 1 on
 * success and 0 with a LastError text. Saving goes through WriteRecipeFile with injectable
 * FileWriteOps. The file is layers, home, direction, a coil count, one int per coil, a row count,
 * then five floats per row, all little-endian. Local helpers build valid and damaged images byte
 * by byte for the load tests. Injected write, fsync and rename failures check that a failed save
 * leaves the old file whole. The tests also cover file modes, short writes and names that are not
 * plain file names.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>

#include "CoilRecipe.h"
#include "RecipeFile.h"
#include "RecipeTestSupport.h"
#include "StatusAssert.h"
#include "TempDir.h"

namespace windrel {
namespace {

using testing::IsOk;

using testing::TempDir;

TEST(RecipeFileFormat, FourCoilsTwoRowsIsThisExactImage) {
  TempDir dir;
  CoilRecipe recipe;
  // Four distinct bytes make the byte order visible in the image: the least significant byte comes
  // first.
  recipe.NumberOfLayers = 0x01020304;
  recipe.HomePosition = 1.5f;  // 0x3FC00000
  recipe.Direction = 1;
  recipe.NumCoils = 4;
  recipe.Tension[0] = 10;
  recipe.Tension[1] = -2;
  recipe.Tension[2] = 300;
  recipe.Tension[3] = 0x7FFFFFFF;
  recipe.Tension[4] = 99;  // beyond NumCoils: not stored
  recipe.NumRows = 2;
  recipe.RowData[0] = {1.0f, 2.0f, -1.0f, 0.5f, 0.0f};
  recipe.RowData[1] = {100.0f, 0.25f, 3.0f, 4.0f, -0.0f};
  recipe.RowData[2] = {7.0f, 7.0f, 7.0f, 7.0f, 7.0f};  // beyond NumRows: not stored
  recipe.TraverseMotion = 1;                           // display state: never stored
  recipe.CurrentRow = 5;

  ASSERT_EQ(recipe.SaveAs(dir.Folder(), "Sample"), 1) << recipe.LastError();

  // 12 header bytes, 4 for the coil count, 16 for four tensions, 4 for the row count and 20 per
  // row: 16 + 16 + 4 + 40 = 76.
  const std::vector<uint8_t> expected = {
      0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0xC0, 0x3F, 0x01, 0x00, 0x00, 0x00,  // layers, home, dir
      0x04, 0x00, 0x00, 0x00,                                                  // N
      0x0A, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0x00, 0x00,
      0xFF, 0xFF, 0xFF, 0x7F,  // tensions
      0x02, 0x00, 0x00, 0x00,  // R
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0xBF,
      0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00,  // row 0
      0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0x40,
      0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x00, 0x80,  // row 1
  };
  const auto bytes = testing::ReadBytes(dir.File("Sample.krm"));
  EXPECT_EQ(bytes.size(), 76u);
  EXPECT_EQ(bytes, expected);
}

TEST(RecipeFileFormat, RoundTripKeepsEveryStoredField) {
  struct Case {
    int coils;
    int rows;
  };
  // No table, coils only, a small recipe, and both tables full, which is the largest file.
  for (const Case c :
       {Case{0, 0}, Case{6, 0}, Case{1, 3}, Case{RECIPE_CAPACITY, RECIPE_CAPACITY}}) {
    SCOPED_TRACE(std::to_string(c.coils) + " coils, " + std::to_string(c.rows) + " rows");
    TempDir dir;
    CoilRecipe saved;
    test::FillSample(saved, c.coils, c.rows);
    ASSERT_EQ(saved.SaveAs(dir.Folder(), "Coil"), 1) << saved.LastError();
    EXPECT_EQ(std::filesystem::file_size(dir.File("Coil.krm")), RecipeFileSize(c.coils, c.rows));

    CoilRecipe loaded;
    // The target already has 3 coils and 7 rows, so the load must replace them, not merge.
    // TraverseMotion is not stored and keeps its 2.
    test::FillSample(loaded, 3, 7);  // a loaded recipe with rows of its own
    loaded.TraverseMotion = 2;
    ASSERT_EQ(loaded.LoadFrom(dir.Folder(), "Coil"), 1) << loaded.LastError();
    test::ExpectSameStoredFields(loaded, saved);
    EXPECT_EQ(loaded.TraverseMotion, 2);
  }
}

// A recipe whose every stored field differs from what any of the bad files would put there.
void FillBefore(CoilRecipe& recipe) {
  test::FillSample(recipe, 3, 2);
  recipe.NumberOfLayers = 777;
}

// Layers 5, home 2.5, direction 0 and the coil count: 16 bytes, four short of the 20-byte minimum
// that includes the row count.
std::vector<uint8_t> Header(int32_t coils) {
  std::vector<uint8_t> bytes;
  test::PutI32(bytes, 5);
  test::PutF32(bytes, 2.5f);
  test::PutI32(bytes, 0);
  test::PutI32(bytes, coils);
  return bytes;
}

// File(2, 3, 0) is 16 + 8 + 4 + 60 = 88 bytes. A negative extra_bytes cuts bytes off the end, and
// a positive one appends zeros.
std::vector<uint8_t> File(int32_t coils, int32_t rows, int extra_bytes) {
  auto bytes = Header(coils);
  for (int i = 0; i < coils; ++i) test::PutI32(bytes, 50);
  test::PutI32(bytes, rows);
  for (int i = 0; i < rows * 5; ++i) test::PutF32(bytes, 1.0f);
  if (extra_bytes < 0) bytes.resize(bytes.size() + extra_bytes);
  for (int i = 0; i < extra_bytes; ++i) bytes.push_back(0);
  return bytes;
}

std::vector<uint8_t> Int(int32_t value) {
  std::vector<uint8_t> bytes;
  test::PutI32(bytes, value);
  return bytes;
}

// `bytes` with the float at `offset` replaced by `value`.
std::vector<uint8_t> WithFloat(std::vector<uint8_t> bytes, std::size_t offset, float value) {
  std::vector<uint8_t> four;
  test::PutF32(four, value);
  std::copy(four.begin(), four.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

TEST(RecipeFileLoad, RefusedFileLeavesTheRecipeAsItWas) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // The row-count case drops File's own zero row count (-4) before appending 50001. The oversize
  // case is 20 + MAX_RECIPE_FILE_SIZE bytes, where the limit 1200020 equals RecipeFileSize(50000,
  // 50000) = 16 + 200000 + 4 + 1000000. Row 3 begins at 28 + 40 and SpindleRpm is its third float
  // (+8). MovePosition is the fifth float (+16) of row 2 at 28 + 20.
  const Case cases[] = {
      {"empty file", {}, "shorter than the 20 bytes"},
      {"cut inside the header", std::vector<uint8_t>(12, 0), "shorter than the 20 bytes"},
      {"negative coil count", File(-1, 0, 0), "coil count of -1"},
      {"coil count above capacity", Header(RECIPE_CAPACITY + 1), "coil count of 50001"},
      {"ends inside the tension table", Header(4), "too short for its 4 coils"},
      {"negative row count", File(2, -1, 0), "row count of -1"},
      {"row count above capacity", File(2, 0, -4) + Int(RECIPE_CAPACITY + 1), "row count of 50001"},
      {"one byte short", File(2, 3, -1), "but 2 coils and 3 rows take 88 bytes"},
      {"one byte long", File(2, 3, 1), "but 2 coils and 3 rows take 88 bytes"},
      {"rows missing", File(2, 3, -20), "but 2 coils and 3 rows take 88 bytes"},
      {"larger than any recipe", File(0, 0, static_cast<int>(MAX_RECIPE_FILE_SIZE)),
       "more than the 1200020 bytes allowed"},
      // File(2, 3, 0): the home position at 4, the rows from 28, each of five floats.
      {"a home position that is not a number", WithFloat(File(2, 3, 0), 4, NOT_A_NUMBER),
       "holds a value that is not a finite number: the home position"},
      {"an infinite spindle speed in the last row", WithFloat(File(2, 3, 0), 28 + 40 + 8, INFINITE),
       "holds a value that is not a finite number: row 3: SpindleRpm"},
      {"a position of minus infinity in the first row", WithFloat(File(2, 3, 0), 28, -INFINITE),
       "holds a value that is not a finite number: row 1: Position"},
      {"a move position that is not a number", WithFloat(File(2, 3, 0), 28 + 20 + 16, NOT_A_NUMBER),
       "holds a value that is not a finite number: row 2: MovePosition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testing::WriteBytes(dir.File("Bad.krm"), c.bytes);
    CoilRecipe recipe, before;
    FillBefore(recipe);
    FillBefore(before);

    // Every refusal returns 0 and names both the file and the reason.
    EXPECT_EQ(recipe.LoadFrom(dir.Folder(), "Bad"), 0);
    EXPECT_NE(recipe.LastError().find(c.reason), std::string::npos) << recipe.LastError();
    EXPECT_NE(recipe.LastError().find("Bad.krm"), std::string::npos) << recipe.LastError();
    test::ExpectSameStoredFields(recipe, before);
  }
}

TEST(RecipeFileLoad, UnreadablePathsGiveTheirReason) {
  TempDir dir;
  // A directory named like a recipe file, to be refused as not a regular file.
  std::filesystem::create_directory(dir.File("Folder.krm"));
  CoilRecipe recipe;
  EXPECT_EQ(recipe.LoadFrom(dir.Folder(), "Missing"), 0);
  EXPECT_NE(recipe.LastError().find("No such file"), std::string::npos) << recipe.LastError();
  EXPECT_EQ(recipe.LoadFrom(dir.Folder(), "Folder"), 0);
  EXPECT_NE(recipe.LastError().find("not a regular file"), std::string::npos) << recipe.LastError();

  // A FIFO has no writer: opening it must not wait for one.
  ASSERT_EQ(::mkfifo(dir.File("Pipe.krm").c_str(), 0600), 0);
  EXPECT_EQ(recipe.LoadFrom(dir.Folder(), "Pipe"), 0);
  EXPECT_NE(recipe.LastError().find("not a regular file"), std::string::npos) << recipe.LastError();
}

TEST(RecipeFileSave, CountsOutsideTheTablesWriteNothing) {
  // Each count just outside its table, on either side.
  for (const auto& [coils, rows] : {std::pair{-1, 0}, std::pair{RECIPE_CAPACITY + 1, 0},
                                    std::pair{0, -1}, std::pair{0, RECIPE_CAPACITY + 1}}) {
    TempDir dir;
    CoilRecipe recipe;
    recipe.NumCoils = coils;
    recipe.NumRows = rows;
    EXPECT_EQ(recipe.SaveAs(dir.Folder(), "Coil"), 0);
    EXPECT_NE(recipe.LastError().find("outside 0..50000"), std::string::npos) << recipe.LastError();
    // Nothing is created, not even a temporary file.
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST(RecipeFileSave, MissingFolderIsReported) {
  TempDir dir;
  CoilRecipe recipe;
  EXPECT_EQ(recipe.SaveAs(dir.Folder() + "absent/", "Coil"), 0);
  EXPECT_NE(recipe.LastError().find("No such file"), std::string::npos) << recipe.LastError();
}

TEST(RecipeFileSave, OverwriteKeepsThePermissionsOfTheOldFile) {
  TempDir dir;
  CoilRecipe recipe;
  // A 3-byte file with mode 0640 is replaced. The mode must stay, and the size must be that of the
  // default recipe, 20 bytes.
  testing::WriteBytes(dir.File("Coil.krm"), {1, 2, 3});
  ASSERT_EQ(::chmod(dir.File("Coil.krm").c_str(), 0640), 0);
  ASSERT_EQ(recipe.SaveAs(dir.Folder(), "Coil"), 1) << recipe.LastError();
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("Coil.krm").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(testing::ReadBytes(dir.File("Coil.krm")).size(), RecipeFileSize(0, 0));
}

// A save that fails at any step leaves the previous file whole and no temporary behind.
TEST(RecipeFileSave, FailedSaveKeepsThePreviousFile) {
  struct Case {
    const char* what;
    std::function<void(FileWriteOps&)> break_it;
    const char* reason;
  };
  const Case cases[] = {
      {"disk fills up half way",
       [](FileWriteOps& ops) {
         // The first call writes half and reports that short count. Every later call fails with
         // ENOSPC, so the writer must have retried before it can fail.
         ops.write = [calls = 0](int fd, const void* data, size_t size) mutable -> ssize_t {
           if (calls++ == 0) return ::write(fd, data, size / 2);
           errno = ENOSPC;
           return -1;
         };
       },
       "No space left on device"},
      {"flush to disk fails",
       [](FileWriteOps& ops) {
         ops.fsync = [](int) {
           errno = EIO;
           return -1;
         };
       },
       "Input/output error"},
      {"rename fails",
       [](FileWriteOps& ops) {
         ops.rename = [](const char*, const char*) {
           errno = EXDEV;
           return -1;
         };
       },
       "cannot replace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CoilRecipe old_recipe;
    test::FillSample(old_recipe, 4, 3);
    ASSERT_EQ(old_recipe.SaveAs(dir.Folder(), "Coil"), 1) << old_recipe.LastError();
    const auto old_bytes = testing::ReadBytes(dir.File("Coil.krm"));

    CoilRecipe new_recipe;
    // The new recipe's 500 rows make its file far larger than the old one, so any partial
    // replacement would change the bytes read back.
    test::FillSample(new_recipe, 4, 500);
    FileWriteOps ops = FileWriteOps::System();
    c.break_it(ops);
    const Status written = WriteRecipeFile(dir.File("Coil.krm"), new_recipe, ops);
    EXPECT_FALSE(written);
    EXPECT_NE(written.Reason().find(c.reason), std::string::npos) << written.Reason();
    EXPECT_EQ(testing::ReadBytes(dir.File("Coil.krm")), old_bytes);
    // Only the original file remains, so no temporary was left behind.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"Coil.krm"});
  }
}

TEST(RecipeFileSave, ShortWritesStillWriteTheWholeFile) {
  TempDir dir;
  CoilRecipe recipe;
  test::FillSample(recipe, 5, 9);
  FileWriteOps ops = FileWriteOps::System();
  // Each call writes at most 7 bytes, so the whole file is written only if the writer keeps
  // calling until every byte is out.
  ops.write = [](int fd, const void* data, size_t size) -> ssize_t {
    return ::write(fd, data, std::min<size_t>(size, 7));
  };
  ASSERT_TRUE(IsOk(WriteRecipeFile(dir.File("Coil.krm"), recipe, ops)));
  CoilRecipe loaded;
  ASSERT_EQ(loaded.LoadFrom(dir.Folder(), "Coil"), 1) << loaded.LastError();
  test::ExpectSameStoredFields(loaded, recipe);
}

TEST(RecipeFileNames, NamesThatAreNotPlainFileNamesAreRefused) {
  TempDir dir;
  // Would reach a sibling of the test directory if the name were used as a path.
  const std::string escape = "../" + dir.Path().filename().string() + "-escape";
  const std::string names[] = {
      "",       ".",       "..",
      "a/b",    escape,    "sub\\name",
      "tab\tx", "line\nx", std::string("nul\0x", 5),
      "\x7f",   "/abs",
  };
  // With "a" present, "a/b" would be a valid path if the name were not refused.
  std::filesystem::create_directory(dir.File("a"));
  for (const std::string& name : names) {
    SCOPED_TRACE("name \"" + name + "\"");
    CoilRecipe recipe;
    EXPECT_EQ(recipe.SaveAs(dir.Folder(), name), 0);
    EXPECT_FALSE(recipe.LastError().empty());
    EXPECT_EQ(recipe.LoadFrom(dir.Folder(), name), 0);
    EXPECT_FALSE(recipe.LastError().empty());
  }
  // Nothing was created in the directory, inside "a", or beside the directory through the escape
  // name.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"a"});
  EXPECT_TRUE(std::filesystem::is_empty(dir.File("a")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() /
                                       (dir.Path().filename().string() + "-escape.krm")));
}

}  // namespace
}  // namespace windrel
