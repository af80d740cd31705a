// A temporary folder for one test, removed with everything in it afterwards, and small helpers
// for the files tests write and read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace windrel::testing {

class TempDir {
 public:
  // Throws when no folder can be made, which fails the test that needed it.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  // The folder with a trailing separator, as the station's folder settings hold one.
  std::string Folder() const { return path_.string() + "/"; }
  // The names in the folder, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

// Missing files read as empty; the comparison that follows shows the difference.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace windrel::testing
