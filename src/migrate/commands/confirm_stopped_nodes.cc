#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "migrate/commands/drivers.h"

namespace migrate::commands {
namespace {

bool is_space(char32_t c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

}  // namespace

bool confirms(std::string_view line) {
  // Trims ASCII white space and the UTF-8 forms of the Unicode spaces.
  auto decode_back = [&](std::size_t end, std::size_t& start) -> char32_t {
    start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xc0) == 0x80) --start;
    char32_t c = static_cast<unsigned char>(line[start]);
    const std::size_t len = end - start;
    if (len == 1) return c;
    c &= len == 2 ? 0x1f : len == 3 ? 0x0f : 0x07;
    for (std::size_t i = start + 1; i < end; ++i) c = c << 6 | (static_cast<unsigned char>(line[i]) & 0x3f);
    return c;
  };
  auto decode_front = [&](std::size_t begin, std::size_t& next) -> char32_t {
    const unsigned char lead = static_cast<unsigned char>(line[begin]);
    const std::size_t len = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    next = std::min(line.size(), begin + len);
    std::size_t dummy = 0;
    return decode_back(next, dummy);
  };
  std::size_t begin = 0, end = line.size();
  while (begin < end) {
    std::size_t next = 0;
    if (!is_space(decode_front(begin, next))) break;
    begin = next;
  }
  while (end > begin) {
    std::size_t start = 0;
    if (!is_space(decode_back(end, start))) break;
    end = start;
  }
  return line.substr(begin, end - begin) == "yes";
}

std::expected<void, CommandError> confirm_stopped_nodes(bool yes, bool rollback) {
  if (yes) return {};
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    return std::unexpected(CommandError::usage(
        rollback ? "rollback needs an interactive confirmation; pass --yes when no terminal is attached"
                 : "run --final needs an interactive confirmation; pass --yes when no terminal is attached"));
  }
  const char* notice = rollback ? "The rollback requires every v1 node to be stopped."
                                : "The final run requires every v0.16 node to be stopped.";
  std::cout << notice << " Type 'yes' to continue: " << std::flush;
  if (!std::cout) return std::unexpected(CommandError::from_errno(errno ? errno : EIO));
  std::string line;
  if (!std::getline(std::cin, line) && std::cin.bad()) {
    return std::unexpected(CommandError::from_errno(errno ? errno : EIO));
  }
  if (confirms(line)) return {};
  return std::unexpected(CommandError::usage(rollback ? "rollback not confirmed" : "final run not confirmed"));
}

}  // namespace migrate::commands
