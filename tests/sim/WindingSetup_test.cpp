/*
 * Tests how a winding program is built from the station's associations. The association texts are
 * resolved into registers, with the row queue running on from one address into the next menu, and
 * unusable associations are refused with a reason. The associations can be read back from a
 * registry store or an export file. The command-line options create a WindingProgram only when one
 * of those two sources is given, and they are refused when the combination is wrong.
 */
#include "WindingSetup.h"

#include <gtest/gtest.h>

#include "ExportFile.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "SimCommandLine.h"
#include "TempDir.h"
#include "WindingFixture.h"

namespace windrel::sim {
namespace {

using sim::testing::MachineAddresses;
using windrel::testing::TempDir;

std::string Text(ParameterId id) {
  return FormatParameterId(id);
}

TEST(WindingRegistersTest, QueueRunsOnFrom16BAcrossMenusAndFixedParametersAreThere) {
  WindingRegisters r;
  ASSERT_TRUE(ResolveWindingRegisters(MachineAddresses(), r));
  EXPECT_EQ(Text(r.queue[0]), "04.90");
  EXPECT_EQ(Text(r.queue[9]), "04.99");
  EXPECT_EQ(Text(r.queue[10]), "05.00");
  EXPECT_EQ(Text(r.queue[19]), "05.09");
  EXPECT_EQ(Text(r.cycleResume), "02.08");
  EXPECT_EQ(Text(r.currentRow), "02.27");
  EXPECT_EQ(Text(r.jog[1]), "01.24");
  EXPECT_EQ(Text(r.coilComplete), "71.65");
  ASSERT_TRUE(r.traverseMax);
  EXPECT_EQ(Text(*r.traverseMax), "02.21");
}

// Each case breaks one association and expects the reason to name it. An empty stop slot is named
// by its one-based label "7:". The current-row slot is named "16-D (Current Row)". A queue start
// of 99.90 would leave no room for its twenty registers.
TEST(WindingRegistersTest, RefusesAssociationsItCannotWindWith) {
  struct Case {
    std::size_t slot;
    const char* address;
    const char* reason;
  };
  for (const Case& c : {Case{6, "", "\"7:\" holds \"\""}, Case{27, "2.27", "16-D (Current Row)"},
                        Case{25, "99.90", "runs past the last parameter"}}) {
    std::array<std::string, ASSOCIATION_COUNT> addresses = MachineAddresses();
    addresses[c.slot] = c.address;
    WindingRegisters r;
    const Status status = ResolveWindingRegisters(addresses, r);
    ASSERT_FALSE(status) << c.slot;
    EXPECT_NE(status.Reason().find(c.reason), std::string::npos) << status.Reason();
  }
  // The controls the program does not use may be anything, the traverse limits absent.
  std::array<std::string, ASSOCIATION_COUNT> addresses = MachineAddresses();
  // These slots are ones the program does not read, plus the two traverse limits. With them all
  // set to "x", resolution still succeeds and the limits come out absent.
  for (std::size_t slot : {8, 9, 13, 14, 18, 19, 20, 21, 24, 26}) addresses[slot] = "x";
  WindingRegisters r;
  ASSERT_TRUE(ResolveWindingRegisters(addresses, r));
  EXPECT_FALSE(r.traverseMin);
}

// Packs the addresses into the binary record the station keeps, one register text per association.
ControlDataRecord Record(const std::array<std::string, ASSOCIATION_COUNT>& addresses) {
  ControlDataRecord record{};
  for (std::size_t i = 0; i < addresses.size(); ++i) record.SetRegister(i, addresses[i]);
  return record;
}

// Writes the record as the binary CONTROL_DATA value under SETTINGS_KEY, and the same addresses
// into an export file. Each reader must give back exactly the machine's addresses.
TEST(WindingSourceTest, ReadsTheStationsStoreAndExportFile) {
  TempDir dir;
  const ControlDataRecord record = Record(MachineAddresses());
  RegistryStore store(dir.File("registry.db"));
  const RegValue value = RegValue::Binary("CONTROL_DATA", &record, sizeof record);
  ASSERT_TRUE(store.WriteGroup(SETTINGS_KEY, std::span(&value, 1)));
  std::array<std::string, ASSOCIATION_COUNT> addresses;
  ASSERT_TRUE(ReadStoredAddresses(dir.File("registry.db"), addresses));
  EXPECT_EQ(addresses, MachineAddresses());

  AssociationFields fields;
  fields.Addresses = MachineAddresses();
  ASSERT_TRUE(WriteExportFile(dir.File("KRMExport.dat"), fields));
  addresses = {};
  ASSERT_TRUE(ReadExportedAddresses(dir.File("KRMExport.dat"), addresses));
  EXPECT_EQ(addresses, MachineAddresses());
}

// The three failures: a store that does not exist, a store without CONTROL_DATA, and a missing
// export file. Each reason must name what was wrong, and reading must not create the missing
// store.
TEST(WindingSourceTest, SaysWhyNoAssociationsCameOut) {
  TempDir dir;
  RegistryStore store(dir.File("other.db"));
  const RegValue delay = RegValue::Dword("ComTalkDelay", 5);
  ASSERT_TRUE(store.WriteGroup(SETTINGS_KEY, std::span(&delay, 1)));
  std::array<std::string, ASSOCIATION_COUNT> addresses;

  Status status = ReadStoredAddresses(dir.File("none.db"), addresses);
  ASSERT_FALSE(status);
  EXPECT_NE(status.Reason().find("holds no station settings"), std::string::npos);
  status = ReadStoredAddresses(dir.File("other.db"), addresses);
  ASSERT_FALSE(status);
  EXPECT_NE(status.Reason().find("\"CONTROL_DATA\""), std::string::npos);
  status = ReadExportedAddresses(dir.File("none.dat"), addresses);
  ASSERT_FALSE(status);
  EXPECT_NE(status.Reason().find("none.dat"), std::string::npos) << status.Reason();
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.db"))) << "reading created the store";
}

class WindingOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AssociationFields fields;
    fields.Addresses = MachineAddresses();
    ASSERT_TRUE(WriteExportFile(exportFile, fields));
  }

  // Parses and finishes the options; the reason on failure, empty on success.
  std::string Finish(std::vector<std::string> args) {
    CLI::App app;
    setup = SimulatorSetup{};
    AddSimulatorOptions(app, setup);
    std::reverse(args.begin(), args.end());
    app.parse(args);
    std::string error;
    return FinishOptions(setup, &error) ? "" : error;
  }

  TempDir dir;
  const std::string exportFile = dir.File("KRMExport.dat");
  SimulatorSetup setup;
};

// With no options the drive runs without a program. With an export file, a program is built, and
// the tick period checked here is the one that follows from --time-scale 0.05 and --row-ms 20.
TEST_F(WindingOptionsTest, AssociationsBringTheWindingProgram) {
  EXPECT_EQ(Finish({}), "");
  EXPECT_EQ(setup.options.program, nullptr) << "a plain drive without associations";

  EXPECT_EQ(Finish({"--associations", exportFile, "--time-scale", "0.05", "--row-ms", "20",
                    "--trace", dir.File("trace.jsonl")}),
            "");
  const auto* program = dynamic_cast<const WindingProgram*>(setup.options.program.get());
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->TickPeriod(), std::chrono::milliseconds{10});
}

// Winding options without a source are refused. So are a time scale that is not above 0, both
// sources at once, and a source that cannot be read. In every case no program is built.
TEST_F(WindingOptionsTest, BadWindingOptionsAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  for (const Case& c :
       {Case{{"--row-ms", "20"}, "--registry or --associations"},
        Case{{"--time-scale", "0.5"}, "--registry or --associations"},
        Case{{"--associations", exportFile, "--time-scale", "0"}, "above 0"},
        Case{{"--associations", exportFile, "--registry", dir.File("r.db")}, "not both"},
        Case{{"--registry", dir.File("r.db")}, "r.db holds no station settings"},
        Case{{"--associations", dir.File("missing.dat")}, "missing.dat"}}) {
    const std::string reason = Finish(c.args);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.args[0] << ": " << reason;
    EXPECT_EQ(setup.options.program, nullptr);
  }
}

}  // namespace
}  // namespace windrel::sim
