// A recipe as comma-separated text, for looking at and editing recipes off the machine:
//   layers,N
//   home,X
//   direction,D            (0 "Top Coming (CCW)", 1 "Top Going (CW)"; others kept as stored)
//   tensions,T1,T2,...     (one per coil; "tensions" alone when there are none)
//   Position,Pitch,SpindleRpm,TurnsPerLayer,MovePosition
//   one line of five numbers per row
// Floats are written in their shortest form that reads back to the same 32-bit value.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "CoilRecipe.h"
#include "Status.h"

namespace windrel {

inline constexpr std::string_view CSV_ROW_HEADER =
    "Position,Pitch,SpindleRpm,TurnsPerLayer,MovePosition";
// The header's fields, in RecipeRow order; errors name a value by them.
inline constexpr std::array<const char*, 5> CSV_ROW_FIELDS = {"Position", "Pitch", "SpindleRpm",
                                                              "TurnsPerLayer", "MovePosition"};

// The CSV text of `recipe`. Fails on a count outside 0..RECIPE_CAPACITY or a value that is not
// a finite number, which the text could not give back exactly.
Status RecipeToCsv(const CoilRecipe& recipe, std::string& csv);

// Reads CSV text into `recipe` (the stored fields only). Numbers may be in any decimal
// notation, with spaces around them; one too small for a float becomes the nearest float (a
// zero). Lines may end in CRLF; blank lines are skipped, as is a leading UTF-8 byte-order mark.
// A bad line fails with its line number in the reason and leaves `recipe` untouched.
Status RecipeFromCsv(std::string_view csv, CoilRecipe& recipe);

}  // namespace windrel
