#pragma once
// A fresh folder for one test, removed with everything in it afterwards, and
// small helpers to put bytes into files and read them back.
//
// Paths are UTF-8 strings, as everywhere in the program. The folder's own
// name holds Japanese characters, so that every test that touches a file
// also proves that such paths work. On Windows a path's narrow string() is in
// the system's code page, not UTF-8: use file(), str() and Utf8Path() instead.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// Conversions between UTF-8 text and std::filesystem paths.
std::filesystem::path Utf8Path(const std::string& utf8);
std::string PathUtf8(const std::filesystem::path& path);

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return FPath; }
  // The folder as a UTF-8 string.
  std::string str() const { return PathUtf8(FPath); }
  // Path of a file inside the folder, as a UTF-8 string.
  std::string file(const std::string& name) const;

private:
  std::filesystem::path FPath;
};

void WriteFile(const std::string& path, const Bytes& data);
Bytes ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// Bytes whose values follow a simple pattern, so that shifted or mixed-up
// content shows.
Bytes PatternBytes(std::size_t size, uint32_t seed = 1);
// A save file of the real length with a pattern in every byte.
Bytes SaveFixture();

}  // namespace testsupport
