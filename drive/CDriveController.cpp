#include "CDriveController.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "DriveProtocol.h"
#include "ReadReply.h"

namespace windrel {

CDriveController::CDriveController(CSerialPort* port) : port_(port) {}

int CDriveController::Fail(DriveFault fault) {
  fault_ = fault;
  return 0;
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
                                           unsigned length) {
  bcc_ = BlockCheck(MakeParameterSlot(parameter).data(), data, length);
  return bcc_;
}

int CDriveController::ReadValue(const char* address, const char* parameter, unsigned char* data,
                                unsigned size) {
  std::memset(frame_, 0, sizeof frame_);
  if (data == nullptr) size = 0;
  if (!StartExchange()) return Fail(DriveFault::PortNotOpen);

  const ParameterSlot slot = MakeParameterSlot(parameter);
  const unsigned requestLength = BuildReadRequest(frame_, MakeAddressSlot(address), slot);
  if (!port_->WriteCom(frame_, requestLength)) return Fail(DriveFault::WriteFailed);
  WaitTalkDelay();

  const unsigned want =
      size > FRAME_SIZE - READ_REPLY_FRAMING_SIZE ? FRAME_SIZE : size + READ_REPLY_FRAMING_SIZE;
  if (!port_->ReadCom(frame_, want, IsReadReplyComplete)) return Fail(DriveFault::NoReply);

  const ReadReply reply = CheckReadReply(frame_, port_->BytesRead(), slot, size);
  if (reply.fault != DriveFault::None) return Fail(reply.fault);
  // The check covers the characters received, not whatever the caller's buffer held behind them.
  const unsigned char* value = frame_ + 5;
  if (ComputeBcc(parameter, value, reply.dataLength) != reply.check) {
    return Fail(DriveFault::BadBlockCheck);
  }
  if (size > 0) {
    std::memcpy(data, value, reply.dataLength);
    std::memset(data + reply.dataLength, 0, size - reply.dataLength);
  }
  fault_ = DriveFault::None;
  return 1;
}

int CDriveController::WriteValue(const char* address, const char* parameter,
                                 const unsigned char* data, unsigned length) {
  std::memset(frame_, 0, sizeof frame_);
  if (length > MAX_WRITE_DATA || (data == nullptr && length > 0)) {
    return Fail(DriveFault::DataTooLong);
  }
  if (!StartExchange()) return Fail(DriveFault::PortNotOpen);

  const unsigned char check = ComputeBcc(parameter, data, length);
  const unsigned requestLength = BuildWriteRequest(
      frame_, MakeAddressSlot(address), MakeParameterSlot(parameter), data, length, check);
  if (!port_->WriteCom(frame_, requestLength)) return Fail(DriveFault::WriteFailed);
  WaitTalkDelay();

  if (!port_->ReadCom(frame_, 1)) return Fail(DriveFault::NoReply);
  if (port_->BytesRead() == 0) return Fail(DriveFault::NoReply);
  switch (frame_[0]) {
    case ACK:
      fault_ = DriveFault::None;
      return 1;
    case NAK:
      return Fail(DriveFault::NegativeAcknowledge);
    case EOT:
      return Fail(DriveFault::NoSuchParameter);
    default:
      return Fail(DriveFault::BadReply);
  }
}

}  // namespace windrel
