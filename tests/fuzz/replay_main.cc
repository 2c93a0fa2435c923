// Replay driver: runs a fuzz target's entry point once for every input file
// named on the command line (a folder stands for every regular file in it,
// in name order). This is how the normal test run replays each corpus.
// Exit status 1 when no input was found, so an empty corpus is noticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool collect_replay_inputs(const fs::path& path, std::vector<fs::path>& out) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(path, ec)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    if (ec) return false;
    std::sort(files.begin(), files.end());
    out.insert(out.end(), files.begin(), files.end());
    return true;
  }
  if (fs::is_regular_file(path, ec)) {
    out.push_back(path);
    return true;
  }
  return false;
}

bool read_replay_input(const fs::path& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!collect_replay_inputs(argv[i], inputs)) {
      std::cerr << "replay: cannot read " << argv[i] << "\n";
      return 1;
    }
  }
  if (inputs.empty()) {
    std::cerr << "replay: no inputs (usage: " << argv[0] << " FILE_OR_FOLDER...)\n";
    return 1;
  }
  std::vector<uint8_t> bytes;
  for (const auto& path : inputs) {
    if (!read_replay_input(path, bytes)) {
      std::cerr << "replay: cannot read " << path.string() << "\n";
      return 1;
    }
    // Announced first, so the input that crashes is the last one named.
    std::cerr << "replay: " << path.filename().string() << " (" << bytes.size() << " bytes)\n";
    // A copy of exactly the input's size, so a read past its end is caught
    // by AddressSanitizer in the sanitizer build.
    std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(exact.empty() ? nullptr : exact.data(), exact.size());
  }
  std::cout << "replayed " << inputs.size() << " inputs\n";
  return 0;
}
