// The benchmark's command line.
#include "bench/bench_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fmt/format.h>
#include <system_error>

namespace bench {
namespace {

namespace fs = std::filesystem;

std::expected<uint64_t, std::string> bench_number(const std::string& what, const std::string& text, uint64_t min,
                                                  uint64_t max) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) {
    return std::unexpected(fmt::format("invalid {} \"{}\": a whole number from {} to {}", what, text, min, max));
  }
  return value;
}

// A size is decimal digits or a power of ten written "10^N" / "1eN".
std::expected<uint64_t, std::string> bench_size(const std::string& text) {
  std::string digits = text;
  for (const char* mark : {"10^", "1e"}) {
    if (text.starts_with(mark) && text.size() > std::strlen(mark)) {
      auto exponent = bench_number("size", text.substr(std::strlen(mark)), 0, 6);
      if (!exponent) break;
      digits = "1" + std::string(*exponent, '0');
    }
  }
  uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || ec != std::errc() || ptr != end || value < 1 || value > kMaxSize ||
      (value >= 100 && value % 100 != 0)) {
    return std::unexpected(fmt::format(
        "invalid size \"{}\": a number of messages from 1 to {}, a multiple of 100 from 100 on (10^5 or 1e5 "
        "for a power of ten)",
        text, kMaxSize));
  }
  return value;
}

}  // namespace

const char* const kBenchUsage =
    "usage: tarnwick-bench [--check] [--build DIR] [--work DIR] [--results DIR] [--seed N] [--batch-ops N]\n"
    "                      [--concurrency N] [SIZE...]\n"
    "  SIZE: messages in the generated store (default 10^3 10^4 10^5)\n";

std::vector<uint64_t> default_sizes() { return {1'000, 10'000, 100'000}; }

std::expected<BenchOptions, std::string> parse_bench_arguments(const std::vector<std::string>& args) {
  BenchOptions o;
  o.build_dir = "build";
  o.results_dir = "bench/results";
  bool have_work = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--check") {
      o.check_only = true;
      continue;
    }
    if (!arg.starts_with("--")) {
      auto size = bench_size(arg);
      if (!size) return std::unexpected(size.error());
      o.sizes.push_back(*size);
      continue;
    }
    if (arg != "--build" && arg != "--work" && arg != "--results" && arg != "--seed" && arg != "--batch-ops" &&
        arg != "--concurrency") {
      return std::unexpected(fmt::format("unknown option {}", arg));
    }
    if (i + 1 >= args.size()) return std::unexpected(fmt::format("{} needs a value", arg));
    const std::string& value = args[++i];
    if (arg == "--seed") {
      auto n = bench_number("seed", value, 0, UINT64_MAX);
      if (!n) return std::unexpected(n.error());
      o.seed = *n;
    } else if (arg == "--batch-ops") {
      auto n = bench_number("batch size", value, 1, 1'000'000);
      if (!n) return std::unexpected(n.error());
      o.batch_ops = *n;
    } else if (arg == "--concurrency") {
      auto n = bench_number("concurrency", value, 1, 4096);
      if (!n) return std::unexpected(n.error());
      o.concurrency = *n;
    } else if (value.empty()) {
      return std::unexpected(fmt::format("{} needs a folder", arg));
    } else if (arg == "--build") {
      o.build_dir = value;
    } else if (arg == "--work") {
      o.work_dir = value;
      have_work = true;
    } else {
      o.results_dir = value;
    }
  }
  if (o.sizes.empty()) o.sizes = default_sizes();
  if (!have_work) o.work_dir = o.build_dir / "bench-work";
  return o;
}

StoreShape shape_of(uint64_t messages) {
  if (messages < 100) return {1, static_cast<uint32_t>(messages)};
  return {static_cast<uint32_t>(messages / 100), 100};
}

std::expected<void, std::string> check_results_folder(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(fmt::format("the results folder \"{}\" cannot be made: {}", dir.string(), ec.message()));
  if (!fs::is_directory(dir, ec)) {
    return std::unexpected(fmt::format("the results folder \"{}\" is not a folder", dir.string()));
  }
  const fs::path probe = dir / fmt::format(".write-probe-{}", ::getpid());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(
        fmt::format("the results folder \"{}\" is not writable: {}", dir.string(), std::strerror(errno)));
  }
  ::close(fd);
  fs::remove(probe, ec);
  return {};
}

}  // namespace bench
