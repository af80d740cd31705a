// Recipes from the plant, without a broker: what is saved, what is refused, and that a refusal
// leaves the coil folder exactly as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "CoilRecipe.h"
#include "JournalTime.h"
#include "PlantRecipeName.h"
#include "RecipeCsv.h"
#include "RecipeFile.h"
#include "RecipeIntake.h"
#include "TempDir.h"

namespace windrel::plant {
namespace {

using windrel::testing::TempDir;

std::vector<std::byte> Bytes(std::string_view text) {
  const auto* data = reinterpret_cast<const std::byte*>(text.data());
  return {data, data + text.size()};
}

// A small recipe whose every stored field differs from a zero-filled one.
std::unique_ptr<CoilRecipe> SampleRecipe(int32_t layers) {
  auto recipe = std::make_unique<CoilRecipe>();
  recipe->NumberOfLayers = layers;
  recipe->HomePosition = 1.25f;
  recipe->Direction = 1;
  recipe->NumCoils = 2;
  recipe->Tension[0] = 40;
  recipe->Tension[1] = 55;
  recipe->NumRows = 2;
  recipe->RowData[0] = {0.0f, 0.0125f, 800.0f, 120.0f, 0.5f};
  recipe->RowData[1] = {240.0f, 0.02f, 650.5f, 80.0f, 3.75f};
  return recipe;
}

std::vector<std::byte> KrmOf(const CoilRecipe& recipe) {
  std::vector<std::byte> image;
  EXPECT_TRUE(EncodeRecipe(recipe, image));
  return image;
}

std::string CsvOf(const CoilRecipe& recipe) {
  std::string csv;
  EXPECT_TRUE(RecipeToCsv(recipe, csv));
  return csv;
}

class RecipeIntakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteRecipeFile(folder.File("Solenoid.krm"), *SampleRecipe(3)));
    ASSERT_TRUE(WriteRecipeFile(folder.File("BobbinA.krm"), *SampleRecipe(4)));
    context.station = "w7";
    context.coilFolder = folder.Folder();
    context.now = journal::FromStoredTime(1797192903250);
  }

  // Every file of the folder with its bytes.
  std::map<std::string, std::vector<std::uint8_t>> Folder() const {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const std::string& name : folder.Entries()) {
      files[name] = windrel::testing::ReadBytes(folder.Path() / name);
    }
    return files;
  }

  std::vector<std::byte> FileBytes(const std::string& name) const {
    const auto bytes = windrel::testing::ReadBytes(folder.Path() / name);
    return {reinterpret_cast<const std::byte*>(bytes.data()),
            reinterpret_cast<const std::byte*>(bytes.data()) + bytes.size()};
  }

  TempDir folder;
  IntakeContext context;
};

TEST_F(RecipeIntakeTest, AcceptedRecipesAreSavedAsSaveCoilWouldSaveThem) {
  const auto spool = SampleRecipe(7);
  // Layers of 0x6579616c are the bytes "laye": a .krm is told from CSV by its coil count.
  const auto textual = SampleRecipe(0x6579616c);
  const struct {
    const char* label;
    const char* name;
    std::vector<std::byte> payload;
    const char* file;
    std::vector<std::byte> saved;
  } cases[] = {
      {".krm, kept byte for byte", "Spool", KrmOf(*spool), "Spool.krm", KrmOf(*spool)},
      {".krm whose first bytes read as text", "Odd", KrmOf(*textual), "Odd.krm", KrmOf(*textual)},
      {"CSV, its first letter raised as Save Coil does", "spool", Bytes(CsvOf(*spool)), "Spool.krm",
       KrmOf(*spool)},
      {"CSV with CRLF and a byte-order mark", "Crlf",
       Bytes("\xef\xbb\xbflayers,7\r\nhome,1.25\r\ndirection,1\r\ntensions,40,55\r\n"
             "Position,Pitch,SpindleRpm,TurnsPerLayer,MovePosition\r\n"
             "0,0.0125,800,120,0.5\r\n240,0.02,650.5,80,3.75\r\n"),
       "Crlf.krm", KrmOf(*spool)},
      {"a listed coil differing in case is overwritten under its listed name", "bobbina",
       KrmOf(*spool), "BobbinA.krm", KrmOf(*spool)},
      {"a recipe without rows or coils", "Empty", KrmOf(CoilRecipe()), "Empty.krm",
       KrmOf(CoilRecipe())},
      {"a name of other scripts, with spaces inside",
       "Wicklung \xc3\x98"
       "12 \xe7\xba\xbf",
       KrmOf(*spool),
       "Wicklung \xc3\x98"
       "12 \xe7\xba\xbf.krm",
       KrmOf(*spool)},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    const std::optional<IntakeOutcome> outcome = TakeRecipe(each.name, each.payload, context);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->accepted) << outcome->reason;
    EXPECT_EQ(outcome->savedAs + ".krm", each.file);
    EXPECT_EQ(FileBytes(each.file), each.saved);
    auto readBack = std::make_unique<CoilRecipe>();
    EXPECT_TRUE(ReadRecipeFile(folder.File(each.file), *readBack));

    EXPECT_EQ(nlohmann::json::parse(outcome->answer),
              (nlohmann::json{{"station", "w7"},
                              {"name", each.name},
                              {"result", "accepted"},
                              {"reason", ""},
                              {"time", "2026-12-13T20:15:03.250Z"}}));
    EXPECT_EQ(outcome->event.kind, journal::EventKind::Recipe);
    EXPECT_EQ(outcome->event.text, "Recipe " + outcome->savedAs + " received from the plant");
    EXPECT_EQ(outcome->event.time, context.now);
  }
  // No second file beside the one differing in case.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"BobbinA.krm", "Crlf.krm", "Empty.krm",
                                                        "Odd.krm", "Solenoid.krm", "Spool.krm",
                                                        "Wicklung \xc3\x98"
                                                        "12 \xe7\xba\xbf.krm"}));
}

TEST_F(RecipeIntakeTest, RefusalsSayWhyAndChangeNothingOnDisk) {
  std::vector<std::byte> truncated = KrmOf(*SampleRecipe(7));
  truncated.pop_back();
  std::vector<std::byte> oversizeKrm(MAX_RECIPE_FILE_SIZE + 1, std::byte{0});
  const std::vector<std::byte> oversizeCsv(MAX_RECIPE_CSV_SIZE + 1, std::byte{'1'});
  const std::vector<std::byte> good = KrmOf(*SampleRecipe(9));
  const auto notANumber = SampleRecipe(9);
  notANumber->HomePosition = std::numeric_limits<float>::quiet_NaN();
  const auto infinite = SampleRecipe(9);
  infinite->RowData[1].SpindleRpm = std::numeric_limits<float>::infinity();
  const struct {
    const char* label;
    const char* name;
    std::vector<std::byte> payload;
    const char* coilBeingWound;
    const char* reasonPart;
  } cases[] = {
      {"a parent folder", "..", good, "", "not allowed"},
      {"a Windows separator", "a\\b", good, "", "\"\\\""},
      {"a control character", "Coil\n1", good, "", "control characters"},
      {"no name at all", "", good, "", "empty"},
      {"a .krm of the wrong length", "Spool", truncated, "", ".krm file is refused"},
      {"a .krm whose home position is not a number", "Spool", KrmOf(*notANumber), "",
       "the .krm file is refused: holds a value that is not a finite number: the home position"},
      {"a .krm with an infinite spindle speed", "Spool", KrmOf(*infinite), "",
       "the .krm file is refused: holds a value that is not a finite number: row 2: SpindleRpm"},
      {"CSV that is no recipe", "Spool", Bytes("layers,many\n"), "", "line 1"},
      {"text too short to be anything", "Spool", Bytes("hello"), "", "CSV is refused"},
      {"a .krm beyond the largest recipe", "Spool", oversizeKrm, "", "more than the"},
      {"CSV beyond any recipe's", "Spool", oversizeCsv, "", "more than the"},
      {"the coil being wound", "solenoid", good, "Solenoid", "the coil being wound"},
      // Names that would pass for another in the coil list.
      {"a right-to-left override",
       "Coil\xe2\x80\xae"
       "fdp",
       good, "", "U+202E"},
      {"a direction isolate",
       "\xe2\x81\xa6"
       "Coil",
       good, "", "U+2066"},
      {"a non-breaking space",
       "Coil\xc2\xa0"
       "1",
       good, "", "U+00A0, a non-breaking space"},
      {"a zero-width space", "Sole\xe2\x80\x8bnoid", good, "", "U+200B"},
      {"a byte-order mark", "\xef\xbb\xbfSpool", good, "", "U+FEFF"},
      {"a space before", " Spool", good, "", "begins or ends with a space"},
      {"a space after", "Spool ", good, "", "begins or ends with a space"},
      {"a C1 control", "Spool\xc2\x85", good, "", "U+0085"},
  };
  const auto before = Folder();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    context.coilBeingWound = each.coilBeingWound;
    const std::optional<IntakeOutcome> outcome = TakeRecipe(each.name, each.payload, context);
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(outcome->accepted);
    EXPECT_NE(outcome->reason.find(each.reasonPart), std::string::npos) << outcome->reason;
    const nlohmann::json answer = nlohmann::json::parse(outcome->answer);
    EXPECT_EQ(answer["result"], "refused");
    EXPECT_EQ(answer["reason"], outcome->reason);
    EXPECT_EQ(answer["name"], each.name);
    EXPECT_EQ(outcome->event.kind, journal::EventKind::Recipe);
    EXPECT_EQ(outcome->event.text,
              std::string("Recipe ") + each.name + " from the plant refused: " + outcome->reason);
    EXPECT_EQ(Folder(), before);
  }
}

TEST(PlantRecipeName, BytesThatAreNotUtf8AreNoName) {
  // A broker refuses such a topic; the station does not count on it.
  EXPECT_EQ(CheckPlantRecipeName("Spool\xff").Reason(), "the name is not valid UTF-8");
  EXPECT_TRUE(CheckPlantRecipeName("Spool"));
}

TEST_F(RecipeIntakeTest, APutOverTheCapIsRefusedByItsSizeBeforeAnythingReadsIt) {
  context.maxBytes = 64;
  // Neither a recipe nor a coil name: only the size is looked at.
  const std::vector<std::byte> large(65, std::byte{'?'});
  const std::optional<IntakeOutcome> outcome = TakeRecipe("..", large, context);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->accepted);
  EXPECT_EQ(outcome->reason,
            "the recipe is 65 bytes, more than the 64 bytes PlantRecipeMaxBytes allows");
  const std::optional<IntakeOutcome> atTheCap =
      TakeRecipe("Spool", std::vector<std::byte>(64, std::byte{'?'}), context);
  ASSERT_TRUE(atTheCap);
  EXPECT_EQ(atTheCap->reason.find("PlantRecipeMaxBytes"), std::string::npos) << atTheCap->reason;
}

TEST_F(RecipeIntakeTest, AnotherCoilIsTakenWhileOneIsWound) {
  context.coilBeingWound = "Solenoid";
  const std::optional<IntakeOutcome> outcome =
      TakeRecipe("Solenoid2", KrmOf(*SampleRecipe(2)), context);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->accepted) << outcome->reason;
}

TEST_F(RecipeIntakeTest, AFailedWriteKeepsThePreviousFile) {
  context.fileOps.rename = [](const char*, const char*) {
    errno = EIO;
    return -1;
  };
  const auto before = Folder();
  const std::optional<IntakeOutcome> outcome =
      TakeRecipe("Solenoid", KrmOf(*SampleRecipe(8)), context);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->accepted);
  EXPECT_EQ(outcome->reason, "the station could not save it: " + std::string(std::strerror(EIO)));
  // The plant hears nothing of where the station keeps its files.
  EXPECT_EQ(outcome->answer.find(folder.Path().string()), std::string::npos) << outcome->answer;
  EXPECT_EQ(outcome->event.text.find(folder.Path().string()), std::string::npos);
  EXPECT_EQ(Folder(), before);
}

TEST_F(RecipeIntakeTest, AFolderThatCannotBeReadRefuses) {
  context.coilFolder = folder.Folder() + "missing/";
  const std::optional<IntakeOutcome> outcome =
      TakeRecipe("Spool", KrmOf(*SampleRecipe(8)), context);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->accepted);
  EXPECT_EQ(outcome->reason, "the coil folder cannot be read: No such file or directory");
  EXPECT_EQ(outcome->answer.find(folder.Path().string()), std::string::npos) << outcome->answer;
}

TEST_F(RecipeIntakeTest, AnEmptyPayloadClearsARetainedRecipeAndAsksForNothing) {
  const auto before = Folder();
  EXPECT_FALSE(TakeRecipe("Solenoid", {}, context).has_value());
  EXPECT_FALSE(TakeRecipe("..", {}, context).has_value());
  EXPECT_EQ(Folder(), before);
}

}  // namespace
}  // namespace windrel::plant
