#include "DebugLog.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "DebugLogFormat.h"
#include "LogViewer.h"

namespace windrel {

namespace {

const char* const CANNOT_OPEN = "Unable to open debug log!";
const char* const CAPTION = "Debug Message:";

StderrMessageSink& DefaultSink() {
  static StderrMessageSink sink;
  return sink;
}

bool WriteFile(const std::string& path, const char* mode, const std::string& bytes) {
  if (path.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // A full disk shows up only at close; that is a failed write too.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

std::string ResolveInCurrentDirectory(const std::string& name) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(name, error);
  return error ? name : absolute.string();
}

}  // namespace

void StderrMessageSink::ShowMessageBox(const std::string& text, const std::string& caption) {
  std::cerr << caption << ' ' << text << std::endl;
}

DebugLog::DebugLog() : sink_(&DefaultSink()), launchViewer_(StartLogViewer) {}

void DebugLog::Reset() {
  std::lock_guard lock(mutex_);
  state_ = 0;
  path_.clear();
  owner_ = nullptr;
  logSuccesses_ = false;
  rememberedLogSuccesses_ = false;
  suspensions_ = 0;
  events_ = 0;
  failureSeen_ = false;
  quitRequests_ = 0;
  ending_ = false;
  sink_ = &DefaultSink();
  launchViewer_ = StartLogViewer;
}

void DebugLog::SetState(int debugState) {
  std::lock_guard lock(mutex_);
  state_ = debugState;
}

void DebugLog::SetMessageSink(DebugMessageSink* sink) {
  std::lock_guard lock(mutex_);
  sink_ = sink != nullptr ? sink : &DefaultSink();
}

void DebugLog::SetViewerLauncher(ViewerLauncher launcher) {
  std::lock_guard lock(mutex_);
  launchViewer_ = std::move(launcher);
}

void DebugLog::Open(std::string_view title, DebugLogOwner* owner, int logSuccesses) {
  Followups followups;
  {
    std::lock_guard lock(mutex_);
    if (state_ == 0) return;
    // Resolved once, so the log stays one file even if the process changes directory later.
    path_ = ResolveInCurrentDirectory(DebugLogFileName(title));
    owner_ = owner;
    logSuccesses_ = (logSuccesses & 0xFF) != 0;
    if (!WriteFile(path_, "w", DebugLogHead(title))) followups.messages = 1;
    followups.messageTo = MessageTarget();
  }
  Run(followups);
}

int DebugLog::Check(int result, std::string_view code, std::string_view file, int line) {
  Followups followups;
  {
    std::lock_guard lock(mutex_);
    if (state_ == 0 || ending_) return 1;
    ++events_;
    const bool succeeded = result == 1;
    // The file is opened even when a suspended success writes nothing, so an unwritable log
    // is reported on every check, as it always was.
    std::string table;
    if (!succeeded || logSuccesses_) {
      table = DebugLogEventTable(events_, succeeded, code, result, file, line);
    }
    if (!Append(table)) ++followups.messages;
    if (result == 0) {
      failureSeen_ = true;
      if (quitRequests_ < 2 && owner_ != nullptr) {
        ++quitRequests_;
        followups.quitTo = owner_;
      } else {
        CloseLocked(followups);
        followups.endProcess = true;
        ending_ = true;
      }
    }
    followups.messageTo = MessageTarget();
  }
  Run(followups);
  return 1;
}

// Brackets nest and may overlap between threads (a worker's bracket around a drive function that
// brackets its own writes, or a worker still running while the window writes inline): only the
// outermost pair remembers and restores, so no inner Resume switches success logging off for good.
void DebugLog::Suspend() {
  std::lock_guard lock(mutex_);
  if (suspensions_++ == 0) {
    rememberedLogSuccesses_ = logSuccesses_;
    logSuccesses_ = false;
  }
}

void DebugLog::Resume() {
  std::lock_guard lock(mutex_);
  if (suspensions_ == 0) return;
  if (--suspensions_ == 0) logSuccesses_ = rememberedLogSuccesses_;
}

int DebugLog::Close() {
  Followups followups;
  {
    std::lock_guard lock(mutex_);
    if (state_ == 0 || ending_) return 1;
    CloseLocked(followups);
    followups.messageTo = MessageTarget();
  }
  Run(followups);
  return 1;
}

std::string DebugLog::Path() const {
  std::lock_guard lock(mutex_);
  return path_;
}

int DebugLog::EventCount() const {
  std::lock_guard lock(mutex_);
  return events_;
}

int DebugLog::QuitRequests() const {
  std::lock_guard lock(mutex_);
  return quitRequests_;
}

bool DebugLog::Append(const std::string& bytes) {
  return WriteFile(path_, "a", bytes);
}

void DebugLog::CloseLocked(Followups& followups) {
  if (!Append(DebugLogTail())) ++followups.messages;
  if (failureSeen_) followups.viewPath = path_;
}

DebugMessageSink* DebugLog::MessageTarget() const {
  return owner_ != nullptr ? static_cast<DebugMessageSink*>(owner_) : sink_;
}

void DebugLog::Run(const Followups& followups) {
  for (int i = 0; i < followups.messages; ++i) {
    followups.messageTo->ShowMessageBox(CANNOT_OPEN, CAPTION);
  }
  if (followups.quitTo != nullptr) followups.quitTo->PostQuitRequest();
  if (!followups.viewPath.empty()) {
    ViewerLauncher launch;
    {
      std::lock_guard lock(mutex_);
      launch = launchViewer_;
    }
    const Status started = launch ? launch(followups.viewPath) : Status::Ok();
    if (!started) std::cerr << started.Reason() << std::endl;
  }
  if (followups.endProcess) {
    std::fflush(nullptr);
    // The window cannot run its shutdown any more; atexit handlers and static destructors
    // could re-enter code that is half torn down, so leave without them.
    _exit(DEBUG_LOG_EXIT_CODE);
  }
}

}  // namespace windrel
