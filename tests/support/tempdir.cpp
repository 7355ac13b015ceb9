/*
 * Creates a randomly named folder for each TempDir, deletes it with the object, and moves bytes
 * between files and memory. Path strings pass through Utf8Path and PathUtf8, so they stay UTF-8
 * whatever the platform's narrow encoding is. Failed reads and writes throw, while cleanup ignores
 * errors.
 */
#include "support/tempdir.h"

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace testsupport {

std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / Utf8Path("saveedit-テスト-" + std::to_string(rd()));
    // False means the folder already exists, so a name that is taken costs one attempt and is not
    // shared. Other failures throw from here.
    if (std::filesystem::create_directory(candidate)) {
      FPath = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken away the owner's rights, without which the content could not be listed
  // or removed.
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(FPath, ec);
}

std::string TempDir::file(const std::string& name) const { return PathUtf8(FPath / Utf8Path(name)); }

void WriteFile(const std::string& path, const Bytes& data) {
  std::ofstream out(Utf8Path(path), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(Utf8Path(path), ec);
}

Bytes PatternBytes(std::size_t size, uint32_t seed) {
  Bytes data(size);
  uint32_t x = seed * 2654435761u + 12345u;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    // Bits 16 to 23 are used because the low bits of such a generator repeat quickly: the lowest
    // eight have a period of at most 256.
    b = static_cast<uint8_t>(x >> 16);
  }
  return data;
}

Bytes SaveFixture() { return PatternBytes(10000, 7); }

}  // namespace testsupport
