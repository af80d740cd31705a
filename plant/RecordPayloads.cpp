#include "RecordPayloads.h"

#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "JournalFormat.h"

namespace windrel::plant {

namespace {

using nlohmann::json;

// The home position as the operator typed it (1.1, not 1.100000023841858): the float's shortest
// text, read back as the double JSON carries.
double Decimal(float value) {
  char text[32];
  const auto [end, error] = std::to_chars(std::begin(text), std::end(text) - 1, value);
  if (error != std::errc()) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(text, nullptr);
}

json TimeOrNull(const std::optional<journal::Time>& time) {
  return time ? json(journal::IsoTimeUtc(*time)) : json(nullptr);
}

// A text the station took from a file or a drive may hold bytes that are not UTF-8; the
// message carries them as U+FFFD rather than failing.
std::string Dump(const json& message) {
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

std::string CoilPayload(std::string_view station, const journal::CoilRecord& coil) {
  json marks = json::array();
  for (const journal::CoilMarkRecord& mark : coil.marks) {
    marks.push_back({{"time", journal::IsoTimeUtc(mark.time)},
                     {"kind", std::string(journal::CoilMarkName(mark.kind))}});
  }
  const json message = {
      {"station", station},
      {"journal", coil.journal},
      {"number", coil.number},
      {"recipe", coil.recipe},
      {"recipe_sha256", coil.recipeSha256},
      {"outcome", std::string(journal::OutcomeName(coil.outcome))},
      {"started", journal::IsoTimeUtc(coil.started)},
      {"ended", TimeOrNull(coil.ended)},
      {"num_coils", coil.numCoils},
      {"direction", coil.direction},
      {"layers", coil.layers},
      {"home", Decimal(coil.home)},
      {"tensions", coil.tensions},
      {"rows", coil.rows},
      {"rows_streamed", coil.rowsStreamed},
      {"rows_sent_again", coil.rowsSentAgain},
      {"rows_stale", coil.rowsStale},
      {"link_faults", coil.linkFaults},
      {"drive_errors", coil.driveErrors},
      {"marks", std::move(marks)},
  };
  return Dump(message);
}

std::string EventPayload(std::string_view station, const journal::EventRecord& event) {
  const json message = {
      {"station", station},
      {"journal", event.journal},
      {"id", event.id},
      {"time", journal::IsoTimeUtc(event.time)},
      {"last_time", journal::IsoTimeUtc(event.lastTime)},
      {"count", event.count},
      {"kind", std::string(journal::EventKindName(event.kind))},
      {"coil", event.coil ? json(*event.coil) : json(nullptr)},
      {"text", event.text},
      {"code", event.code},
  };
  return Dump(message);
}

}  // namespace windrel::plant
