// A settings export file brought from another machine.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ExportFile.h"
#include "FuzzCheck.h"

using namespace windrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
  const AssociationFields fields = ParseExportImage(std::span<const std::uint8_t>(input, length));
  // What was read is written again unchanged: the file the station exports from it reads back
  // to the same fields.
  const auto image = BuildExportImage(fields);
  const AssociationFields again = ParseExportImage(image);
  FUZZ_CHECK(again.Names == fields.Names);
  FUZZ_CHECK(again.Addresses == fields.Addresses);
  FUZZ_CHECK(again.TalkDelay == fields.TalkDelay);
  // The check takes any fields; a refusal always says why.
  const Status checked = CheckAssociations(fields.Addresses);
  FUZZ_CHECK(checked || !checked.Reason().empty());
  return 0;
}
