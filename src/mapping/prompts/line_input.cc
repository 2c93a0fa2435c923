#include "mapping/prompts/line_input.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace mapping::prompts {

std::expected<std::size_t, std::error_code> read_line(std::string& line) {
  ::flockfile(stdin);
  char* buffer = nullptr;
  std::size_t capacity = 0;
  ::clearerr(stdin);
  errno = 0;
  const ssize_t n = ::getline(&buffer, &capacity, stdin);
  const int error = errno;
  const bool failed = n < 0 && ::ferror(stdin);
  ::funlockfile(stdin);
  if (n > 0) line.append(buffer, static_cast<std::size_t>(n));
  std::free(buffer);
  if (failed) return std::unexpected(std::error_code(error != 0 ? error : EIO, std::generic_category()));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::expected<std::size_t, std::error_code> read_hidden_line(std::ostream& out, std::string& line) {
  termios saved{};
  bool echo_off = false;
  if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    echo_off = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
  }
  auto read = read_line(line);
  if (echo_off) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  out << '\n';
  out.flush();
  out.clear();
  return read;
}

std::expected<std::size_t, std::error_code> StdinAnswerInput::read_line(std::string& line) {
  return prompts::read_line(line);
}

std::expected<std::size_t, std::error_code> StdinAnswerInput::read_hidden_line(std::ostream& out, std::string& line) {
  return prompts::read_hidden_line(out, line);
}

}  // namespace mapping::prompts
