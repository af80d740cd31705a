// File dialog filters written in either form reach the dialog in Qt's form.
#include "FileFilter.h"

#include <gtest/gtest.h>

namespace windrel {
namespace {

TEST(FileFilter, PairsBecomeQtFilters) {
  struct Case {
    std::string given;
    std::string qt;
    std::string suffix;
  };
  const Case cases[] = {
      {"Binary Data File (*.dat)|*.dat|", "Binary Data File (*.dat)", "dat"},
      {"Binary Data File (*.dat)|*.dat||", "Binary Data File (*.dat)", "dat"},
      // The pattern, not the description's parentheses, says which files are offered.
      {"Settings (*.old)|*.dat|", "Settings (*.dat)", "dat"},
      {"Text|*.txt;*.log|All Files (*.*)|*.*||", "Text (*.txt *.log);;All Files (*)", "txt"},
      {"All Files (*.*)|*.*|", "All Files (*)", ""},
      {"Recipes (*.krm)", "Recipes (*.krm)", "krm"},
      {"Parts (part?.dat)", "Parts (part?.dat)", ""},
      // A description without patterns offers every file.
      {"Any|", "Any (*)", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QtFileFilter(c.given), c.qt) << c.given;
    EXPECT_EQ(DefaultSuffix(QtFileFilter(c.given)), c.suffix) << c.given;
  }
}

}  // namespace
}  // namespace windrel
