#include "GridCells.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace windrel {
namespace {

TEST(GridCells, ColumnsUseTheirFormats) {
  const std::pair<RecipeRow, GridRowTexts> cases[] = {
      {{}, {"0.0", "0.0000", "0.0", "0.0", "0.000"}},
      {{12.34f, 0.0125f, 1500.0f, 40.0f, 2.375f}, {"12.3", "0.0125", "1500.0", "40.0", "2.375"}},
      // Rounded from the float's exact value, as printf does: 99.95f is 99.9499969...
      {{-1.25f, -0.00005f, 0.05f, 99.95f, -0.0005f}, {"-1.2", "-0.0000", "0.1", "99.9", "-0.001"}},
      {{123456.78f, 1.0f / 3.0f, 2.5f, 0.25f, 10.0f},
       {"123456.8", "0.3333", "2.5", "0.2", "10.000"}},
  };
  for (const auto& [row, texts] : cases) EXPECT_EQ(FormatGridRow(row), texts);
}

TEST(GridCells, FixedFormatMatchesPrintf) {
  // The cells promise printf's "%.Nf"; check the formatter against it across magnitudes from
  // well below the finest column to millions, both signs, with ties that round differently
  // when a formatter rounds the decimal text instead of the float's exact value.
  std::vector<float> values = {0.0f, -0.0f, 0.05f, 0.25f, 2.5f, 0.125f, 99.95f, 1.00005f, 0.0005f};
  for (float magnitude = 1.0e-6f; magnitude < 3.0e6f; magnitude *= 1.37f) {
    for (float mantissa : {1.0f, 1.2345f, 7.77f}) {
      values.push_back(magnitude * mantissa);
      values.push_back(-magnitude * mantissa);
    }
  }
  for (const float value : values) {
    for (int decimals : GRID_COLUMN_DECIMALS) {
      char expected[400];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, static_cast<double>(value));
      ASSERT_EQ(FixedText(value, decimals), expected) << value << " with " << decimals;
    }
  }
}

TEST(GridCells, ReadBackTakesTheLeadingNumberLikeAtof) {
  const std::pair<const char*, double> cases[] = {
      {"12.3", 12.3}, {"  7.5abc", 7.5}, {"abc", 0.0},       {"", 0.0},
      {"-0.5", -0.5}, {"+3", 3.0},       {"1e3", 1000.0},    {".5", 0.5},
      {"1,5", 1.0},   {"0x10", 16.0},    {"\t-2.25", -2.25},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(LeadingNumber(text), value) << text;
  EXPECT_EQ(LeadingInteger(" 42 layers"), 42);
  EXPECT_EQ(LeadingInteger("x"), 0);
  EXPECT_EQ(LeadingInteger("99999999999"), 2147483647);
  EXPECT_TRUE(std::isinf(LeadingFloat("1e300")));
}

// Switches LC_NUMERIC to a locale with a decimal comma, as a desktop session may set it for the
// station, compiling one into a scratch folder when none is installed; restores everything.
class CommaLocale {
 public:
  CommaLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return;
    const std::string target = dir_.File("de_DE.UTF-8");
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    pid_t pid = 0;
    int status = -1;
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) == 0 &&
        waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      ::setenv("LOCPATH", dir_.Path().c_str(), 1);
      std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
  }
  ~CommaLocale() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
    ::unsetenv("LOCPATH");
  }
  bool Active() const { return std::localeconv()->decimal_point == std::string(","); }

 private:
  testing::TempDir dir_;
  std::string previous_;
};

TEST(GridCells, CellsIgnoreTheProcessLocale) {
  CommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma could be made";
  ASSERT_EQ(std::atof("12.5"), 12.0);  // what a locale-bound conversion would read
  EXPECT_EQ(LeadingFloat("12.5"), 12.5f);
  EXPECT_EQ(FormatGridRow({12.5f, 0.5f, 1.5f, 2.5f, 0.25f}),
            (GridRowTexts{"12.5", "0.5000", "1.5", "2.5", "0.250"}));
}

}  // namespace
}  // namespace windrel
