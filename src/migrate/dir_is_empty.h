// Whether a directory named for a new store may be treated as empty.
#pragma once

#include <filesystem>

namespace migrate {

// True when the directory cannot be listed (missing, not a directory,
// unreadable) or holds nothing but "lost+found" and names beginning with ".".
// Never fails: the later creation or opening of the store reports a real
// access problem.
bool dir_is_empty(const std::filesystem::path& dir);

}  // namespace migrate
