/*
 * Runs one simulated drive on a thread of its own. Start opens the trace file, the wake event
 * descriptor and the pseudo-terminal, then starts Run. Run polls for bytes, wake-ups, device
 * returns and program ticks; Serve feeds bytes to the parser, HandleRequest answers through the
 * fault plan and Answer, Send paces the reply and Record traces the exchange. The table, faults,
 * trace, device path, generation and vanish request are shared under mutex_, and changed_ is
 * notified after each change the Wait members depend on. Vanish only posts a request; the thread
 * itself closes and reopens the device.
 */
#include "DriveSimulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "DriveResponder.h"
#include "MonotonicDeadline.h"

namespace windrel::sim {

namespace {
// Pause before trying again when a new device cannot be opened.
constexpr std::chrono::milliseconds RETRY_COME_BACK{200};
// Waits longer than this are made interruptible; shorter ones sleep to the exact deadline.
constexpr std::chrono::milliseconds PRECISE_SLEEP{2};

// A serial line never blocks its sender: bytes the station does not take are lost.
void PutOnLine(int fd, const char* data, std::size_t size) {
  // Partial writes are continued and EINTR is retried; any other error, or a write of nothing,
  // drops the rest of the bytes.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
}  // namespace

DriveSimulator::DriveSimulator(SimulatorOptions options)
    : options_(std::move(options)),
      program_(options_.program ? options_.program : std::make_shared<NullDriveProgram>()),
      table_(std::make_unique<ParameterTable>()) {}

DriveSimulator::~DriveSimulator() {
  Stop();
}

bool DriveSimulator::Start(std::string* error) {
  if (thread_.joinable()) {
    *error = "the simulator is already running";
    return false;
  }
  // Resources are opened in the order trace file, event descriptor, device. Each failure closes
  // what was opened before it.
  if (!options_.tracePath.empty() && !traceFile_.Open(options_.tracePath, error)) return false;
  // Non-blocking, so draining it in Run never waits.
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    *error = std::string("cannot create an event descriptor: ") + std::strerror(errno);
    traceFile_.Close();
    return false;
  }
  if (!pty_.Open(error) ||
      (!options_.linkPath.empty() && !PointLinkAt(options_.linkPath, pty_.SlavePath(), error))) {
    pty_.Close();
    ::close(wake_);
    wake_ = -1;
    traceFile_.Close();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    devicePath_ = pty_.SlavePath();
    // The first device counts as generation 1, so WaitForDevice(1, ...) returns once Start has
    // succeeded.
    ++generation_;
  }
  // The zero of trace times; it is set before OnStart and before the thread starts.
  started_ = Clock::now();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    program_->OnStart(*table_, ProgramNow());
  }
  // Drops a come-back still pending from an earlier run.
  backAt_.reset();
  stop_ = false;
  thread_ = std::thread(&DriveSimulator::Run, this);
  return true;
}

void DriveSimulator::Stop() {
  if (!thread_.joinable()) return;
  // The flag is set before the wake-up, so a ppoll woken by it sees stop_ and leaves the loop. The
  // join comes before the device and the descriptors the thread uses are closed.
  stop_ = true;
  Wake();
  thread_.join();
  std::string device;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap leaves devicePath_ empty. If the device was away when Stop ran, the path is already
    // empty and no link is touched.
    device.swap(devicePath_);
  }
  if (!options_.linkPath.empty() && !device.empty()) RemoveLinkTo(options_.linkPath, device);
  pty_.Close();
  traceFile_.Close();
  ::close(wake_);
  wake_ = -1;
  // Wakes every waiter so that it re-checks its condition, for example WaitForAbsence seeing the
  // empty path.
  changed_.notify_all();
}

void DriveSimulator::Wake() {
  if (wake_ >= 0) eventfd_write(wake_, 1);
}

std::string DriveSimulator::DevicePath() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return devicePath_;
}

unsigned DriveSimulator::DeviceGeneration() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

bool DriveSimulator::WaitForDevice(unsigned generation, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Both parts must hold. Waiting for generation 2 while generation 1 is away stays false until
  // ComeBack sets the path and raises the count to 2.
  return changed_.wait_for(lock, limit,
                           [&] { return generation_ >= generation && !devicePath_.empty(); });
}

WriteResult DriveSimulator::SetValue(ParameterId id, std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  return table_->SetText(id, text);
}

std::optional<std::string> DriveSimulator::ValueText(ParameterId id) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return table_->ReadText(id);
}

void DriveSimulator::MakeMissing(ParameterId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  table_->At(id).exists = false;
}

void DriveSimulator::MakeReadOnly(ParameterId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  table_->At(id).readOnly = true;
}

bool DriveSimulator::SetDecimals(ParameterId id, int decimals) {
  std::lock_guard<std::mutex> lock(mutex_);
  return table_->SetDecimals(id, decimals);
}

Clock::time_point DriveSimulator::ProgramNow() const {
  return options_.programClock ? options_.programClock() : Clock::now();
}

void DriveSimulator::TickProgram() {
  std::lock_guard<std::mutex> lock(mutex_);
  program_->Tick(*table_, ProgramNow());
}

std::optional<ProgramReply> DriveSimulator::ProgramControl(
    const std::vector<std::string_view>& words) {
  std::lock_guard<std::mutex> lock(mutex_);
  return program_->OnControl(*table_, words);
}

void DriveSimulator::InjectFault(const FaultOrder& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.Add(fault);
}

void DriveSimulator::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.Clear();
}

void DriveSimulator::Vanish(std::chrono::milliseconds absence) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A later call replaces a request the thread has not yet taken.
    vanishRequest_ = absence;
  }
  Wake();
}

bool DriveSimulator::WaitForAbsence(unsigned generation, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // True as soon as the path is empty, or once a newer device has already replaced the one of
  // `generation`.
  return changed_.wait_for(lock, limit,
                           [&] { return generation_ > generation || devicePath_.empty(); });
}

std::vector<TraceEntry> DriveSimulator::Trace() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return trace_;
}

bool DriveSimulator::WaitForTrace(std::size_t count, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return trace_.size() >= count; });
}

void DriveSimulator::Run() {
  const auto period = program_->TickPeriod();
  // With a program clock the thread never ticks; TickProgram is then the only way the program
  // moves.
  const bool ticks = period > std::chrono::milliseconds::zero() && !options_.programClock;
  Clock::time_point nextTick = Clock::now() + period;

  while (!stop_) {
    std::optional<std::chrono::milliseconds> vanish;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The swap takes the request and leaves vanishRequest_ empty in one step.
      vanish.swap(vanishRequest_);
    }
    // Called while the device is away, this only sets backAt_ anew from now.
    if (vanish) GoAway(*vanish);

    if (backAt_ && Clock::now() >= *backAt_) {
      std::string error;
      if (!ComeBack(&error)) {
        std::fprintf(stderr, "windrel-drive-sim: %s\n", error.c_str());
        backAt_ = Clock::now() + RETRY_COME_BACK;
      }
      // Loops back to re-check stop_ and new vanish requests before polling. A failed come-back is
      // tried again every 200 ms.
      continue;
    }

    pollfd fds[3] = {{wake_, POLLIN, 0}, {pty_.Master(), POLLIN, 0}, {pty_.Closings(), POLLIN, 0}};
    // While the device is closed, only the wake descriptor is polled.
    const nfds_t count = pty_.IsOpen() ? 3 : 1;
    std::optional<Clock::time_point> until;
    if (ticks) until = nextTick;
    // Sleeps until the earlier of the next tick and the come-back time. With neither, ppoll blocks
    // until a wake-up or line activity.
    if (backAt_) until = until ? std::min(*until, *backAt_) : *backAt_;
    timespec timeout{};
    if (until) {
      timeout = TimeLeft(*until);
    }
    const int n = ppoll(fds, count, until ? &timeout : nullptr, nullptr);
    // EINTR just goes round the loop again; any other failure ends the thread.
    if (n < 0 && errno != EINTR) {
      std::fprintf(stderr, "windrel-drive-sim: waiting for the line failed: %s\n",
                   std::strerror(errno));
      break;
    }
    if (n > 0 && (fds[0].revents & POLLIN) != 0) {
      eventfd_t value = 0;
      // Drained so that the descriptor does not stay readable and spin the loop.
      eventfd_read(wake_, &value);
    }
    // Any event on the master, hang-up and error included, goes to Serve, which deals with a
    // failed read.
    if (n > 0 && count == 3 && fds[1].revents != 0) Serve();
    if (n > 0 && count == 3 && fds[2].revents != 0) pty_.ReleaseStationClaim();

    if (ticks && Clock::now() >= nextTick) {
      const auto now = Clock::now();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        program_->Tick(*table_, now);
      }
      // Example with a period of 10 ms, a tick due at 100 and run at 135: the next is due at
      // max(110, 135) = 135. One tick follows at once and then 145, instead of replaying 110, 120
      // and 130.
      nextTick = std::max(nextTick + period, now);
    }
  }
  pty_.Close();
}

void DriveSimulator::Serve() {
  unsigned char buffer[256];
  const ssize_t n = ::read(pty_.Master(), buffer, sizeof buffer);
  if (n <= 0) {
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // The line is broken under us (we hold the slave open, so this is not a station that
    // went away): rest briefly instead of spinning on it.
    WaitUntilOrWoken(Clock::now() + std::chrono::milliseconds{20}, wake_);
    return;
  }
  const Clock::time_point received = Clock::now();
  // Stops in the middle of a chunk when stopping; the rest of the bytes are dropped.
  for (ssize_t i = 0; i < n && !stop_; ++i) {
    // Marks when a request's first byte arrived, at the granularity of reads; the mark survives
    // across reads until the request completes.
    if (parser_.Idle()) requestStart_ = received;
    if (std::optional<Request> request = parser_.Push(buffer[i])) {
      // Each request in the chunk is answered, and its reply sent, before the next byte is parsed.
      HandleRequest(*request, requestStart_, received);
    }
  }
  // Published through the atomic so DiscardedBytes needs no lock.
  discarded_ = parser_.Discarded();
}

void DriveSimulator::HandleRequest(const Request& request, Clock::time_point start,
                                   Clock::time_point done) {
  std::string reply;
  std::optional<FaultKind> fault;
  // A request for another address uses up no fault and gets an empty reply, but it is still
  // traced.
  if (request.address == options_.address) {
    std::lock_guard<std::mutex> lock(mutex_);
    fault = faults_.Take(request);
    // For Silence and Nak Answer is never called, so a write is neither stored nor told to the
    // program.
    if (fault && FaultSuppressesAnswer(*fault)) {
      reply = SpoilReply(*fault, {});
    } else {
      reply = Answer(request, options_.address, *table_, *program_).value_or(std::string{});
      if (fault) reply = SpoilReply(*fault, reply);
    }
  }

  // The drive cannot answer before the last character of the request has crossed the line.
  Clock::time_point lineFree = options_.pacing ? start + WireTime(request.bytes.size()) : done;
  lineFree += options_.replyDelay;
  // Only Late adds the late delay; the other faults keep the normal timing.
  if (fault == FaultKind::Late) lineFree += options_.lateDelay;
  // An empty reply sends nothing: for silence, for another address, or for a one-byte answer cut
  // in half.
  if (!reply.empty()) Send(reply, lineFree);

  // The time recorded is when the request was complete, in seconds since Start.
  Record(TraceEntry{std::chrono::duration<double>(done - started_).count(), request.bytes, reply});
}

void DriveSimulator::Send(const std::string& reply, Clock::time_point lineFree) {
  // Waits in steps that a wake-up can cut short until 2 ms before the deadline, then sleeps to it
  // exactly. It gives up without sending only when the wait returns false while stop_ is set, so a
  // late delay does not hold up Stop.
  while (Clock::now() + PRECISE_SLEEP < lineFree) {
    if (!WaitUntilOrWoken(lineFree - PRECISE_SLEEP, wake_) && stop_) return;
  }
  SleepUntil(lineFree);
  if (!options_.pacing) {
    PutOnLine(pty_.Master(), reply.data(), reply.size());
    return;
  }
  // Character i goes out once i + 1 characters' wire time has passed since lineFree.
  for (std::size_t i = 0; i < reply.size(); ++i) {
    // Each character is complete at the far end only once its ten bits have passed.
    SleepUntil(lineFree + WireTime(i + 1));
    PutOnLine(pty_.Master(), &reply[i], 1);
  }
}

void DriveSimulator::Record(TraceEntry entry) {
  // The file append happens outside the lock; waiters in WaitForTrace are notified after the entry
  // is stored.
  traceFile_.Append(entry);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    trace_.push_back(std::move(entry));
  }
  changed_.notify_all();
}

void DriveSimulator::GoAway(std::chrono::milliseconds absence) {
  const std::string device = DevicePath();
  // A pulled adapter's device node disappears; a link left behind could later lead the
  // station to a pseudo-terminal that someone else got under the same number. Gone before the
  // line hangs up, so that a station noticing the hang-up finds no link.
  if (!options_.linkPath.empty() && !device.empty()) RemoveLinkTo(options_.linkPath, device);
  pty_.Close();
  // The generation is not changed here; it rises only when a new device is up.
  backAt_ = Clock::now() + absence;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    devicePath_.clear();
  }
  changed_.notify_all();
}

bool DriveSimulator::ComeBack(std::string* error) {
  if (!pty_.Open(error)) return false;
  // On failure backAt_ stays set, so Run retries after RETRY_COME_BACK.
  if (!options_.linkPath.empty() && !PointLinkAt(options_.linkPath, pty_.SlavePath(), error)) {
    pty_.Close();
    return false;
  }
  backAt_.reset();
  // Announced before it counts as back, so that whoever waits for the device also finds the
  // announcement made.
  if (options_.onDeviceBack) options_.onDeviceBack(pty_.SlavePath());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    devicePath_ = pty_.SlavePath();
    ++generation_;
  }
  // WaitForDevice sees the new generation and the path together, since both were set under one
  // lock.
  changed_.notify_all();
  return true;
}

}  // namespace windrel::sim
