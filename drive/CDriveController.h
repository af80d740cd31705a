// Reads and writes one drive parameter per exchange over the station's serial port.
#pragma once

#include <atomic>

#include "CSerialPort.h"
#include "DriveFault.h"
#include "DriveLink.h"
#include "RequestFrame.h"

namespace windrel {

// The station's drive link. ReadValue and WriteValue give 1 for success and 0 for failure
// (LastFault and LastResult say why); Read and Write give the result itself. Nothing is thrown.
// One frame buffer serves every exchange, so exchanges must not overlap (the station
// makes them on its drive thread only).
class CDriveController : public DriveLink {
 public:
  explicit CDriveController(CSerialPort* port);

  // ms between the end of a request and the start of the reply read. Atomic because the window
  // sets it after an administrator applied new settings while drive workers may be exchanging.
  std::atomic<unsigned> TalkDelay{0};

  // Reads parameter ("mm.pp") of the drive at address ("g.u") into data, which holds size
  // bytes. On success the value stands at the start of data and the rest of the size bytes are
  // zero; on failure data is left as it was.
  int ReadValue(const char* address, const char* parameter, unsigned char* data, unsigned size);
  // Writes length characters; 1 when the drive acknowledged. More than MAX_WRITE_DATA
  // characters fail without anything being sent.
  int WriteValue(const char* address, const char* parameter, const unsigned char* data,
                 unsigned length);
  unsigned char ComputeBcc(const char* parameter, const unsigned char* data, unsigned length) const;

  LinkResult Read(std::string_view address, std::string_view parameter, unsigned char* data,
                  unsigned size) override;
  LinkResult Write(std::string_view address, std::string_view parameter,
                   std::string_view value) override;
  void Flush() override;

  DriveFault LastFault() const { return last_.fault; }
  // The fault of the last exchange with the port's reason, when the port gave one.
  const LinkResult& LastResult() const { return last_; }
  static const char* DescribeFault(DriveFault fault) { return DescribeDriveFault(fault); }

 private:
  DriveFault ReadExchange(const AddressSlot& address, const ParameterAddress& parameter,
                          unsigned char* data, unsigned size);
  DriveFault WriteExchange(const AddressSlot& address, const ParameterAddress& parameter,
                           const unsigned char* data, unsigned length);
  bool StartExchange();
  void WaitTalkDelay() const;
  // The port's own failure: its LastError says why.
  DriveFault PortFailed(DriveFault fault);
  LinkResult Finish(DriveFault fault);

  CSerialPort* port_;
  unsigned char frame_[FRAME_SIZE] = {};
  LinkResult last_;
  bool portFailed_ = false;
};

}  // namespace windrel
