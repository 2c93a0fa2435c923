#include "migrate/dir_is_empty.h"

#include <dirent.h>

#include <string_view>

namespace migrate {

bool dir_is_empty(const std::filesystem::path& dir) {
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return true;
  bool empty = true;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "lost+found" || name.starts_with('.')) continue;
    empty = false;
    break;
  }
  ::closedir(listing);
  return empty;
}

}  // namespace migrate
