/*
 * Finds the running executable's folder by reading the /proc/self/exe link into a buffer that
 * doubles until the whole target fits, then keeping everything up to the last slash.
 */
#include "ProgramFolder.h"

#include <unistd.h>

#include <vector>

namespace windrel {

std::string ProgramFolder() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) {
      const std::string exe(buffer.data(), static_cast<std::size_t>(n));
      const auto slash = exe.rfind('/');
      return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
    }
    buffer.resize(buffer.size() * 2);  // the link may have been cut short
  }
}

}  // namespace windrel
