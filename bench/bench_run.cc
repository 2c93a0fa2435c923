// The benchmark run.
#include "bench/bench_run.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fmt/format.h>
#include <fstream>
#include <iostream>
#include <sstream>

#include "bench/child_run.h"
#include "bench/raw_copy.h"
#include "platform/json/json.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using platform::json::Json;

// The data categories `run` leaves out until their copies exist.
constexpr const char* kBenchLeftOut = "queue,tasks,telemetry,spam_model";

// What prepare would ask: every category, the recommended handling of
// changed defaults.
constexpr const char* kBenchAnswers = R"(version = 1

[global.categories]
include = ["settings", "principals", "mail", "calendars", "contacts", "files", "sieve", "identities",
           "push_subscriptions", "spam_samples", "reports", "archive", "spam_model", "queue", "tasks", "telemetry"]

[global.changed_defaults]
policy = "recommended"
overrides = {}
)";

// Bytes a generated store takes per message (the sample's messages with
// their attachments, about 290 KB on average, plus the other records).
constexpr uint64_t kStoreBytesPerMessage = 300'000;

struct BenchPaths {
  fs::path migrate;
  fs::path generator;
};

double bench_cpu_seconds() {
  struct rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

Json load_now() {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) != 3) return Json();
  return Json::array({load[0], load[1], load[2]});
}

std::string text_of_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The statistics of the "run N: STATUS (STATS)" line of a run's output.
Json run_summary_in(const std::string& out) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("run ")) continue;
    const auto colon = line.find(": ");
    const auto open = line.find(" (", colon);
    if (colon == std::string::npos || open == std::string::npos || !line.ends_with(")")) continue;
    auto stats = platform::json::parse(std::string_view(line).substr(open + 2, line.size() - open - 3));
    Json out_json{{"status", line.substr(colon + 2, open - colon - 2)}};
    if (stats) out_json["stats"] = std::move(*stats);
    return out_json;
  }
  return Json();
}

Json measure_json(const ChildMeasure& m, const Json& summary) {
  Json j{{"wall_seconds", m.wall_seconds},
         {"cpu_seconds", m.user_seconds + m.system_seconds},
         {"user_seconds", m.user_seconds},
         {"system_seconds", m.system_seconds},
         {"peak_rss_bytes", m.peak_rss_bytes}};
  if (!summary.is_null()) j["summary"] = summary;
  return j;
}

// Runs a child; a non-zero exit fails naming the log.
std::expected<ChildMeasure, std::string> bench_child(const fs::path& program, const std::vector<std::string>& args,
                                                     const fs::path& log, std::string_view what) {
  auto m = run_measured(program, args, log);
  if (!m) return std::unexpected(m.error());
  if (m->exit_status != 0) {
    return std::unexpected(fmt::format("{} failed with status {}; see {}", what, m->exit_status, log.string()));
  }
  return m;
}

fs::path store_folder_of(const BenchOptions& o, uint64_t size) {
  return o.work_dir / "stores" / fmt::format("{}-seed{}", size, o.seed);
}

uint64_t file_bytes(const fs::path& p) {
  std::error_code ec;
  const auto n = fs::file_size(p, ec);
  return ec ? 0 : static_cast<uint64_t>(n);
}

// The generated store of a size, made unless a complete one is there.
std::expected<Json, std::string> ensure_store(const BenchOptions& o, const BenchPaths& paths, uint64_t size) {
  const fs::path folder = store_folder_of(o, size);
  const fs::path marker = folder / "complete";
  if (fs::exists(marker)) return Json{{"generated", false}};
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(fmt::format("cannot make {}: {}", folder.string(), ec.message()));
  const StoreShape shape = shape_of(size);
  std::cout << fmt::format("  generating {} messages ({} accounts of {})\n", size, shape.accounts,
                           shape.messages_per_account)
            << std::flush;
  auto m = bench_child(paths.generator,
                       {"--out", (folder / "sample").string(), "--seed", std::to_string(o.seed), "--accounts",
                        std::to_string(shape.accounts), "--messages", std::to_string(shape.messages_per_account)},
                       folder / "generate.log", "the sample store generator");
  if (!m) return std::unexpected(m.error());
  std::ofstream(marker) << "complete\n";
  return Json{{"generated", true}, {"wall_seconds", m->wall_seconds}};
}

// Reads a file once, so the raw copy and the runs all find it in the page
// cache as far as memory allows.
void read_through(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<char> buffer(1 << 20);
  while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
  }
}

void remove_sqlite_files(const fs::path& p) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(p.string() + suffix, ec);
}

std::string json_path_text(const fs::path& p) { return Json(p.string()).dump(); }

std::expected<Json, std::string> bench_size_run(const BenchOptions& o, const BenchPaths& paths, uint64_t size) {
  const StoreShape shape = shape_of(size);
  Json result{{"messages", size},
              {"accounts", shape.accounts},
              {"messages_per_account", shape.messages_per_account},
              {"load_before", load_now()}};
  auto store = ensure_store(o, paths, size);
  if (!store) return std::unexpected(store.error());
  result["store"] = *store;
  const fs::path sample = store_folder_of(o, size) / "sample";
  const fs::path source_db = sample / "v016.sqlite";
  result["store"]["bytes"] = file_bytes(source_db);
  read_through(source_db);

  const fs::path run_dir = o.work_dir / "runs" / fmt::format("{}-seed{}", size, o.seed);
  std::error_code ec;
  fs::remove_all(run_dir, ec);
  fs::create_directories(run_dir / "v1", ec);
  if (ec) return std::unexpected(fmt::format("cannot make {}: {}", run_dir.string(), ec.message()));

  // 1. The floor: the raw copy.
  std::cout << "  raw copy\n" << std::flush;
  const fs::path raw_db = run_dir / "raw.sqlite";
  const double cpu0 = bench_cpu_seconds();
  const auto t0 = std::chrono::steady_clock::now();
  auto copied = raw_copy(source_db, raw_db, o.batch_ops);
  const auto t1 = std::chrono::steady_clock::now();
  const double cpu1 = bench_cpu_seconds();
  if (!copied) return std::unexpected(copied.error());
  const double raw_wall = std::chrono::duration<double>(t1 - t0).count();
  result["raw_copy"] = Json{{"wall_seconds", raw_wall},   {"cpu_seconds", cpu1 - cpu0},
                            {"tables", copied->tables},   {"rows", copied->rows},
                            {"bytes", copied->bytes},     {"transactions", copied->transactions}};
  remove_sqlite_files(raw_db);

  // 2. The migration: prepare (not timed against anything), the full run,
  // the unchanged second run.
  const fs::path config = run_dir / "config.json";
  const fs::path state = run_dir / "state";
  std::ofstream(config) << fmt::format("{{\"@type\": \"Sqlite\", \"path\": {}}}\n",
                                       json_path_text(run_dir / "v1" / "v1.sqlite"));
  fs::create_directories(state, ec);
  fs::permissions(state, fs::perms::owner_all, fs::perm_options::replace, ec);
  std::ofstream(state / "answers.toml") << kBenchAnswers;
  fs::permissions(state / "answers.toml", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                  ec);
  const std::string source_json = (sample / "source.json").string();
  std::cout << "  prepare\n" << std::flush;
  auto prepared = bench_child(paths.migrate, {"prepare", "--non-interactive", "--source", source_json, "--state",
                                              state.string()},
                              run_dir / "prepare.log", "prepare");
  if (!prepared) return std::unexpected(prepared.error());
  result["prepare"] = measure_json(*prepared, Json());

  std::vector<std::string> run_args = {"run",     "--source",  source_json,     "--target",
                                       config.string(), "--state", state.string(), "--exclude",
                                       kBenchLeftOut,   "--batch-ops", std::to_string(o.batch_ops)};
  if (o.concurrency) {
    run_args.push_back("--concurrency");
    run_args.push_back(std::to_string(*o.concurrency));
  }
  std::cout << "  full run\n" << std::flush;
  auto full = bench_child(paths.migrate, run_args, run_dir / "full-run.log", "the full run");
  if (!full) return std::unexpected(full.error());
  result["full_run"] = measure_json(*full, run_summary_in(text_of_file(run_dir / "full-run.log")));
  result["target_bytes"] = file_bytes(run_dir / "v1" / "v1.sqlite");

  std::cout << "  unchanged run\n" << std::flush;
  auto again = bench_child(paths.migrate, run_args, run_dir / "unchanged-run.log", "the unchanged run");
  if (!again) return std::unexpected(again.error());
  result["incremental_run"] = measure_json(*again, run_summary_in(text_of_file(run_dir / "unchanged-run.log")));
  result["load_after"] = load_now();

  result["ratios"] = Json{
      {"full_over_raw_wall", full->wall_seconds / raw_wall},
      {"full_over_raw_cpu", (full->user_seconds + full->system_seconds) / std::max(cpu1 - cpu0, 1e-9)},
      {"incremental_over_full_wall", again->wall_seconds / full->wall_seconds},
  };
  // The target store is the largest file a run leaves; the state folder and
  // the logs stay for reading.
  remove_sqlite_files(run_dir / "v1" / "v1.sqlite");
  return result;
}

std::string table_header() {
  return fmt::format("{:>9} {:>10} {:>10} {:>8} {:>10} {:>9} {:>11} {:>8} {:>11} {:>6}\n", "messages", "raw s",
                     "full s", "full/raw", "unch. s", "unch/full", "RSS full MB", "RSS/min", "RSS unch MB", "load");
}

std::string table_row(const Json& r) {
  const auto mb = [](const Json& v) { return v.get<double>() / (1024.0 * 1024.0); };
  return fmt::format("{:>9} {:>10.2f} {:>10.2f} {:>8.2f} {:>10.3f} {:>8.2f}% {:>11.1f} {:>8.2f} {:>11.1f} {:>6.2f}\n",
                     r["messages"].get<uint64_t>(), r["raw_copy"]["wall_seconds"].get<double>(),
                     r["full_run"]["wall_seconds"].get<double>(), r["ratios"]["full_over_raw_wall"].get<double>(),
                     r["incremental_run"]["wall_seconds"].get<double>(),
                     100.0 * r["ratios"]["incremental_over_full_wall"].get<double>(),
                     mb(r["full_run"]["peak_rss_bytes"]), r["ratios"]["peak_rss_over_smallest"].get<double>(),
                     mb(r["incremental_run"]["peak_rss_bytes"]),
                     r["load_before"].is_array() ? r["load_before"][0].get<double>() : 0.0);
}

std::string today_utc(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char text[64];
  std::strftime(text, sizeof text, format, &tm);
  return text;
}

std::string host_name() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') return "unknown-host";
  return host;
}

// Free bytes on the file system of `dir` (or of its nearest existing parent).
uint64_t free_bytes_at(fs::path dir) {
  while (!dir.empty() && !fs::exists(dir)) dir = dir.parent_path();
  if (dir.empty()) dir = ".";
  struct statvfs s {};
  if (::statvfs(dir.c_str(), &s) != 0) return UINT64_MAX;
  return static_cast<uint64_t>(s.f_bavail) * s.f_frsize;
}

}  // namespace

Json machine_facts() {
  Json m{{"host", host_name()},
         {"cpus", ::sysconf(_SC_NPROCESSORS_ONLN)},
         {"memory_bytes", static_cast<uint64_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE))},
         {"load_average", load_now()}};
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.starts_with("model name")) {
      const auto colon = line.find(": ");
      if (colon != std::string::npos) m["cpu_model"] = line.substr(colon + 2);
      break;
    }
  }
  struct utsname u {};
  if (::uname(&u) == 0) m["kernel"] = std::string(u.sysname) + " " + u.release;
  return m;
}

fs::path results_file_in(const fs::path& dir, const std::string& date, const std::string& host) {
  fs::path p = dir / fmt::format("{}-{}.json", date, host);
  for (int n = 2; fs::exists(p); ++n) p = dir / fmt::format("{}-{}-{}.json", date, host, n);
  return p;
}

std::expected<void, std::string> run_bench(const BenchOptions& o) {
  const BenchPaths paths{o.build_dir / "src/migrate/tarnwick-migrate",
                         o.build_dir / "src/sample_store/tarnwick-sample-store"};
  for (const auto& exe : {paths.migrate, paths.generator}) {
    if (::access(exe.c_str(), X_OK) != 0) {
      return std::unexpected(fmt::format("{} is missing; build it first (tools/bench.sh does)", exe.string()));
    }
  }
  // Disk: every store not generated yet, plus the largest raw copy or target
  // (each is removed once measured).
  uint64_t needed = 0;
  uint64_t largest = 0;
  for (uint64_t size : o.sizes) {
    const uint64_t estimate = size * kStoreBytesPerMessage;
    if (!fs::exists(store_folder_of(o, size) / "complete")) needed += estimate;
    largest = std::max(largest, estimate);
  }
  needed += largest + largest / 10;
  const uint64_t free_now = free_bytes_at(o.work_dir);
  if (free_now < needed) {
    return std::unexpected(fmt::format(
        "not enough free space for the work folder \"{}\": the sizes need about {:.1f} GB, {:.1f} GB are free",
        o.work_dir.string(), needed / 1e9, free_now / 1e9));
  }
  std::error_code ec;
  fs::create_directories(o.work_dir, ec);
  if (ec) return std::unexpected(fmt::format("cannot make the work folder \"{}\": {}", o.work_dir.string(), ec.message()));

  const fs::path out = results_file_in(o.results_dir, today_utc("%Y-%m-%d"), host_name());
  Json results{{"date", today_utc("%Y-%m-%dT%H:%M:%SZ")},
               {"machine", machine_facts()},
               {"seed", o.seed},
               {"batch_ops", o.batch_ops},
               {"concurrency", o.concurrency ? Json(*o.concurrency) : Json("default")},
               {"sizes", Json::array()}};
  const auto write_results = [&]() -> std::expected<void, std::string> {
    std::ofstream f(out, std::ios::binary | std::ios::trunc);
    f << results.dump(2) << "\n";
    f.close();
    if (!f) return std::unexpected(fmt::format("cannot write the results file {}", out.string()));
    return {};
  };
  if (auto w = write_results(); !w) return w;
  std::cout << fmt::format("results: {}\n", out.string());

  for (uint64_t size : o.sizes) {
    std::cout << fmt::format("{} messages\n", size) << std::flush;
    auto r = bench_size_run(o, paths, size);
    if (!r) return std::unexpected(fmt::format("{} messages: {}", size, r.error()));
    results["sizes"].push_back(std::move(*r));
    // Peak memory of each full run against the full run of the fewest
    // messages: flat in store size means these stay near 1.
    auto& sizes = results["sizes"];
    const Json* smallest = &sizes.front();
    for (const auto& s : sizes) {
      if (s["messages"].get<uint64_t>() < (*smallest)["messages"].get<uint64_t>()) smallest = &s;
    }
    const double base = (*smallest)["full_run"]["peak_rss_bytes"].get<double>();
    for (auto& s : sizes) {
      s["ratios"]["peak_rss_over_smallest"] = s["full_run"]["peak_rss_bytes"].get<double>() / base;
    }
    if (auto w = write_results(); !w) return w;
    std::string table = table_header();
    for (const auto& s : sizes) table += table_row(s);
    std::cout << table << std::flush;
  }
  std::cout << fmt::format("\nresults written to {}\n", out.string());
  return {};
}

}  // namespace bench
