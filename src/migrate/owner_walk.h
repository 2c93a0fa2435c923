// Handing the files created for a target to the user and group the server
// runs as (--owner UID:GID). Two walks over a tree, both depth-first with a
// stack of paths still to visit, one system call at a time on the calling
// thread; both stop at the first error and leave what they changed changed.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <system_error>

namespace migrate::owner {

using WalkResult = std::expected<void, std::error_code>;

// Gives every file, directory and symbolic link under `path` (the path
// included) the owner uid:gid; a link itself changes, never its target.
// Any failure ends the walk, also an entry that vanished while walking.
WalkResult chown_tree(uint32_t uid, uint32_t gid, const std::filesystem::path& path);

// Gives uid:gid to every entry under `path` (the path included) whose owner
// is `match_uid`, leaving the others alone but still entering them when they
// are directories. Entries named "lost+found" are neither changed nor
// entered. Entries that vanish while walking (the path itself included) are
// skipped.
WalkResult chown_owned(uint32_t uid, uint32_t gid, const std::filesystem::path& path, uint32_t match_uid);

// The error of a path holding a NUL byte, which cannot be handed to the
// system: "file name contained an unexpected NUL byte".
std::error_code nul_in_path_error();

namespace detail {
// Called after a directory has been listed, before its entries are visited.
// Tests use it to change the tree in the middle of a walk.
using AfterListing = std::function<void(const std::filesystem::path& dir)>;
WalkResult chown_tree(uint32_t uid, uint32_t gid, const std::filesystem::path& path, const AfterListing& hook);
WalkResult chown_owned(uint32_t uid, uint32_t gid, const std::filesystem::path& path, uint32_t match_uid,
                       const AfterListing& hook);
}  // namespace detail

}  // namespace migrate::owner
