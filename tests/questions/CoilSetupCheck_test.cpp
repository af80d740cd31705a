// The touch coil setup's check of the five fields, without widgets.
#include "CoilSetupCheck.h"

#include <gtest/gtest.h>

namespace windrel {
namespace {

using Texts = std::array<std::string, COIL_FIELD_COUNT>;

// Every field within its range, so a test that changes one field sees only that field's effect.
const Texts kGood = {"100.000", "0.125", "300.000", "80.000", "1.250"};

// Copies the good texts and replaces only the one at index field.
Texts With(int field, const std::string& text) {
  Texts texts = kGood;
  texts[static_cast<size_t>(field)] = text;
  return texts;
}

TEST(CoilSetupCheck, AcceptsValuesWithinTheirRangesBoundsIncluded) {
  struct Case {
    int field;
    std::string text;
    float stored;
  };
  // Each text is read for its leading number: 12.5-3 stops at the second minus giving 12.5, 1.2.3
  // at the second point, and a sign or point alone counts as 0, which is in range.
  const Case cases[] = {
      {0, "3200", 3200.0f},
      {0, "-3200.000", -3200.0f},
      {1, "3.2", 3.2f},
      {1, "-3.2", -3.2f},
      {2, "+3200", 3200.0f},
      {3, "-3200.0", -3200.0f},
      {4, "-32", -32.0f},
      {4, "32.000", 32.0f},
      // No number at the start counts as 0.
      {1, "-", 0.0f},
      {2, ".", 0.0f},
      {3, "+", 0.0f},
      // The leading number only.
      {0, "12.5-3", 12.5f},
      {0, "1.2.3", 1.2f},
      {4, ".5", 0.5f},
      {4, "-.25", -0.25f},
      {0, "7.", 7.0f},
  };
  for (const Case& c : cases) {
    const CoilSetupCheck check = CheckCoilSetupFields(With(c.field, c.text));
    ASSERT_EQ(check.outcome, CoilSetupOutcome::Accepted) << c.text;
    // RowValues lists the row's values in the same index order as the fields.
    EXPECT_EQ(RowValues(check.row)[static_cast<size_t>(c.field)], c.stored) << c.text;
  }
  const CoilSetupCheck check = CheckCoilSetupFields(kGood);
  EXPECT_EQ(check.row.Position, 100.0f);
  EXPECT_EQ(check.row.Pitch, 0.125f);
  EXPECT_EQ(check.row.SpindleRpm, 300.0f);
  EXPECT_EQ(check.row.TurnsPerLayer, 80.0f);
  EXPECT_EQ(check.row.MovePosition, 1.25f);
}

TEST(CoilSetupCheck, RefusesValuesAboveTheirLimitsWithTheFieldsMessage) {
  struct Case {
    int field;
    std::string text;
    std::string message;
  };
  // The message shows the field's name and range with that field's decimals: four for Pitch, three
  // for Move Position, one for the other three.
  const Case cases[] = {
      {0, "3200.001", "The range of Position (Turns) is [-3200.0, +3200.0]."},
      {0, "-3201", "The range of Position (Turns) is [-3200.0, +3200.0]."},
      {1, "3.2001", "The range of Pitch is [-3.2000, +3.2000]."},
      {1, "-3.3", "The range of Pitch is [-3.2000, +3.2000]."},
      {2, "9999", "The range of Spindle (RPM) is [-3200.0, +3200.0]."},
      {3, "-3200.5", "The range of #Turns/Layer is [-3200.0, +3200.0]."},
      {4, "-32.5", "The range of Move Position is [-32.000, +32.000]."},
      {4, "32.001", "The range of Move Position is [-32.000, +32.000]."},
      {2, std::string(400, '9'), "The range of Spindle (RPM) is [-3200.0, +3200.0]."},
      // A physical keyboard can type what the keys cannot; a text that is no number is no
      // value within range.
      {3, "nan", "The range of #Turns/Layer is [-3200.0, +3200.0]."},
      {0, "1e9", "The range of Position (Turns) is [-3200.0, +3200.0]."},
  };
  // A text too long for a float, nan and 1e9 are refused with the same range message as a plain
  // value just past the bound.
  for (const Case& c : cases) {
    const CoilSetupCheck check = CheckCoilSetupFields(With(c.field, c.text));
    EXPECT_EQ(check.outcome, CoilSetupOutcome::OutOfRange) << c.text;
    EXPECT_EQ(check.field, c.field) << c.text;
    EXPECT_EQ(check.message, c.message) << c.text;
  }
}

TEST(CoilSetupCheck, StopsAtTheFirstFailingFieldInIndexOrder) {
  Texts texts = kGood;
  texts[4] = "-40";
  // A char assigned to a string makes the text 5, above Pitch's 3.2, so field 1 fails before field
  // 4's -40 is looked at.
  texts[1] = '5';
  CoilSetupCheck check = CheckCoilSetupFields(texts);
  EXPECT_EQ(check.outcome, CoilSetupOutcome::OutOfRange);
  EXPECT_EQ(check.message, "The range of Pitch is [-3.2000, +3.2000].");

  // An empty field before an out-of-range one is what the operator is told about.
  texts[0] = "";
  // Field 0 is now empty and comes first in index order, so EmptyField is reported instead of the
  // out-of-range Pitch.
  check = CheckCoilSetupFields(texts);
  EXPECT_EQ(check.outcome, CoilSetupOutcome::EmptyField);
  EXPECT_EQ(check.field, 0);
  EXPECT_EQ(check.message, "***All Fields Must Contain Legitimate Values.***");

  // ...but an out-of-range field before an empty one wins.
  texts = kGood;
  texts[2] = "4000";
  texts[3] = "";
  // Field 2 at 4000 is checked before field 3, so the empty field is never reached.
  check = CheckCoilSetupFields(texts);
  EXPECT_EQ(check.outcome, CoilSetupOutcome::OutOfRange);
  EXPECT_EQ(check.field, 2);
}

TEST(CoilSetupCheck, FieldsShowThreeDecimals) {
  EXPECT_EQ(CoilFieldText(0.0f), "0.000");
  EXPECT_EQ(CoilFieldText(-3200.0f), "-3200.000");
  // 0.0125f is stored slightly above 0.0125, so rounding to three decimals gives 0.013.
  EXPECT_EQ(CoilFieldText(0.0125f), "0.013");
  EXPECT_EQ(CoilFieldText(1.25f), "1.250");
}

}  // namespace
}  // namespace windrel
