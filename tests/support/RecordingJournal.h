// A production journal that keeps what was posted to it, from any thread, for tests to read:
// each entry whole, or as one line that names what a reader of the journal would see
// ("coil Solenoid rows 6", "mark cycle_start", "rows streamed", "ended completed",
// "command: RUN COIL"), so that a test compares the sequence of a run in one look. The lines
// leave out the samples of the live values, which every poll posts.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "JournalSink.h"

namespace windrel::testing {

class RecordingJournal final : public journal::JournalSink {
 public:
  void Post(journal::Entry entry) override {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }

  std::vector<journal::Entry> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

  // The entries of one kind, in the order posted.
  template <typename Kind>
  std::vector<Kind> Of() const {
    std::vector<Kind> found;
    for (const journal::Entry& entry : Entries()) {
      if (const Kind* each = std::get_if<Kind>(&entry)) found.push_back(*each);
    }
    return found;
  }

  std::vector<journal::Event> Events(journal::EventKind kind) const {
    std::vector<journal::Event> found = Of<journal::Event>();
    std::erase_if(found, [kind](const journal::Event& event) { return event.kind != kind; });
    return found;
  }

  // Rows tallied as `tally`, summed.
  int Rows(journal::RowTally tally) const {
    int rows = 0;
    for (const journal::CoilRows& each : Of<journal::CoilRows>()) {
      if (each.tally == tally) rows += each.count;
    }
    return rows;
  }

  // Every entry as a line (see above); `except` leaves out the events of one kind, such as
  // the link's, where a test looks at the rest.
  std::vector<std::string> Lines(std::vector<journal::EventKind> except = {}) const {
    std::vector<std::string> lines;
    for (const journal::Entry& entry : Entries()) {
      if (const auto* event = std::get_if<journal::Event>(&entry)) {
        if (std::find(except.begin(), except.end(), event->kind) != except.end()) continue;
      }
      // A sample comes with every poll; tests read them with Of<journal::Sample>().
      if (std::holds_alternative<journal::Sample>(entry)) continue;
      lines.push_back(Line(entry));
    }
    return lines;
  }

  static std::string Line(const journal::Entry& entry) {
    return std::visit(
        [](const auto& each) -> std::string {
          using Kind = std::decay_t<decltype(each)>;
          if constexpr (std::is_same_v<Kind, journal::CoilStarted>) {
            return "coil " + each.recipe + " rows " + std::to_string(each.rows);
          } else if constexpr (std::is_same_v<Kind, journal::CoilMark>) {
            return "mark " + std::string(journal::CoilMarkName(each.kind));
          } else if constexpr (std::is_same_v<Kind, journal::CoilRows>) {
            return std::string(each.tally == journal::RowTally::Streamed ? "rows streamed"
                                                                         : "rows sent again") +
                   (each.count == 1 ? "" : " " + std::to_string(each.count));
          } else if constexpr (std::is_same_v<Kind, journal::CoilEnded>) {
            return "ended " + std::string(journal::OutcomeName(each.outcome));
          } else if constexpr (std::is_same_v<Kind, journal::Sample>) {
            return "sample";
          } else if constexpr (std::is_same_v<Kind, journal::Forwarded>) {
            return "forwarded " + each.stream + " " + std::to_string(each.upto) + "/" +
                   std::to_string(each.count);
          } else {
            return std::string(journal::EventKindName(each.kind)) + ": " + each.text +
                   (each.code == 0 ? "" : " (" + std::to_string(each.code) + ")");
          }
        },
        entry);
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<journal::Entry> entries_;
};

}  // namespace windrel::testing
