/*
 * Implements PtyPeer, which opens a pseudo-terminal master in raw mode, points a symlink at its
 * slave and plays a scripted drive on a thread. Serve starts Play on player_. Play reads each
 * step's request from the master into requests_, then answers with the step's chunks or closes the
 * master. Serve, Requests, Reappear and the destructor each join player_ first, so the test thread
 * and the player never touch master_ or requests_ at the same time.
 */
#include "PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace windrel::test {
namespace {

// Long enough for any loaded machine; only ends a script whose request never comes.
constexpr int REQUEST_WAIT_MS = 5000;

}  // namespace

// folder_ and link_ can use dir_ here because dir_ is declared first and so is built first.
PtyPeer::PtyPeer() : folder_(dir_.Path().string()), link_(dir_.File("port")) {
  OpenTerminal();
}

PtyPeer::~PtyPeer() {
  if (player_.joinable()) player_.join();
  if (master_ >= 0) ::close(master_);
}

void PtyPeer::OpenTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  // grantpt and unlockpt run only if posix_openpt succeeded, because || stops at the first true
  // test.
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    throw std::runtime_error("cannot create a pseudo-terminal");
  }
  // Raw mode passes every byte unchanged, with no echo and no line editing, so frames containing
  // control characters arrive intact.
  termios raw{};
  ::tcgetattr(master_, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(master_, TCSANOW, &raw);

  // Replace the link in one step, as a device manager would.
  const std::string fresh = link_ + ".new";
  // Any leftover ".new" link is removed first, and the rename then swaps link_ over in one step,
  // so a port opening the link never finds it missing.
  std::filesystem::remove(fresh);
  std::filesystem::create_symlink(::ptsname(master_), fresh);
  std::filesystem::rename(fresh, link_);
}

void PtyPeer::Reappear() {
  if (player_.joinable()) player_.join();
  if (master_ >= 0) ::close(master_);
  OpenTerminal();
}

void PtyPeer::Serve(std::vector<Step> steps) {
  if (player_.joinable()) player_.join();
  // Cleared after the join so the previous script's requests do not mix with the new ones.
  requests_.clear();
  player_ = std::thread([this, script = std::move(steps)] { Play(script); });
}

std::vector<std::string> PtyPeer::Requests() {
  if (player_.joinable()) player_.join();
  return requests_;
}

std::string PtyPeer::ReadRequest(std::size_t length) {
  std::string request;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(REQUEST_WAIT_MS);
  while (request.size() < length && std::chrono::steady_clock::now() < giveUp) {
    pollfd watched{master_, POLLIN, 0};
    // The 50 ms poll lets the loop check the deadline again even when nothing arrives.
    if (::poll(&watched, 1, 50) <= 0) continue;
    char bytes[128];
    // Reads no more than is still missing, so bytes of the next request stay in the terminal for
    // the next step.
    const ssize_t got = ::read(master_, bytes, std::min(sizeof bytes, length - request.size()));
    if (got <= 0) break;  // the port side closed
    request.append(bytes, static_cast<std::size_t>(got));
  }
  return request;
}

void PtyPeer::Play(const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    requests_.push_back(ReadRequest(step.requestLength));
    // A short request means the deadline passed or the port side closed, so the rest of the script
    // is dropped.
    if (requests_.back().size() < step.requestLength) return;
    if (step.vanish) {
      ::close(master_);
      // Setting -1 stops Reappear and the destructor from closing the descriptor a second time.
      master_ = -1;
      return;
    }
    for (const Chunk& chunk : step.reply) {
      std::this_thread::sleep_for(chunk.pauseBefore);
      // A failed write ends the script, for instance when the port side has gone.
      if (::write(master_, chunk.bytes.data(), chunk.bytes.size()) < 0) return;
    }
  }
}

}  // namespace windrel::test
