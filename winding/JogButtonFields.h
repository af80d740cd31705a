// What a jog button holds between the mouse handlers on the user-interface thread and the jog
// workers that write the jog bit: whether it is held and the direction chosen at the press.
// Both live in one atomic word, so nobody sees the press of one direction with the direction of
// an earlier one.
#pragma once

#include <atomic>
#include <functional>

namespace windrel {

struct JogFields {
  int Pressed = 0;       // 1 while held
  int JogDirection = 0;  // -1 reverse, 0 none, 1 forward

  bool operator==(const JogFields&) const = default;
};

class JogButtonFields {
 public:
  // `controlId` is 1130 (Traverse Jog) or 1131 (Spindle Jog).
  explicit JogButtonFields(int controlId) : controlId_(controlId) {}
  JogButtonFields(const JogButtonFields&) = delete;
  JogButtonFields& operator=(const JogButtonFields&) = delete;

  int ControlId() const { return controlId_; }
  JogFields Load() const { return fields_.load(); }

  // Left button down: held, in `jogDirection`. Returns the fields the press's worker writes.
  JogFields Press(int jogDirection) {
    const JogFields pressed{1, jogDirection};
    fields_.store(pressed);
    return pressed;
  }
  // Left button up: no longer held; the direction stays until its "+0" is written. Returns
  // the fields the release's worker writes.
  JogFields Release() {
    JogFields now = fields_.load();
    while (!fields_.compare_exchange_weak(now, {0, now.JogDirection})) {
    }
    return {0, now.JogDirection};
  }
  // After "+0" was written with `written`: clears the direction, unless a new press changed the
  // fields meanwhile.
  void ClearDirectionAfter(JogFields written) { fields_.compare_exchange_strong(written, {0, 0}); }

 private:
  const int controlId_;
  std::atomic<JogFields> fields_{};
};

// JogWrite bound to the window's drive link: (control id, direction, value).
using JogWriteFunction = std::function<int(int controlId, int jogDirection, int value)>;

// The drive job of a jog press or release. It writes the fields its press or release produced,
// not the button's fields when the job runs: the jobs go out in the order of the presses and
// releases, so every release writes "+0" to the direction it released, even when the operator
// already pressed the other direction while the job was waiting behind a drive tick. A press
// writes "+1" only if the button is still held in its direction when the job runs; a late one
// writes nothing.
void RunJogWorker(JogButtonFields& button, JogFields taken, const JogWriteFunction& jogWrite);

}  // namespace windrel
