#include "migrate/cli/logging_setup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>

#include <fmt/format.h>

#include "platform/log/file_sink.h"
#include "platform/log/logger.h"
#include "platform/log/stream_sink.h"

namespace migrate::cli {
namespace {

bool has_log_file(const CliCommand& command) {
  return !std::holds_alternative<StatusArgs>(command) && !std::holds_alternative<ReportArgs>(command);
}

std::int64_t unix_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return secs < 0 ? 0 : secs;
}

std::expected<std::shared_ptr<platform::log::FileSink>, std::string> open_log_file(const CliCommand& command) {
  const std::filesystem::path dir = state_dir_of(command) / "logs";
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    auto created = create_private_dirs(dir);
    if (!created) return std::unexpected(created.error());
  }
  const auto file = dir / fmt::format("{}-{}-{}.log", command_name(command), unix_seconds(), ::getpid());
  return platform::log::FileSink::open(file.string(), 0600);
}

}  // namespace

std::expected<void, std::string> create_private_dirs(const std::filesystem::path& dir) {
  std::filesystem::path prefix;
  for (const auto& part : dir) {
    prefix /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      return std::unexpected(fmt::format("{}: {}", prefix.string(), std::strerror(errno)));
    }
  }
  return {};
}

std::optional<std::filesystem::path> first_missing_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
  if (ec) return std::nullopt;
  std::filesystem::path prefix;
  for (const auto& part : absolute) {
    prefix /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    struct stat st {};
    if (::lstat(prefix.c_str(), &st) == 0) continue;
    if (errno == ENOENT) return prefix;
    return std::nullopt;
  }
  return std::nullopt;
}

std::expected<void, std::string> init_logging(LogFormat format, LogLevel level, const CliCommand& command) {
  static bool installed = false;
  if (installed) return std::unexpected(std::string("a logger is already installed"));

  const bool console_is_stderr = !has_log_file(command);
  const bool tty = ::isatty(console_is_stderr ? STDERR_FILENO : STDOUT_FILENO) == 1;
  const bool text = format == LogFormat::Text || (format == LogFormat::Auto && tty);

  std::shared_ptr<platform::log::FileSink> file;
  if (has_log_file(command)) {
    auto opened = open_log_file(command);
    if (!opened) return std::unexpected(opened.error());
    file = std::move(*opened);
  }

  auto& logger = platform::log::global_logger();
  logger.set_max_level(static_cast<platform::log::Level>(level));
  logger.add_sink(std::make_shared<platform::log::StreamSink>(
      console_is_stderr ? std::cerr : std::cout,
      text ? platform::log::Format::Text : platform::log::Format::Json, tty));
  if (file) logger.add_sink(std::move(file));
  installed = true;
  return {};
}

}  // namespace migrate::cli
