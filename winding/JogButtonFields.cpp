#include "JogButtonFields.h"

namespace windrel {

void RunJogWorker(JogButtonFields& button, JogFields taken, const JogWriteFunction& jogWrite) {
  // A press that reaches the line after its finger is up (behind a busy or silent line) must
  // not start the machine: "+1" only while that arrow is still held in that direction. Its
  // release, queued behind it, still writes "+0".
  if (taken.Pressed != 0 && button.Load() != taken) return;
  jogWrite(button.ControlId(), taken.JogDirection, taken.Pressed);
  if (taken.Pressed == 0) button.ClearDirectionAfter(taken);
}

}  // namespace windrel
