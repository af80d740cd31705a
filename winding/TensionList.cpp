/*
 * Writes one tension value per coil to successive drive parameters, from the register of
 * association 13 up to and including that of association 24.
 */
#include "TensionList.h"

#include "DriveValueText.h"
#include "NextAddress.h"

namespace windrel {

namespace {
constexpr int TENSION_LIST_START = 13;  // 14-A
constexpr int TENSION_LIST_END = 24;    // 14-B
}  // namespace

int WriteTensionList(const DriveAccess& access, std::int32_t numCoils,
                     const std::function<std::int32_t(std::int32_t coil)>& value) {
  // Zero or a negative count writes nothing and returns 0.
  if (numCoils <= 0) return 0;
  const std::string code = MemAddrWriteCode(access.onWorker);
  std::string mem_addr = access.associations.RegisterText(TENSION_LIST_START);
  WRITE_CHECKED(access, mem_addr, SignedText(value(0)), code);
  int writes = 1;
  // With a list of three addresses and five coils, coils 0 to 2 are written. Coil 3 lands on this
  // one-past-the-end address, which shows the message and returns 3.
  const std::string limit = NextAddress(access.associations.RegisterText(TENSION_LIST_END));
  for (std::int32_t coil = 1; coil < numCoils; ++coil) {
    mem_addr = NextAddress(mem_addr);
    if (mem_addr == limit) {
      access.messages.ShowMessage(ADDRESSING_ERROR_MESSAGE);
      break;
    }
    WRITE_CHECKED(access, mem_addr, SignedText(value(coil)), code);
    ++writes;
  }
  return writes;
}

}  // namespace windrel
