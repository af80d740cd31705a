// Faults the simulator injects into its answers, for the next so many exchanges or for every
// exchange with one parameter. Wrong echo and bad check spoil a read reply; a write's one-byte
// answer has neither, so those two strike reads only and writes do not use them up.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ParameterId.h"
#include "RequestParser.h"

namespace windrel::sim {

enum class FaultKind {
  Silence,    // no answer; a write is not carried out
  Nak,        // NAK instead of the answer; a write is not carried out
  WrongEcho,  // a read reply for the neighbouring parameter
  BadCheck,   // a read reply whose check byte is wrong
  Garbage,    // line noise instead of the answer
  Late,       // the answer, after the late delay (longer than the station waits)
  CutShort,   // the first half of the answer
};

// Names as used on the command line and the control channel: silence, nak, wrong-echo,
// bad-check, garbage, late, cut.
std::optional<FaultKind> ParseFaultKind(std::string_view name);
const char* FaultKindName(FaultKind kind);
std::string FaultKindNames();  // "silence, nak, ..." for error messages

struct FaultOrder {
  FaultKind kind = FaultKind::Silence;
  unsigned count = 1;                    // exchanges, when no parameter is given
  std::optional<ParameterId> parameter;  // every exchange with this parameter
};

// `target` is empty (one exchange), a count ("3") or a parameter ("01.23").
std::optional<FaultOrder> ParseFaultOrder(std::string_view kind, std::string_view target,
                                          std::string* error);

bool FaultStrikes(FaultKind kind, const Request& request);
// Faults after which the drive does not act on the request at all.
bool FaultSuppressesAnswer(FaultKind kind);
// The bytes on the line for a reply struck by `kind` (Late leaves them as they are).
std::string SpoilReply(FaultKind kind, const std::string& reply);

// Bytes that stand for line noise: none of them is a control character of the protocol.
inline constexpr char GARBAGE_BYTES[] = "\x7f~\xff#\x80?";

class FaultPlan {
 public:
  void Add(const FaultOrder& order);
  void Clear();
  bool Empty() const { return counted_.empty() && perParameter_.empty(); }
  // The fault that strikes this exchange, if any; a counted fault is used up by it. Faults
  // for the request's parameter come first, then counted faults in the order given.
  std::optional<FaultKind> Take(const Request& request);

 private:
  struct Counted {
    FaultKind kind;
    unsigned left;
  };
  struct ForParameter {
    FaultKind kind;
    ParameterId parameter;
  };

  std::deque<Counted> counted_;
  std::vector<ForParameter> perParameter_;
};

}  // namespace windrel::sim
