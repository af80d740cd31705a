/*
 * Keeps one worker thread that waits for the single waiting request, reads it through its own
 * journal reader and passes the answer to the callback; the mutex is held only around the shared
 * slot and stop flag. Request overwrites the slot and wakes the thread, and the destructor sets
 * stopping, empties the slot and joins. A span request reads samples and then the coil running
 * now. A coil request resolves the coil, its neighbours, its recipe and its samples.
 */
#include "TrendLoader.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace windrel::trends {

struct TrendLoader::State {
  const std::string path;
  const Answered answered;
  const BeforeRead beforeRead;

  std::mutex mutex;
  std::condition_variable changed;
  std::optional<TrendRequest> waiting;
  bool stopping = false;

  // The loader's thread alone touches the reader. A journal that was not there is looked for
  // again at the next request, so the view starts working once the station writes one.
  std::unique_ptr<journal::JournalReader> reader;

  std::thread thread;  // last: it starts when everything above is ready

  State(std::string journalPath, Answered onAnswer, BeforeRead hook)
      : path(std::move(journalPath)),
        answered(std::move(onAnswer)),
        beforeRead(std::move(hook)),
        thread([this] { Run(); }) {}

  void Run();
  Status OpenJournal();
  TrendAnswer Read(const TrendRequest& request);
  Status ReadCoil(const TrendRequest& request, TrendAnswer& answer) const;
  Status ReadRunningCoil(TrendAnswer& answer) const;
};

void TrendLoader::State::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return stopping || waiting.has_value(); });
    if (stopping) return;
    // Taking and clearing the slot before unlocking lets a Request made during the read queue the
    // next one, rather than overwriting this one.
    const TrendRequest request = std::move(*waiting);
    waiting.reset();
    lock.unlock();
    if (beforeRead) beforeRead(request);
    TrendAnswer answer = Read(request);
    lock.lock();
    // An answer whose read ended after a stop was asked is dropped without calling the callback.
    if (stopping) return;
    // The callback may ask again at once, so the lock is not held while it runs.
    lock.unlock();
    answered(std::move(answer));
    lock.lock();
  }
}

Status TrendLoader::State::OpenJournal() {
  if (reader) return Status::Ok();
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    return Status::Failure("there is no production journal yet at " + path);
  }
  auto opened = std::make_unique<journal::JournalReader>();
  // Only a reader that opened is kept, so a failed open is tried again on the next request.
  if (Status status = opened->Open(path); !status) return status;
  reader = std::move(opened);
  return Status::Ok();
}

TrendAnswer TrendLoader::State::Read(const TrendRequest& request) {
  TrendAnswer answer;
  answer.id = request.id;
  answer.status = OpenJournal();
  if (!answer.status) return answer;
  if (request.coil) {
    answer.status = ReadCoil(request, answer);
  } else {
    answer.status =
        reader->Samples(request.span.from, request.span.to, request.buckets, answer.trace);
    // The running coil is looked for only when the samples were read; a failure there replaces the
    // samples' Ok status.
    if (answer.status) answer.status = ReadRunningCoil(answer);
  }
  return answer;
}

Status TrendLoader::State::ReadRunningCoil(TrendAnswer& answer) const {
  std::vector<journal::CoilRecord> newest;
  if (Status read = reader->Coils(journal::CoilFilter{}, 0, 1, newest); !read) return read;
  // No record, or one whose outcome is not Running, leaves `coil` unset and still answers Ok.
  if (newest.empty() || newest.front().outcome != journal::Outcome::Running) return Status::Ok();
  answer.recipeStatus = reader->Recipe(newest.front().number, answer.krm);
  // A recipe that cannot be read fails only recipeStatus; clearing drops any bytes it may have
  // left.
  if (!answer.recipeStatus) answer.krm.clear();
  answer.coil = std::move(newest.front());
  return Status::Ok();
}

Status TrendLoader::State::ReadCoil(const TrendRequest& request, TrendAnswer& answer) const {
  journal::CoilRecord coil;
  if (*request.coil == 0) {
    std::vector<journal::CoilRecord> newest;
    if (Status read = reader->Coils(journal::CoilFilter{}, 0, 1, newest); !read) return read;
    if (newest.empty()) {
      return Status::Failure("no coil has been wound yet: the production journal " + path +
                             " holds none");
    }
    coil = std::move(newest.front());
  } else if (Status read = reader->Coil(*request.coil, coil); !read) {
    return read;
  }
  const std::int64_t number = coil.number;
  if (Status read = reader->NeighbourCoils(number, answer.earlierCoil, answer.laterCoil); !read) {
    return read;
  }
  // The trace is worth showing without the rows it was wound from.
  answer.recipeStatus = reader->Recipe(number, answer.krm);
  if (!answer.recipeStatus) answer.krm.clear();
  answer.coil = std::move(coil);
  // A zoomed coil reads just the requested span; otherwise the coil's own samples are read,
  // whatever the span holds.
  return request.zoomed
             ? reader->Samples(request.span.from, request.span.to, request.buckets, answer.trace)
             : reader->CoilSamples(number, request.buckets, answer.trace);
}

TrendLoader::TrendLoader(std::string journalPath, Answered answered, BeforeRead beforeRead)
    : state_(std::make_unique<State>(std::move(journalPath), std::move(answered),
                                     std::move(beforeRead))) {}

TrendLoader::~TrendLoader() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->waiting.reset();
  }
  state_->changed.notify_all();
  // Join waits out a read or callback under way. Destroying the loader from inside the callback
  // would join the thread from itself, which std::thread reports as an error.
  state_->thread.join();
}

void TrendLoader::Request(TrendRequest request) {
  {
    std::lock_guard lock(state_->mutex);
    state_->waiting = std::move(request);
  }
  state_->changed.notify_all();
}

}  // namespace windrel::trends
