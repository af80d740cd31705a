/*
 * Wraps one serial device in a port object whose calls return 1 or 0 and leave their reason in
 * lastError_. It keeps the name it was opened by, so a device that vanishes in the middle of a
 * transfer can be opened again later. WriteCom and ReadCom both go through Transfer. Transfer
 * calls EnsureOpen, runs the single attempt through RetryTransfer (wrapped for the observer when
 * one is set), and sorts the outcome into success, device gone, time-out or failure. DeviceGone
 * closes the descriptor and sets reopenWanted_, and EnsureOpen acts on that at most once per
 * reopenInterval_, counted from lastOpenAttempt_.
 */
#include "CSerialPort.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "PortNames.h"
#include "TransferRetry.h"

namespace windrel {

CSerialPort::~CSerialPort() {
  // Closes only an open port, through CloseCom, so pending output is drained first.
  if (fd_ >= 0) CloseCom();
}

int CSerialPort::OpenCom(const char* name) {
  // Opening again closes the old descriptor without draining its output.
  if (fd_ >= 0) CloseDevice();
  name_ = name != nullptr ? name : "";
  // An explicit open cancels any pending reopen, so a port that fails to open here is left closed
  // for good.
  reopenWanted_ = false;
  lastOpenAttempt_ = std::chrono::steady_clock::now();
  return OpenDevice() ? 1 : 0;
}

bool CSerialPort::OpenDevice() {
  device_ = DeviceForPort(name_);
  TtyOpenResult opened = OpenTty(device_);
  if (opened.fd < 0) {
    lastError_ = std::move(opened.error);
    return false;
  }
  fd_ = opened.fd;
  lastError_.clear();
  DrainOutput(fd_);
  return true;
}

int CSerialPort::CloseDevice() {
  ::ioctl(fd_, TIOCNXCL);
  // The result of the TIOCNXCL ioctl is ignored; only close() decides the 1 or 0.
  const int closed = ::close(fd_);
  // The descriptor is dropped even if close() fails, so the port counts as closed either way.
  fd_ = -1;
  return closed == 0 ? 1 : 0;
}

int CSerialPort::CloseCom() {
  reopenWanted_ = false;
  if (fd_ < 0) {
    lastError_ = "no port open";
    return 0;
  }
  DrainOutput(fd_);
  return CloseDevice();
}

bool CSerialPort::EnsureOpen() {
  if (fd_ >= 0) return true;
  if (!reopenWanted_) {
    // An existing reason, such as why the last open failed, is kept rather than replaced.
    if (lastError_.empty()) lastError_ = "no port open";
    return false;
  }
  const auto now = std::chrono::steady_clock::now();
  // With a 1000 ms interval and the device lost at t = 0, a transfer at t = 400 ms fails without
  // trying, and one at t = 1000 ms tries to open.
  if (now - lastOpenAttempt_ < reopenInterval_) return false;
  lastOpenAttempt_ = now;
  // A failed reopen leaves reopenWanted_ set, with the attempt time already updated, so the next
  // try waits a full interval.
  if (!OpenDevice()) return false;
  reopenWanted_ = false;
  return true;
}

void CSerialPort::DeviceGone(const IoResult& result) {
  lastError_ = "device " + device_ +
               " went away: " + (result.error != 0 ? std::strerror(result.error) : "line hung up");
  ::close(fd_);
  fd_ = -1;
  reopenWanted_ = true;
  lastOpenAttempt_ = std::chrono::steady_clock::now();
}

void CSerialPort::NoteFailure(const char* what, const IoResult& result) {
  lastError_ = std::string(what) + " " + device_ + " failed: " + std::strerror(result.error);
}

int CSerialPort::Transfer(LineDirection direction, const unsigned char* buffer, unsigned count,
                          unsigned& transferred, const std::function<IoResult()>& once) {
  const char* what = direction == LineDirection::Sent ? "writing to" : "reading from";
  transferred = 0;
  if (!EnsureOpen()) return 0;
  const IoResult result =
      observer_ ? RetryTransfer(ReportingEachAttempt(direction, buffer, count, once, observer_))
                : RetryTransfer(once);
  // The count is set even on failure, so a read that times out still reports its partial bytes.
  transferred = result.bytes;
  switch (result.status) {
    case IoStatus::Ok:
      return 1;
    case IoStatus::Gone:
      DeviceGone(result);
      return 0;
    case IoStatus::TimedOut:
      // This produces, for example, "reading from /dev/ttyS0 timed out after 3 of 12 bytes".
      lastError_ = std::string(what) + " " + device_ + " timed out after " +
                   std::to_string(result.bytes) + " of " + std::to_string(count) + " bytes";
      return 0;
    case IoStatus::Failed:
      NoteFailure(what, result);
      return 0;
  }
  // Reached only by a status outside the listed values.
  return 0;
}

int CSerialPort::WriteCom(const unsigned char* buffer, unsigned count) {
  unsigned written = 0;  // the count is never compared with the request
  return Transfer(LineDirection::Sent, buffer, count, written,
                  [&] { return WriteTimed(fd_, buffer, count); });
}

int CSerialPort::ReadCom(unsigned char* buffer, unsigned count) {
  return ReadCom(buffer, count, MessageComplete{});
}

int CSerialPort::ReadCom(unsigned char* buffer, unsigned count, const MessageComplete& complete) {
  // bytesRead_ is the transferred reference, so it is zeroed at the start and holds this read's
  // count afterwards.
  return Transfer(LineDirection::Received, buffer, count, bytesRead_,
                  [&] { return ReadTimed(fd_, buffer, count, complete); });
}

int CSerialPort::FlushCom() {
  if (fd_ < 0) return 0;
  if (DrainOutput(fd_)) return 1;
  lastError_ = "output to " + device_ + " did not drain";
  return 0;
}

int CSerialPort::DiscardInput() {
  // A closed port reports failure without touching any descriptor.
  if (fd_ < 0) return 0;
  DiscardPendingInput(fd_);
  return 1;
}

unsigned CSerialPort::InputWaiting() const {
  return fd_ >= 0 ? PendingInput(fd_) : 0;
}

}  // namespace windrel
