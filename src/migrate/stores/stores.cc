#include "platform/codec/hex.h"
#include "migrate/stores/stores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fmt/format.h>
#include <system_error>

#include "platform/json/json.h"
#include "state/content_hash.h"

namespace migrate::stores {
namespace fs = std::filesystem;
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string os_text(int err) { return std::error_code(err, std::system_category()).message(); }


// Components of a path with the root as "/" and empty trailing names left out.
std::vector<std::string> components(const fs::path& p) {
  std::vector<std::string> out;
  for (const auto& c : p) {
    if (c.empty()) continue;
    out.push_back(c == p.root_directory() && out.empty() ? std::string("/") : c.string());
  }
  return out;
}

std::optional<fs::path> canonical_of(const fs::path& p) {
  char buf[PATH_MAX];
  if (::realpath(p.c_str(), buf) == nullptr) return std::nullopt;
  return fs::path(buf);
}

std::optional<fs::path> read_link(const fs::path& p) {
  std::error_code ec;
  fs::path target = fs::read_symlink(p, ec);
  if (ec) return std::nullopt;
  return target;
}

const std::string* string_member(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  if (it == value.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

std::string type_of(const nlohmann::json& value) {
  const std::string* type = string_member(value, "@type");
  return type ? *type : std::string();
}

fs::path current_dir() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path() : cwd;
}

}  // namespace

std::expected<std::string, int> read_whole_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  std::string text;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return std::unexpected(err);
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

std::vector<fs::path> StoreLocation::covered_paths() const {
  std::vector<fs::path> out{path};
  if (sqlite) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) out.emplace_back(path.string() + suffix);
  }
  return out;
}

std::expected<PathMapEntry, std::string> parse_path_map_entry(std::string_view text) {
  return cli::parse_path_map(text);
}

PathMap order_path_map(PathMap entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const PathMapEntry& a, const PathMapEntry& b) { return a.from.size() > b.from.size(); });
  return entries;
}

std::string map_path(const PathMap& ordered, std::string_view path) {
  for (const PathMapEntry& entry : ordered) {
    std::string_view rest;
    if (entry.from == "/") {
      if (!path.starts_with('/')) continue;
      rest = path.substr(1);
    } else {
      if (!path.starts_with(entry.from)) continue;
      std::string_view after = path.substr(entry.from.size());
      if (!after.empty() && after.front() != '/') continue;
      rest = after.empty() ? after : after.substr(1);
    }
    std::string out = entry.to;
    if (!rest.empty()) {
      if (!out.ends_with('/')) out += '/';
      out += rest;
    }
    return out;
  }
  return std::string(path);
}

fs::path resolve_path(const fs::path& path, int depth) {
  // Lexically absolute: joined to the working directory, "." dropped, ".." kept.
  fs::path absolute = path;
  if (!path.empty() && path.is_relative()) {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (!ec) absolute = cwd / path;
  }
  if (!path.empty() && absolute.is_absolute()) {
    fs::path cleaned;
    for (const auto& c : absolute) {
      if (c == ".") continue;
      cleaned /= c;
    }
    absolute = cleaned;
  }
  fs::path result;
  for (const auto& c : absolute) {
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      result = result.has_relative_path() ? result.parent_path() : result;
      continue;
    }
    result /= c;
    if (auto canonical = canonical_of(result)) {
      result = *canonical;
    } else if (depth > 0) {
      if (auto target = read_link(result)) {
        fs::path joined = target->is_absolute() ? *target : result.parent_path() / *target;
        result = resolve_path(joined, depth - 1);
      }
    }
  }
  return result;
}

std::expected<nlohmann::json, CommandError> load_definition(const fs::path& file) {
  auto text = read_whole_file(file);
  if (!text) return std::unexpected(CommandError::failed(fmt::format("cannot read {}: {}", file.string(), os_text(text.error()))));
  auto value = platform::json::parse(*text);
  if (!value) {
    return std::unexpected(CommandError::failed(fmt::format("cannot parse {}: {}", file.string(), value.error().text())));
  }
  return std::move(*value);
}

std::expected<std::optional<StoreLocation>, CommandError> store_location(const fs::path& file, const PathMap& ordered,
                                                                         Side side) {
  auto definition = load_definition(file);
  if (!definition) return std::unexpected(std::move(definition.error()));
  const std::string type = type_of(*definition);
  if (type != "Sqlite" && type != "RocksDb") return std::nullopt;
  // Both store versions require the path of a file store: without one the
  // back end would open something the operator did not name (an unnamed
  // SQLite database per connection), and an empty one is the working folder.
  if (!definition->contains("path") || (*definition)["path"] == "") {
    return std::unexpected(CommandError::failed(
        fmt::format("invalid store definition {}: Property 'path' is required", file.string())));
  }
  const std::string* path = string_member(*definition, "path");
  if (path == nullptr) return std::nullopt;
  std::string mapped = map_path(ordered, *path);
  const bool sqlite = type == "Sqlite";
  if (sqlite && mapped.size() >= 5 && ascii_iequal(std::string_view(mapped).substr(0, 5), "file:")) {
    return std::unexpected(CommandError::usage(
        fmt::format("the {} store path {} is a SQLite URI; use a plain file system path",
                    side == Side::Source ? "source" : "target", mapped)));
  }
  return StoreLocation{sqlite, resolve_path(mapped, 40)};
}

bool path_within(const fs::path& inner, const fs::path& outer) {
  const auto in = components(inner);
  const auto out = components(outer);
  if (in.size() < out.size()) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!ascii_iequal(in[i], out[i])) return false;
  }
  return true;
}

bool physically_within(const fs::path& inner, const fs::path& outer) {
  struct stat target {};
  if (::stat(outer.c_str(), &target) != 0) return false;
  fs::path candidate = inner;
  for (;;) {
    struct stat st {};
    if (!candidate.empty() && ::stat(candidate.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino) {
      return true;
    }
    fs::path parent = candidate.parent_path();
    if (parent == candidate || parent.empty()) return false;
    candidate = parent;
  }
}

bool paths_overlap(const fs::path& a, const fs::path& b) {
  return path_within(a, b) || path_within(b, a) || physically_within(a, b) || physically_within(b, a);
}

bool location_overlaps(const StoreLocation& location, const fs::path& path) {
  for (const fs::path& covered : location.covered_paths()) {
    if (paths_overlap(covered, path)) return true;
  }
  return false;
}

bool locations_overlap(const StoreLocation& a, const StoreLocation& b) {
  for (const fs::path& covered : a.covered_paths()) {
    if (location_overlaps(b, covered)) return true;
  }
  return false;
}

std::expected<void, CommandError> check_state_outside_store(const fs::path& state, const StoreLocation& location,
                                                            std::string_view label) {
  if (location_overlaps(location, state)) {
    return std::unexpected(CommandError::usage(
        fmt::format("the --state directory {} overlaps the {} {}; keep the state outside every store", state.string(),
                    label, location.path.string())));
  }
  return {};
}

std::expected<void, CommandError> check_state_outside_stores(const fs::path& state, const DefinitionWithMap& source,
                                                             const std::optional<DefinitionWithMap>& target) {
  const fs::path resolved = resolve_path(state, 40);
  auto check = [&](const DefinitionWithMap& side, Side which) -> std::expected<void, CommandError> {
    auto location = store_location(side.file, side.ordered_map, which);
    if (!location) return std::unexpected(std::move(location.error()));
    if (!*location) return {};
    return check_state_outside_store(resolved, **location,
                                     which == Side::Source ? "source store" : "target store");
  };
  if (auto r = check(source, Side::Source); !r) return r;
  if (target) return check(*target, Side::Target);
  return {};
}

std::expected<void, CommandError> check_target_apart(const StoreLocation& source, const StoreLocation& target,
                                                     std::string_view label) {
  for (const fs::path& covered : source.covered_paths()) {
    if (location_overlaps(target, covered)) {
      return std::unexpected(CommandError::usage(
          fmt::format("the target store {} overlaps the source {} {}; the target must be a separate, new location",
                      target.path.string(), label, source.path.string())));
    }
  }
  return {};
}

std::expected<void, CommandError> check_rollback_state_apart(const fs::path& rollback_state,
                                                             const fs::path& forward_state) {
  if (paths_overlap(resolve_path(rollback_state, 40), resolve_path(forward_state, 40))) {
    return std::unexpected(CommandError::usage(
        fmt::format("the rollback --state {} overlaps the --forward-state {} of the migration; use a new directory",
                    rollback_state.string(), forward_state.string())));
  }
  return {};
}

std::expected<void, CommandError> check_rollback_target_new(const fs::path& file) {
  auto location = store_location(file, {}, Side::Target);
  if (!location) return std::unexpected(std::move(location.error()));
  if (!*location) return {};
  const fs::path& path = (*location)->path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) != 0) return {};
  } else if (S_ISDIR(st.st_mode)) {
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return std::unexpected(CommandError::failed(fmt::format("cannot read {}: {}", path.string(), ec.message())));
    if (it == fs::directory_iterator()) return {};
  }
  return std::unexpected(CommandError::usage(fmt::format(
      "the v0.16 rollback target {} already exists; rollback writes into a new, empty location only", path.string())));
}

SqlEndpoint sql_endpoint(const nlohmann::json& definition, std::uint64_t default_port) {
  SqlEndpoint endpoint;
  const std::string* host = string_member(definition, "host");
  static constexpr std::string_view kLocal[] = {"localhost", "127.0.0.1", "::1", "[::1]", "0:0:0:0:0:0:0:1"};
  bool local = host == nullptr || host->empty();
  for (std::string_view alias : kLocal) local = local || ascii_iequal(*host, alias);
  endpoint.host = local ? "localhost" : ascii_lower(*host);
  endpoint.port = default_port;
  if (definition.is_object()) {
    auto port = definition.find("port");
    if (port != definition.end()) {
      if (port->is_number_unsigned()) {
        endpoint.port = port->get<std::uint64_t>();
      } else if (port->is_number_integer() && port->get<std::int64_t>() >= 0) {
        endpoint.port = static_cast<std::uint64_t>(port->get<std::int64_t>());
      }
    }
  }
  const std::string* database = string_member(definition, "database");
  endpoint.database = database ? ascii_lower(*database) : "tarnwick";
  return endpoint;
}

fs::path fdb_cluster_file(const fs::path& cwd, const std::optional<std::string>& env_cluster_file,
                          const nlohmann::json& definition) {
  if (const std::string* file = string_member(definition, "clusterFile"); file && !file->empty()) return cwd / *file;
  if (env_cluster_file) return cwd / *env_cluster_file;
  std::error_code ec;
  if (fs::is_regular_file(cwd / "fdb.cluster", ec)) return cwd / "fdb.cluster";
  return "/etc/foundationdb/fdb.cluster";
}

bool same_network_store(const nlohmann::json& a, const nlohmann::json& b) {
  std::optional<std::string> env;
  if (const char* value = std::getenv("FDB_CLUSTER_FILE")) env = value;
  const fs::path cwd = current_dir();
  const std::string type = type_of(a);
  if (type != "PostgreSql" && type != "MySql" && type != "FoundationDb") return false;
  if (type_of(b) != type) return false;
  if (type != "FoundationDb") {
    const std::uint64_t port = type == "PostgreSql" ? 5432 : 3306;
    return sql_endpoint(a, port) == sql_endpoint(b, port);
  }
  const fs::path file_a = fdb_cluster_file(cwd, env, a);
  const fs::path file_b = fdb_cluster_file(cwd, env, b);
  const fs::path resolved_a = resolve_path(file_a, 40);
  const fs::path resolved_b = resolve_path(file_b, 40);
  if (resolved_a == resolved_b || components(resolved_a) == components(resolved_b)) return true;
  auto text_a = read_whole_file(file_a);
  auto text_b = read_whole_file(file_b);
  if (!text_a || !text_b) return false;
  auto trim = [](std::string_view s) {
    constexpr std::string_view ws = " \t\n\f\r";
    const auto first = s.find_first_not_of(ws);
    if (first == std::string_view::npos) return std::string_view();
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
  };
  return trim(*text_a) == trim(*text_b);
}

std::expected<std::string, CommandError> definition_fingerprint(const fs::path& file) {
  auto value = load_definition(file);
  if (!value) return std::unexpected(std::move(value.error()));
  // nlohmann keeps object members in a std::map, so the compact form lists
  // them in ascending byte order at every level.
  auto canonical = platform::json::serialize(*value);
  if (!canonical) {
    return std::unexpected(CommandError::failed(fmt::format("cannot serialize {}: {}", file.string(), canonical.error())));
  }
  const state::ContentHash hash = state::content_hash(std::string_view(*canonical));
  return platform::codec::hex_lower(hash);
}

std::expected<StoreIdentity, CommandError> store_identity(const StoreIdentityInput& input) {
  StoreIdentity identity;
  auto source_hash = definition_fingerprint(input.source);
  if (!source_hash) return std::unexpected(std::move(source_hash.error()));
  identity.source_def_hash = std::move(*source_hash);
  auto target_hash = definition_fingerprint(input.target);
  if (!target_hash) return std::unexpected(std::move(target_hash.error()));
  identity.target_def_hash = std::move(*target_hash);
  auto location = store_location(input.source, input.source_path_map, Side::Source);
  if (!location) return std::unexpected(std::move(location.error()));
  if (*location) {
    identity.source_location = fmt::format("{} {}", (*location)->sqlite ? "sqlite" : "directory", (*location)->path.string());
  }
  return identity;
}

}  // namespace migrate::stores
