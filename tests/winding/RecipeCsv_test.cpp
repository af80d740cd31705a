/*
 * Tests the text form of a CoilRecipe made by RecipeToCsv and read by RecipeFromCsv. The text has
 * four header lines (layers, home, direction, tensions), a column header and one line per row. The
 * tests pin the exact layout and check that floats come back bit for bit. They also check that
 * many number spellings and line endings are read. Every refused text must name its line and leave
 * the recipe unchanged, and values text cannot hold must be refused when writing.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "RecipeCsv.h"
#include "RecipeTestSupport.h"
#include "StatusAssert.h"

namespace windrel {
namespace {

using testing::IsOk;

TEST(RecipeCsv, LayoutOfASmallRecipe) {
  CoilRecipe recipe;
  test::FillSample(recipe, 2, 2);
  std::string csv;
  ASSERT_TRUE(IsOk(RecipeToCsv(recipe, csv)));
  // Numbers are written in shortest form, so 300.0 appears as "300" and 0.0125 as "0.0125".
  EXPECT_EQ(csv,
            "layers,12\n"
            "home,1.25\n"
            "direction,1\n"
            "tensions,100,101\n"
            "Position,Pitch,SpindleRpm,TurnsPerLayer,MovePosition\n"
            "10.5,0.0125,300,40,2.375\n"
            "11.5,0.0125,301,40,1.375\n");

  // With no coils the tensions line is the bare word with no comma, and with no rows only the
  // column header follows.
  recipe.NumCoils = 0;
  recipe.NumRows = 0;
  ASSERT_TRUE(IsOk(RecipeToCsv(recipe, csv)));
  EXPECT_EQ(csv,
            "layers,12\nhome,1.25\ndirection,1\ntensions\n" + std::string(CSV_ROW_HEADER) + "\n");
}

TEST(RecipeCsv, RoundTripGivesBackTheSameFloatsBitForBit) {
  using limits = std::numeric_limits<float>;
  const float awkward[] = {
      0.1f,    1.0f / 3.0f, limits::max(),   -limits::max(), limits::min(), limits::denorm_min(),
      -0.0f,   1e-10f,      16777216.0f,     123456.789f,    0.0125f,       -2.5e-38f,
      3.4e38f, 7.0e-45f,    1.17549421e-38f, 299792.458f};
  CoilRecipe recipe;
  recipe.NumberOfLayers = -7;
  recipe.HomePosition = 0.1f;
  recipe.Direction = 0;
  recipe.NumCoils = 3;
  recipe.Tension[0] = std::numeric_limits<int32_t>::min();
  recipe.Tension[1] = 0;
  recipe.Tension[2] = std::numeric_limits<int32_t>::max();

  // The awkward values in every column, then a spread of random bit patterns.
  std::vector<float> values(std::begin(awkward), std::end(awkward));
  // A fixed seed gives the same 5000 floats on every run. Non-finite patterns are skipped because
  // the writer refuses them.
  std::mt19937 random(20240611);
  while (values.size() < 5000) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    if (std::isfinite(value)) values.push_back(value);
  }
  recipe.NumRows = static_cast<int32_t>(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const float v = values[i];
    // Each column gets a different transform of the value, and SpindleRpm takes the next value,
    // wrapping to the first at the end.
    recipe.RowData[i] = {v, -v, values[(i + 1) % values.size()], v / 3.0f, v * 0.5f};
  }

  std::string csv;
  ASSERT_TRUE(IsOk(RecipeToCsv(recipe, csv)));
  CoilRecipe back;
  ASSERT_TRUE(IsOk(RecipeFromCsv(csv, back)));
  test::ExpectSameStoredFields(back, recipe);
}

TEST(RecipeCsv, ReadsAnyDecimalNotation) {
  // CRLF endings, a blank line, spaces around values and column names, a leading '+', exponents,
  // ".25", "7." and a last line with no newline must all be accepted.
  const std::string csv =
      "layers, +40\r\n"
      "home,  2.50 \r\n"
      "\r\n"
      "direction,1\r\n"
      "tensions, 10 ,-3,+7\r\n"
      "Position, Pitch,SpindleRpm ,TurnsPerLayer,MovePosition\r\n"
      "1e3,-0.5,.25,+4,7.\r\n"
      "  0 , 1E-2 ,-1.5e+1,12,0.0001";
  CoilRecipe recipe;
  ASSERT_TRUE(IsOk(RecipeFromCsv(csv, recipe)));
  EXPECT_EQ(recipe.NumberOfLayers, 40);
  EXPECT_EQ(recipe.HomePosition, 2.5f);
  EXPECT_EQ(recipe.Direction, 1);
  ASSERT_EQ(recipe.NumCoils, 3);
  EXPECT_EQ(recipe.Tension[0], 10);
  EXPECT_EQ(recipe.Tension[1], -3);
  EXPECT_EQ(recipe.Tension[2], 7);
  ASSERT_EQ(recipe.NumRows, 2);
  const RecipeRow& a = recipe.RowData[0];
  EXPECT_EQ(a.Position, 1000.0f);
  EXPECT_EQ(a.Pitch, -0.5f);
  EXPECT_EQ(a.SpindleRpm, 0.25f);
  EXPECT_EQ(a.TurnsPerLayer, 4.0f);
  EXPECT_EQ(a.MovePosition, 7.0f);
  const RecipeRow& b = recipe.RowData[1];
  EXPECT_EQ(b.Pitch, 0.01f);
  EXPECT_EQ(b.SpindleRpm, -15.0f);
  EXPECT_EQ(b.MovePosition, 0.0001f);
}

std::string Csv(const std::string& rows) {
  return "layers,1\nhome,2\ndirection,0\ntensions,5,6\n" + std::string(CSV_ROW_HEADER) + "\n" +
         rows;
}

TEST(RecipeCsv, BadLineIsNamedByItsNumberAndNothingChanges) {
  const std::pair<std::string, std::string> cases[] = {
      {"home,2\n", "line 1: expected a line starting with \"layers\""},
      {"layers,abc\n", "line 1: the number of layers \"abc\" is not a whole number"},
      {"layers,1.5\n", "line 1: the number of layers \"1.5\""},
      {"layers,1,2\n", "line 1: \"layers\" takes exactly one value"},
      {"layers,1\nhome,nan\n", "line 2: the home position \"nan\" is not a finite number"},
      {"layers,1\nhome,-inf\n", "line 2: the home position \"-inf\""},
      {"layers,1\nhome,1e39\n", "line 2: the home position \"1e39\""},
      {"layers,1\n\n\nhome,x\n", "line 4: the home position \"x\""},
      {"layers,1\r\nhome,2\r\ndirection,ccw\r\n",
       "line 3: the direction \"ccw\" is not a whole number"},
      {Csv("1,2,3,4,\x1b[2J\n"), "line 6: MovePosition \"\\x1b[2J\" is not a finite number"},
      {Csv("1,2,3,4,5\n" + std::string(1 << 20, '9') + "x,2,3,4,5\n"),
       "line 7: Position \"99999999999999999999999999999999...\" (1048577 bytes) is not"},
      {"layers,1\nhome,2\ndirection,0\ntensions,10,x\n",
       "line 4: tension 2 \"x\" is not a whole number"},
      {"layers,1\nhome,2\ndirection,0\ntensions,10,\n", "line 4: tension 2 \"\""},
      {"layers,1\nhome,2\ndirection,0\ntensions\npos,pitch\n", "line 5: expected the row header"},
      {"layers,1\nhome,2\ndirection,0\n", "line 4: the text ends where a \"tensions,...\" line"},
      {"layers,1\nhome,2\ndirection,0\ntensions\n",
       "line 5: the text ends where the row header was expected"},
      {Csv("1,2,3,4,5\n1,2,3,4\n"), "line 7: a row needs 5 values, this line has 4"},
      {Csv("1,2,3,4,5,6\n"), "line 6: a row needs 5 values, this line has 6"},
      {Csv("1,1.2.3,3,4,5\n"), "line 6: Pitch \"1.2.3\" is not a finite number"},
      {Csv("1,2,,4,5\n"), "line 6: SpindleRpm \"\" is not a finite number"},
      {Csv("1,2,3,4,0x10\n"), "line 6: MovePosition \"0x10\""},
      {Csv("inf,2,3,4,5\n"), "line 6: Position \"inf\""},
  };
  // Reasons are matched as prefixes. The long case is 2^20 nines plus an 'x' (1048577 bytes): the
  // reason quotes only its start and gives its length, and the ESC byte in the earlier case is
  // shown as the text \x1b.
  for (const auto& [csv, reason] : cases) {
    SCOPED_TRACE(csv);
    CoilRecipe recipe, before;
    test::FillSample(recipe, 3, 4);
    test::FillSample(before, 3, 4);
    const Status read = RecipeFromCsv(csv, recipe);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.Reason().substr(0, reason.size()), reason) << read.Reason();
    // A refused text changes no stored field, even when its earlier lines were valid.
    test::ExpectSameStoredFields(recipe, before);
  }
}

// Anything the file format holds comes back from CSV bit for bit, a direction other than 0 and
// 1 included.
TEST(RecipeCsv, StoredDirectionIsKeptAsIs) {
  // Directions beyond 0 and 1, negative and INT32_MAX among them, pass through text unchanged.
  for (const int32_t direction : {0, 1, 2, -1, std::numeric_limits<int32_t>::max()}) {
    CoilRecipe recipe;
    test::FillSample(recipe, 1, 1);
    recipe.Direction = direction;
    std::string csv;
    ASSERT_TRUE(IsOk(RecipeToCsv(recipe, csv)));
    EXPECT_NE(csv.find("\ndirection," + std::to_string(direction) + "\n"), std::string::npos)
        << csv;
    CoilRecipe back;
    ASSERT_TRUE(IsOk(RecipeFromCsv(csv, back)));
    EXPECT_EQ(back.Direction, direction);
  }
}

// A value below the float range is a number; it becomes the nearest float, a zero of its sign.
TEST(RecipeCsv, ValuesBelowTheFloatRangeBecomeZero) {
  // One digit after 400 zeros, which is 1e-401, far below the smallest subnormal float.
  const std::string long_small = "0." + std::string(400, '0') + "1";
  const std::pair<std::string, float> cases[] = {
      {"1e-50", 0.0f},           {"-1e-50", -0.0f}, {long_small, 0.0f},
      {"-" + long_small, -0.0f}, {"+1e-46", 0.0f},  {"1e-45", 1e-45f},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text.substr(0, 20));
    CoilRecipe recipe;
    ASSERT_TRUE(IsOk(RecipeFromCsv(Csv("1,2,3,4," + text + "\n"), recipe)));
    // Compared as bits so that -0.0 is told apart from 0.0.
    EXPECT_EQ(std::bit_cast<uint32_t>(recipe.RowData[0].MovePosition),
              std::bit_cast<uint32_t>(expected));
  }
  CoilRecipe recipe;
  // Values above the float range, 1e39 and -1e400, are refused, unlike those below it.
  EXPECT_FALSE(RecipeFromCsv(Csv("1,2,3,4,1e39\n"), recipe));
  EXPECT_FALSE(RecipeFromCsv(Csv("1,2,3,4,-1" + std::string(400, '0') + "\n"), recipe));
}

TEST(RecipeCsv, SkipsAUtf8ByteOrderMark) {
  CoilRecipe recipe;
  ASSERT_TRUE(IsOk(RecipeFromCsv("\xEF\xBB\xBF" + Csv("1,2,3,4,5\n"), recipe)));
  EXPECT_EQ(recipe.NumberOfLayers, 1);
  EXPECT_EQ(recipe.NumRows, 1);
  // Only at the start: elsewhere it is a stray byte sequence like any other.
  EXPECT_EQ(RecipeFromCsv("layers,1\n\xEF\xBB\xBFhome,2\n", recipe).Reason(),
            "line 2: expected a line starting with \"home\"");
}

TEST(RecipeCsv, RefusesMoreRowsThanTheRecipeHolds) {
  std::string rows;
  for (int i = 0; i <= RECIPE_CAPACITY; ++i) rows += "1,2,3,4,5\n";
  CoilRecipe recipe;
  EXPECT_EQ(RecipeFromCsv(Csv(rows), recipe).Reason(), "line 50006: more than 50000 rows");
  // The refused read leaves the default recipe's zero rows.
  EXPECT_EQ(recipe.NumRows, 0);
}

TEST(RecipeCsv, ValuesTextCannotCarryAreRefusedByName) {
  CoilRecipe recipe;
  test::FillSample(recipe, 1, 3);
  // The NaN sits at index 2, and the message calls it row 3 because rows are counted from 1.
  recipe.RowData[2].TurnsPerLayer = std::numeric_limits<float>::quiet_NaN();
  std::string csv;
  EXPECT_EQ(RecipeToCsv(recipe, csv).Reason(), "row 3: TurnsPerLayer is not a finite number");

  recipe.RowData[2].TurnsPerLayer = 1.0f;
  recipe.HomePosition = std::numeric_limits<float>::infinity();
  EXPECT_EQ(RecipeToCsv(recipe, csv).Reason(), "the home position is not a finite number");
}

}  // namespace
}  // namespace windrel
