// windrelctl recipe: look at coil recipe files and move them to and from CSV, off the machine.
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CoilRecipe.h"
#include "CommandFailure.h"
#include "Commands.h"
#include "FileReplace.h"
#include "GridCells.h"
#include "RecipeCapture.h"
#include "RecipeCsv.h"
#include "RecipeFile.h"

namespace windrel::tools {

namespace {

// A CSV of a full recipe is a few megabytes; anything far larger is not a recipe.
constexpr size_t MAX_CSV_SIZE = 64u << 20;
// Wide enough for the longest default heading and a cell, with room between columns.
constexpr size_t COLUMN_WIDTH = 22;

// Direction 0 is shown as counter-clockwise; any other value is shown as clockwise.
const char* DirectionText(int32_t direction) {
  return direction == 0 ? "Top Coming (CCW)" : "Top Going (CW)";
}

// Reports a failure under "recipe" without an explicit exit code.
int Fail(const char* command, const Status& failure) {
  return ReportFailure("recipe", command, failure);
}

// One table line: each text left-aligned in a column of `width`, no trailing blanks.
template <typename Texts>
std::string TableLine(const std::string& first, const Texts& texts, size_t width) {
  std::string line = first;
  for (const auto& text : texts) {
    // Pads to the next multiple of width. With width 22 and first "#", 21 blanks put the first
    // text at column 22; a line that has run to 30 characters gets 14 blanks to reach 44.
    line.append(width - std::min(width, line.size() % width), ' ');
    line += text;
  }
  return line + "\n";
}

int ShowRecipe(const std::string& path) {
  auto recipe = std::make_unique<CoilRecipe>();
  if (Status read = ReadRecipeFile(path, *recipe); !read) return Fail("show", read);

  // The whole report is built in one string and written once at the end.
  std::string out;
  out += "layers: " + LayersText(*recipe) + "\n";
  out += "home position: " + HomePositionText(*recipe) + "\n";
  // The direction is shown as its stored number and its text, such as "0 Top Coming (CCW)".
  out += "direction: " + std::to_string(recipe->Direction) + " " +
         DirectionText(recipe->Direction) + "\n";
  out += "coils: " + std::to_string(recipe->NumCoils) + "\ntensions:";
  for (int32_t i = 0; i < recipe->NumCoils; ++i) out += " " + std::to_string(recipe->Tension[i]);
  out += "\nrows: " + std::to_string(recipe->NumRows) + "\n";
  // The heading line appears only when there are rows; row numbers count from 1.
  if (recipe->NumRows > 0) {
    out += TableLine("#", DEFAULT_COLUMN_HEADINGS, COLUMN_WIDTH);
    for (int32_t i = 0; i < recipe->NumRows; ++i) {
      out += TableLine(std::to_string(i + 1), FormatGridRow(recipe->RowData[i]), COLUMN_WIDTH);
    }
  }
  std::cout << out;
  return EXIT_OK;
}

int RecipeToCsvFile(const std::string& path, const std::string& out_path) {
  auto recipe = std::make_unique<CoilRecipe>();
  std::string csv;
  if (Status read = ReadRecipeFile(path, *recipe); !read) return Fail("to-csv", read);
  if (Status written = RecipeToCsv(*recipe, csv); !written) {
    // Context adds the recipe path to a conversion failure.
    return Fail("to-csv", written.Context(path));
  }
  // An empty OUT means standard output. The flush and the stream test make a failed write, such as
  // to a closed pipe, exit with a failure rather than EXIT_OK.
  if (out_path.empty()) {
    std::cout << csv << std::flush;
    return std::cout ? EXIT_OK : Fail("to-csv", Status::Failure("cannot write to standard output"));
  }
  return Finish("recipe", "to-csv", ReplaceFileSafely(out_path, std::as_bytes(std::span(csv))));
}

int CsvToRecipeFile(const std::string& csv_path, const std::string& path) {
  std::vector<std::byte> bytes;
  // The CSV is read whole, with MAX_CSV_SIZE, 64 << 20 = 67,108,864 bytes, as the limit.
  if (Status read = ReadWholeFile(csv_path, MAX_CSV_SIZE, bytes); !read) {
    return Fail("from-csv", read);
  }
  // csv views the bytes without copying and is valid only while bytes lives, until the function
  // returns.
  const std::string_view csv(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto recipe = std::make_unique<CoilRecipe>();
  if (Status parsed = RecipeFromCsv(csv, *recipe); !parsed) {
    return Fail("from-csv", parsed.Context(csv_path));
  }
  // WriteRecipeFile runs only after the whole CSV has parsed into the recipe, so a bad CSV leaves
  // the recipe file untouched.
  return Finish("recipe", "from-csv", WriteRecipeFile(path, *recipe));
}

}  // namespace

void AddRecipeCommands(CLI::App& app, int& status) {
  // Unlike operators, each subcommand keeps its own shared strings, captured by the callbacks so
  // they outlive this function.
  CLI::App* recipe = app.add_subcommand("recipe", "Coil recipe files (.krm)");
  recipe->require_subcommand(1);

  CLI::App* show = recipe->add_subcommand(
      "show", "Show a recipe file: layers, home position, direction, tensions and rows");
  auto show_file = std::make_shared<std::string>();
  show->add_option("FILE", *show_file, "Recipe file")->required();
  show->callback([show_file, &status] { status = ShowRecipe(*show_file); });

  CLI::App* to_csv = recipe->add_subcommand("to-csv", "Write a recipe file as CSV");
  auto to_csv_file = std::make_shared<std::string>();
  auto to_csv_out = std::make_shared<std::string>();
  to_csv->add_option("FILE", *to_csv_file, "Recipe file")->required();
  to_csv->add_option("OUT", *to_csv_out, "CSV file to write (default: standard output)");
  to_csv->callback(
      [to_csv_file, to_csv_out, &status] { status = RecipeToCsvFile(*to_csv_file, *to_csv_out); });

  CLI::App* from_csv = recipe->add_subcommand(
      "from-csv", "Make a recipe file from CSV; nothing is written unless all of it is good");
  auto from_csv_in = std::make_shared<std::string>();
  auto from_csv_file = std::make_shared<std::string>();
  from_csv->add_option("IN", *from_csv_in, "CSV file")->required();
  from_csv->add_option("OUT", *from_csv_file, "Recipe file to write")->required();
  from_csv->callback([from_csv_in, from_csv_file, &status] {
    status = CsvToRecipeFile(*from_csv_in, *from_csv_file);
  });
}

}  // namespace windrel::tools
