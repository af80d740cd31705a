#include "JogButtonFields.h"

namespace windrel {

void RunJogWorker(JogButtonFields& button, JogFields taken, const JogWriteFunction& jogWrite) {
  jogWrite(button.ControlId(), taken.JogDirection, taken.Pressed);
  if (taken.Pressed == 0) button.ClearDirectionAfter(taken);
}

}  // namespace windrel
