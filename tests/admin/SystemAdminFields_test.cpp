/*
 * Tests SaveAndApplyFields and FieldsFromSetup without any dialog. The fields hold four limits as
 * text, two switches and a port index; the setup is a SystemSetup over a temporary registry store.
 * One table of cases traces how each text is parsed, which value stops the save, and which record
 * members are already written when it stops. The switches and the port are written only when every
 * limit passes. Two more tests cover how port and index map in each direction and the formats the
 * fields open with.
 */
#include "SystemAdminFields.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RegistryStore.h"
#include "SystemSetup.h"
#include "TempDir.h"

namespace windrel {
namespace {

// A record whose members all differ from what the cases type, so a commit always shows.
class SaveAndApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setup.TraverseMinPos = 7.0f;
    setup.TraverseMaxPos = 8.0f;
    setup.MaxNumCoils = 9;
    setup.MaxTension = 10;
    setup.DebugState = 0;
    setup.MultithreadState = 1;
    setup.ComPortSetting = 1;
  }

  static SystemAdminFields Typed(std::string min, std::string max, std::string coils,
                                 std::string tension) {
    SystemAdminFields fields;
    fields.Limits = {min, max, coils, tension};
    fields.DebugState = true;
    fields.MultithreadState = false;
    // ComIndex 2 is the third entry, stored as port 3 when the save passes.
    fields.ComIndex = 2;
    return fields;
  }

  testing::TempDir dir;
  RegistryStore store{dir.File("registry.db")};
  SystemSetup setup{&store};
};

TEST_F(SaveAndApplyTest, FieldsAreCheckedInOrderAndCommittedUpToTheFirstRefusal) {
  // Traces from the table: "1.5in" keeps its leading 1.5, "12.5.3" gives 12.5, and "abc" gives 0
  // and is accepted. "nan" and 1e39 are refused. 50000 coils pass but 50001 stop after the two
  // traverse limits. A tension of 99999999999 is stored as 2147483647, the int maximum.
  const struct {
    const char* name;
    SystemAdminFields fields;
    bool accepted;
    float min, max;
    int coils, tension;
  } cases[] = {
      {"all legitimate", Typed("0.00", "12.50", "5", "80"), true, 0.0f, 12.5f, 5, 80},
      {"a minimum of -1 is refused", Typed("-1", "12.50", "5", "80"), false, 7.0f, 8.0f, 9, 10},
      {"letters are accepted as 0", Typed("abc", "xyz", "5", "80"), true, 0.0f, 0.0f, 5, 80},
      {"the leading number counts", Typed("1.5in", "12.5.3", "5 coils", "80psi"), true, 1.5f, 12.5f,
       5, 80},
      {"an emptied coil limit keeps the traverse limits", Typed("0.00", "12.50", "", "80"), false,
       0.0f, 12.5f, 9, 10},
      {"an empty minimum commits nothing", Typed("", "12.50", "5", "80"), false, 7.0f, 8.0f, 9, 10},
      {"a negative tension keeps the limits before it", Typed("1", "2", "3", "-4"), false, 1.0f,
       2.0f, 3, 10},
      {"the minimum may exceed the maximum", Typed("20", "10", "0", "0"), true, 20.0f, 10.0f, 0, 0},
      {"not a number is refused", Typed("nan", "12.50", "5", "80"), false, 7.0f, 8.0f, 9, 10},
      {"beyond a float is refused", Typed("1", "1e39", "5", "80"), false, 1.0f, 8.0f, 9, 10},
      {"the recipe's 50000 coils are the most", Typed("0", "1", "50000", "80"), true, 0.0f, 1.0f,
       50000, 80},
      {"50001 coils would overrun the tension table", Typed("0", "1", "50001", "80"), false, 0.0f,
       1.0f, 9, 10},
      {"a tension has no upper bound", Typed("0", "1", "2", "99999999999"), true, 0.0f, 1.0f, 2,
       2147483647},
  };
  // SetUp is called again before each case, so every case starts from the 7, 8, 9, 10 record and
  // never sees an earlier case's commits.
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(SaveAndApplyFields(c.fields, setup), c.accepted) << c.name;
    EXPECT_EQ(setup.TraverseMinPos, c.min) << c.name;
    EXPECT_EQ(setup.TraverseMaxPos, c.max) << c.name;
    EXPECT_EQ(setup.MaxNumCoils, c.coils) << c.name;
    EXPECT_EQ(setup.MaxTension, c.tension) << c.name;
    // The switches and the port follow only a save that passes.
    EXPECT_EQ(setup.DebugState, c.accepted ? 1 : 0) << c.name;
    EXPECT_EQ(setup.MultithreadState, c.accepted ? 0 : 1) << c.name;
    EXPECT_EQ(setup.ComPortSetting, c.accepted ? 3 : 1) << c.name;
  }
}

// With no port selected (index -1) the save still passes and stores port 0.
TEST_F(SaveAndApplyTest, NoPortSelectedGivesAPortThatOpensNone) {
  SystemAdminFields fields = Typed("0", "1", "2", "3");
  fields.ComIndex = -1;
  ASSERT_TRUE(SaveAndApplyFields(fields, setup));
  EXPECT_EQ(setup.ComPortSetting, 0);
}

TEST_F(SaveAndApplyTest, FieldsOpenWithTheRecordsFormats) {
  setup.TraverseMinPos = 0.0f;
  setup.TraverseMaxPos = 12.345f;
  setup.MaxNumCoils = 5;
  setup.MaxTension = 80;
  setup.DebugState = 1;
  setup.MultithreadState = 0;
  // Ports 1 to 4 open as indexes 0 to 3; ports 0 and 5 have no entry and open as -1.
  for (const auto& [port, index] :
       std::vector<std::pair<int, int>>{{1, 0}, {4, 3}, {0, -1}, {5, -1}}) {
    setup.ComPortSetting = port;
    const SystemAdminFields fields = FieldsFromSetup(setup);
    EXPECT_EQ(fields.Limits, (std::array<std::string, 4>{"0.00", "12.35", "5", "80"}));
    EXPECT_TRUE(fields.DebugState);
    EXPECT_FALSE(fields.MultithreadState);
    EXPECT_EQ(fields.ComIndex, index) << "port " << port;
  }
}

}  // namespace
}  // namespace windrel
