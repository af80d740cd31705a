/*
 * Carries each drive read or write as one request and reply exchange over the serial port, using
 * one member frame for both. ReadValue and WriteValue turn null texts into empty ones and reduce
 * the result to 1 or 0. Read and Write run the exchange and pass its fault through Finish, which
 * stores it in last_. A failure caused by the port itself sets portFailed_, so Finish attaches the
 * port's LastError as the reason and then clears the flag. Each exchange opens the port if needed,
 * drops stale input, sends, waits TalkDelay, then reads.
 */
#include "CDriveController.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "DriveProtocol.h"
#include "ReadReply.h"

namespace windrel {
namespace {

std::string_view TextOf(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace

CDriveController::CDriveController(CSerialPort* port) : port_(port) {}

DriveFault CDriveController::PortFailed(DriveFault fault) {
  portFailed_ = true;
  return fault;
}

LinkResult CDriveController::Finish(DriveFault fault) {
  last_.fault = fault;
  last_.reason.clear();
  // Faults that the port did not cause, such as a NAK, carry no reason.
  if (portFailed_) last_.reason = port_ != nullptr ? port_->LastError() : "no serial port given";
  portFailed_ = false;
  return last_;
}

bool CDriveController::StartExchange() {
  // Without a port there is nothing to retry; fail at once instead of waiting out retries.
  if (port_ == nullptr || !port_->EnsureOpen()) return false;
  // A reply that came too late for an earlier exchange must not pass as this one's.
  port_->DiscardInput();
  return true;
}

void CDriveController::WaitTalkDelay() const {
  if (TalkDelay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(TalkDelay));
}

unsigned char CDriveController::ComputeBcc(const char* parameter, const unsigned char* data,
                                           unsigned length) const {
  // The same block check that WriteExchange sends, with a null parameter taken as empty.
  return BlockCheck(ParameterAddress::FromText(TextOf(parameter)), data, length);
}

int CDriveController::ReadValue(const char* address, const char* parameter, unsigned char* data,
                                unsigned size) {
  // The qualified call skips virtual dispatch, so a derived class's Read override is not used
  // here.
  return CDriveController::Read(TextOf(address), TextOf(parameter), data, size).Ok() ? 1 : 0;
}

int CDriveController::WriteValue(const char* address, const char* parameter,
                                 const unsigned char* data, unsigned length) {
  // A null buffer with a nonzero length fails as DataTooLong and is recorded, with no exchange.
  if (data == nullptr && length > 0) {
    Finish(DriveFault::DataTooLong);
    return 0;
  }
  const std::string_view value(reinterpret_cast<const char*>(data), length);
  return CDriveController::Write(TextOf(address), TextOf(parameter), value).Ok() ? 1 : 0;
}

LinkResult CDriveController::Read(std::string_view address, std::string_view parameter,
                                  unsigned char* data, unsigned size) {
  return Finish(
      ReadExchange(MakeAddressSlot(address), ParameterAddress::FromText(parameter), data, size));
}

LinkResult CDriveController::Write(std::string_view address, std::string_view parameter,
                                   std::string_view value) {
  // A value longer than a frame holds fails before anything is sent.
  const unsigned length =
      value.size() > MAX_WRITE_DATA ? MAX_WRITE_DATA + 1 : static_cast<unsigned>(value.size());
  return Finish(WriteExchange(MakeAddressSlot(address), ParameterAddress::FromText(parameter),
                              reinterpret_cast<const unsigned char*>(value.data()), length));
}

void CDriveController::Flush() {
  if (port_ != nullptr) port_->FlushCom();
}

DriveFault CDriveController::ReadExchange(const AddressSlot& address,
                                          const ParameterAddress& parameter, unsigned char* data,
                                          unsigned size) {
  // Clearing the frame keeps bytes from the previous exchange from reading as part of this one.
  std::memset(frame_, 0, sizeof frame_);
  if (data == nullptr) size = 0;
  if (!StartExchange()) return PortFailed(DriveFault::PortNotOpen);

  const unsigned requestLength = BuildReadRequest(frame_, address, parameter);
  if (!port_->WriteCom(frame_, requestLength)) return PortFailed(DriveFault::WriteFailed);
  WaitTalkDelay();

  // The comparison caps the request at FRAME_SIZE without ever forming size + framing, so a huge
  // size cannot wrap around.
  const unsigned want =
      size > FRAME_SIZE - READ_REPLY_FRAMING_SIZE ? FRAME_SIZE : size + READ_REPLY_FRAMING_SIZE;
  if (!port_->ReadCom(frame_, want, IsReadReplyComplete)) return PortFailed(DriveFault::NoReply);

  // Only the bytes actually received are handed on, together with the caller's buffer and size.
  return TakeReadReply(frame_, port_->BytesRead(), parameter, data, size);
}

DriveFault CDriveController::WriteExchange(const AddressSlot& address,
                                           const ParameterAddress& parameter,
                                           const unsigned char* data, unsigned length) {
  std::memset(frame_, 0, sizeof frame_);
  // Checked before the port is opened, so nothing is sent. This fault is not the port's, so no
  // port reason is attached.
  if (length > MAX_WRITE_DATA) return DriveFault::DataTooLong;
  if (!StartExchange()) return PortFailed(DriveFault::PortNotOpen);

  const unsigned char check = BlockCheck(parameter, data, length);
  const unsigned requestLength = BuildWriteRequest(frame_, address, parameter, data, length, check);
  if (!port_->WriteCom(frame_, requestLength)) return PortFailed(DriveFault::WriteFailed);
  WaitTalkDelay();

  // The drive answers a write with a single control byte.
  if (!port_->ReadCom(frame_, 1)) return PortFailed(DriveFault::NoReply);
  // A read that succeeds with no bytes is still NoReply, but no port reason is attached.
  if (port_->BytesRead() == 0) return DriveFault::NoReply;
  switch (frame_[0]) {
    case ACK:
      return DriveFault::None;
    case NAK:
      return DriveFault::NegativeAcknowledge;
    case EOT:
      return DriveFault::NoSuchParameter;
    default:
      return DriveFault::BadReply;
  }
}

}  // namespace windrel
