// Runs a fuzz target's entry point over the files of its seed corpus, so
// that the corpus is a regression test in builds without libFuzzer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      // Subdirectories are not entered; only the regular files directly inside are taken.
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.push_back(arg);
    }
  }
  // Directory iteration has no fixed order, so sorting makes runs repeatable.
  std::sort(files.begin(), files.end());
  // Without this, an empty or misplaced corpus would pass as a test that ran nothing.
  if (files.empty()) {
    std::fprintf(stderr, "no corpus files given\n");
    return 1;
  }
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets failbit without eofbit. The buffer iterators leave the stream's state
    // alone, so an empty file is replayed as zero bytes and not refused.
    if (!in.eof() && in.fail()) {
      const std::u8string name = file.u8string();
      std::fprintf(stderr, "cannot read %s\n", reinterpret_cast<const char*>(name.c_str()));
      return 1;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("replayed %zu inputs\n", files.size());
  return 0;
}
