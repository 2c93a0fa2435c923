#include "migrate/owner_walk.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace migrate::owner {
namespace {

namespace fs = std::filesystem;

class PathErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "path"; }
  std::string message(int) const override { return "file name contained an unexpected NUL byte"; }
};

std::error_code owner_walk_error(int err) { return std::error_code(err, std::system_category()); }

// The path as a NUL-terminated string for the system, or the NUL error.
std::expected<const char*, std::error_code> c_path(const fs::path& path) {
  if (path.native().find('\0') != std::string::npos) return std::unexpected(nul_in_path_error());
  return path.c_str();
}

std::expected<struct stat, std::error_code> lstat_of(const fs::path& path) {
  auto name = c_path(path);
  if (!name) return std::unexpected(name.error());
  struct stat st {};
  if (::lstat(*name, &st) != 0) return std::unexpected(owner_walk_error(errno));
  return st;
}

// The link itself for a symbolic link; lchown also keeps an entry that was
// swapped for a link after its status was read from leading elsewhere.
WalkResult change_owner(const fs::path& path, uint32_t uid, uint32_t gid) {
  auto name = c_path(path);
  if (!name) return std::unexpected(name.error());
  if (::lchown(*name, uid, gid) != 0) return std::unexpected(owner_walk_error(errno));
  return {};
}

// The names in directory `dir`, without "." and "..".
std::expected<std::vector<std::string>, std::error_code> list_dir(const fs::path& dir) {
  auto name = c_path(dir);
  if (!name) return std::unexpected(name.error());
  DIR* d = ::opendir(*name);
  if (d == nullptr) return std::unexpected(owner_walk_error(errno));
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(d);
    if (entry == nullptr) break;
    const std::string_view n = entry->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  const int err = errno;
  ::closedir(d);
  if (err != 0) return std::unexpected(owner_walk_error(err));
  return names;
}

bool vanished(const std::error_code& e) { return e == std::errc::no_such_file_or_directory; }

}  // namespace

std::error_code nul_in_path_error() {
  static const PathErrorCategory category;
  return std::error_code(1, category);
}

namespace detail {

WalkResult chown_tree(uint32_t uid, uint32_t gid, const fs::path& path, const AfterListing& hook) {
  std::vector<fs::path> stack = {path};
  while (!stack.empty()) {
    const fs::path current = std::move(stack.back());
    stack.pop_back();
    auto st = lstat_of(current);
    if (!st) return std::unexpected(st.error());
    if (auto changed = change_owner(current, uid, gid); !changed) return changed;
    if (!S_ISDIR(st->st_mode)) continue;
    auto names = list_dir(current);
    if (!names) return std::unexpected(names.error());
    if (hook) hook(current);
    for (const auto& n : *names) stack.push_back(current / n);
  }
  return {};
}

WalkResult chown_owned(uint32_t uid, uint32_t gid, const fs::path& path, uint32_t match_uid,
                       const AfterListing& hook) {
  std::vector<fs::path> stack = {path};
  while (!stack.empty()) {
    const fs::path current = std::move(stack.back());
    stack.pop_back();
    auto st = lstat_of(current);
    if (!st) {
      if (vanished(st.error())) continue;
      return std::unexpected(st.error());
    }
    if (st->st_uid == match_uid) {
      if (auto changed = change_owner(current, uid, gid); !changed && !vanished(changed.error())) return changed;
    }
    if (!S_ISDIR(st->st_mode)) continue;
    auto names = list_dir(current);
    if (!names) {
      if (vanished(names.error())) continue;
      return std::unexpected(names.error());
    }
    if (hook) hook(current);
    for (const auto& n : *names) {
      if (n != "lost+found") stack.push_back(current / n);
    }
  }
  return {};
}

}  // namespace detail

WalkResult chown_tree(uint32_t uid, uint32_t gid, const fs::path& path) {
  return detail::chown_tree(uid, gid, path, {});
}

WalkResult chown_owned(uint32_t uid, uint32_t gid, const fs::path& path, uint32_t match_uid) {
  return detail::chown_owned(uid, gid, path, match_uid, {});
}

}  // namespace migrate::owner
