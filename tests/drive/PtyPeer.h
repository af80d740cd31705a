// The far end of a pseudo-terminal, playing a drive from a script, for the drive link's tests.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace windrel::test {

struct Chunk {
  std::string bytes;
  std::chrono::milliseconds pauseBefore{0};
};

// Read one request of requestLength bytes, then either answer with the chunks or, with vanish,
// close the terminal as a pulled adapter would.
struct Step {
  std::size_t requestLength = 0;
  std::vector<Chunk> reply;
  bool vanish = false;
};

class PtyPeer {
 public:
  PtyPeer();  // a pseudo-terminal and a link to its device in a fresh temporary folder
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  // The symlink a port opens; it follows the terminal across Reappear().
  const std::string& Link() const { return link_; }
  const std::string& Folder() const { return folder_; }

  // Plays the steps on a thread of its own.
  void Serve(std::vector<Step> steps);
  // Waits for the script to end and returns the requests received, one per step.
  std::vector<std::string> Requests();

  // A new terminal behind the same link, after the old one vanished.
  void Reappear();

 private:
  void OpenTerminal();
  void Play(const std::vector<Step>& steps);
  std::string ReadRequest(std::size_t length);

  testing::TempDir dir_;  // first in, so that it is removed last
  std::string folder_;
  std::string link_;
  int master_ = -1;
  std::thread player_;
  std::vector<std::string> requests_;
};

// Waits (bounded) until condition holds; for states that the kernel reaches asynchronously.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace windrel::test
