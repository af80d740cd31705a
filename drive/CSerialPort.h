// The station's one RS232 port to the drive.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "LineObserver.h"
#include "SerialTiming.h"
#include "TtyIo.h"

namespace windrel {

// Results follow the station's convention: 1 for success, 0 for failure; nothing is thrown.
// Not thread-safe: callers serialise exchanges (the station's drive thread).
class CSerialPort {
 public:
  CSerialPort() = default;
  ~CSerialPort();
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  // name is "COM1".."COM4" or a device path (see DeviceForPort). A port that fails to open here
  // stays closed and is not tried again; a port that opened and whose device later went away is
  // reopened by the same name by later transfers, at most once per reopen interval.
  int OpenCom(const char* name);
  // Drains output and closes; 0 when no port was open.
  int CloseCom();
  // Sends count bytes; three attempts 50 ms apart when the driver refuses the transfer.
  int WriteCom(const unsigned char* buffer, unsigned count);
  // Reads up to count bytes; fewer bytes after a time-out are a success (see BytesRead).
  int ReadCom(unsigned char* buffer, unsigned count);
  // The same, returning as soon as complete() accepts the bytes received so far.
  int ReadCom(unsigned char* buffer, unsigned count, const MessageComplete& complete);
  // Waits until queued output has been transmitted; input is kept.
  int FlushCom();
  // Throws away input that arrived and was not read, such as a late reply.
  int DiscardInput();

  // True when the port is open, after reopening a port whose device had gone away if the time
  // has come to try again.
  bool EnsureOpen();
  bool IsOpen() const { return fd_ >= 0; }
  // The device went away and later transfers will try to open it again.
  bool ReopenPending() const { return reopenWanted_; }
  const std::string& LastError() const { return lastError_; }
  // The device path that the last open attempt used.
  const std::string& Device() const { return device_; }
  unsigned BytesRead() const { return bytesRead_; }
  // Bytes received and not read yet.
  unsigned InputWaiting() const;

  void SetReopenInterval(std::chrono::milliseconds interval) { reopenInterval_ = interval; }
  // Told of every attempt of WriteCom and ReadCom, on the caller's thread; an empty function
  // watches nothing.
  void SetLineObserver(LineObserver observer) { observer_ = std::move(observer); }

 private:
  bool OpenDevice();
  int CloseDevice();
  void DeviceGone(const IoResult& result);
  void NoteFailure(const char* what, const IoResult& result);
  // Reads and writes alike, by the scheme of TransferRetry.h.
  int Transfer(LineDirection direction, const unsigned char* buffer, unsigned count,
               unsigned& transferred, const std::function<IoResult()>& once);

  int fd_ = -1;
  std::string name_;    // as given to OpenCom, so that a reopen follows the same name or link
  std::string device_;  // what that name led to at the last open attempt
  std::string lastError_;
  unsigned bytesRead_ = 0;
  bool reopenWanted_ = false;
  std::chrono::steady_clock::time_point lastOpenAttempt_{};
  std::chrono::milliseconds reopenInterval_ = REOPEN_INTERVAL;
  LineObserver observer_;
};

}  // namespace windrel
