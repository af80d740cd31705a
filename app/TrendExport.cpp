/*
 * Names a trend file and writes it into a chosen folder, keeping any file of that name already
 * there.
 */
#include "TrendExport.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "FileReplace.h"

namespace windrel {

std::string TrendFileName(std::optional<std::int64_t> coil, journal::Time now,
                          const std::string& extension) {
  // A coil's trend is named by its number alone. The live trend gets a local-time stamp of eight
  // digits, a dash and six digits.
  if (coil) return "trend-coil-" + std::to_string(*coil) + "." + extension;
  const std::time_t seconds = journal::Clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("trend-live-") + stamp + "." + extension;
}

Status WriteTrendFile(const std::string& folder, const std::string& name,
                      std::span<const std::byte> bytes, std::string& path) {
  // Emptied first, so after any failure the caller holds no path.
  path.clear();
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return Status::Failure("there is no folder " + folder);
  }
  const std::filesystem::path wanted = std::filesystem::path(folder) / name;
  std::filesystem::path free = wanted;
  // Each candidate is built from the wanted name, so "trend-coil-7.csv" is followed by
  // "trend-coil-7-2.csv", then "-3", never "-2-3".
  for (int copy = 2; std::filesystem::exists(free, error); ++copy) {
    free = wanted;
    free.replace_filename(wanted.stem().string() + "-" + std::to_string(copy) +
                          wanted.extension().string());
  }
  const Status written = ReplaceFileSafely(free.string(), bytes);
  if (written) path = free.string();
  return written;
}

}  // namespace windrel
