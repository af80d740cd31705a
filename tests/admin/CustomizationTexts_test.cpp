/*
 * Pins the customization help text and the transfer-failure messages. For the help, it checks the
 * opening warning, the three headings in order, each under a line of dashes, and the facts the
 * text must mention. It then checks how TransferFailureText joins a headline and a reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "CustomizationFiles.h"
#include "CustomizationHelp.h"

namespace windrel {
namespace {

TEST(CustomizationHelpTest, FourSectionsSeparatedByRulesWithTheirQuotedLines) {
  const auto& lines = CUSTOMIZATION_HELP_LINES;
  EXPECT_EQ(std::string(lines[0]),
            "WARNING: Do not change the contents of this page if you are unsure of the outcome. "
            "Incorrect associations will make the system's actions unpredictable and ");
  // The second line continues the warning: it is indented, and its first non-space text is
  // "unsafe.".
  EXPECT_EQ(std::string(lines[1]).find_first_not_of(' '), std::string(lines[1]).find("unsafe."));
  EXPECT_GT(std::string(lines[1]).find("unsafe."), 0u);

  const char* headings[] = {
      "******************** Unidrive Setup Procedure ********************",
      "******************** Register Configuration ********************",
      "******************** Control Information For SYPT ********************",
  };
  std::size_t previous = 0;
  for (const char* heading : headings) {
    std::size_t at = 0;
    while (at < lines.size() && std::string(lines[at]) != heading) ++at;
    ASSERT_LT(at, lines.size()) << heading;
    // Each heading must come after the one before it, and the line above it must be made only of
    // dashes.
    EXPECT_GT(at, previous) << heading;
    const std::string rule = lines[at - 1];
    EXPECT_FALSE(rule.empty());
    EXPECT_EQ(rule.find_first_not_of('-'), std::string::npos) << heading;
    previous = at;
  }
  std::string text;
  // The lines are joined with newlines so that a fact can be found anywhere in the text.
  for (const char* line : lines) text += std::string(line) + "\n";
  for (const char* fact : {"03.11", "11.23", "11.24", "11.25", "UD71", "UD70", "COM1", "1.23",
                           "1.24", "1.25", "1.26", "EXACTLY 20", "-1"}) {
    EXPECT_NE(text.find(fact), std::string::npos) << fact;
  }
}

TEST(CustomizationFilesTest, FailureMessageCarriesTheReasonBelowIt) {
  // An empty reason leaves the headline alone; otherwise the reason follows the headline after a
  // blank line.
  EXPECT_EQ(TransferFailureText(EXPORT_WRITE_FAILURE, ""),
            "Sorry, could not open the specified file for writing.");
  EXPECT_EQ(TransferFailureText(IMPORT_READ_FAILURE, "/x.dat: No such file or directory"),
            "Sorry, could not open the specified file for reading.\n\n"
            "/x.dat: No such file or directory");
}

}  // namespace
}  // namespace windrel
