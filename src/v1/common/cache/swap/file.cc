// The local directory of a file swap tier:
//
//   <path>/                     created with its parents, mode 0700 each
//   <path>/.tarnwick-swap-probe only while the writability check runs
//   <path>/**/<stem>.tmp        leftovers of the tier, removed at set-up
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "v1/common/cache/swap/swap_tier.h"

namespace v1::common::cache::swap::file {
namespace {

constexpr const char* kSwapProbeName = ".tarnwick-swap-probe";

bool is_directory_path(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700 for each directory made; an existing directory is
// accepted. Answers 0 or the errno of the failure.
int create_swap_directories(const std::string& path) {
  if (path.empty()) return ENOENT;
  if (::mkdir(path.c_str(), 0700) == 0) return 0;
  int err = errno;
  if (err == ENOENT) {
    std::string parent = path;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const auto slash = parent.rfind('/');
    if (slash != std::string::npos && slash > 0) {
      if (int e = create_swap_directories(parent.substr(0, slash)); e != 0) return e;
      if (::mkdir(path.c_str(), 0700) == 0) return 0;
      err = errno;
    }
  }
  return is_directory_path(path) ? 0 : err;
}

void remove_stale_swap_files(const std::string& root) {
  std::vector<std::string> stack{root};
  while (!stack.empty()) {
    const std::string dir = std::move(stack.back());
    stack.pop_back();
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) continue;
    while (struct dirent* entry = ::readdir(d)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string full = dir + "/" + std::string(name);
      bool is_dir = false;
      if (entry->d_type != DT_UNKNOWN) {
        is_dir = entry->d_type == DT_DIR;
      } else {
        struct stat st {};
        if (::lstat(full.c_str(), &st) != 0) continue;
        is_dir = S_ISDIR(st.st_mode);
      }
      if (is_dir) {
        stack.push_back(full);
      } else if (has_tmp_extension(name)) {
        ::unlink(full.c_str());
      }
    }
    ::closedir(d);
  }
}

}  // namespace

bool has_tmp_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  return dot != std::string_view::npos && dot != 0 && name.substr(dot + 1) == "tmp";
}

std::expected<std::string, std::string> prepare_directory(const std::string& path) {
  if (int err = create_swap_directories(path); err != 0) {
    return std::unexpected(fmt::format("Failed to create cache swap directory {}: {}", path, std::strerror(err)));
  }
  const std::string probe = path + "/" + kSwapProbeName;
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(fmt::format("Cache swap directory {} is not writable: {}", path, std::strerror(errno)));
  }
  ::close(fd);
  ::unlink(probe.c_str());
  remove_stale_swap_files(path);
  return path;
}

}  // namespace v1::common::cache::swap::file
