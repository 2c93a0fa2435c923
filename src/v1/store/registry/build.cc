#include "v1/store/registry/build.h"

#include <arpa/inet.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/text/ascii.h"
#include "platform/text/decimal.h"
#include "platform/text/utf8.h"
#include "platform/text/white_space.h"
#include "v1/store/ephemeral_store.h"
#include "v1/store/open/open_data_store.h"
#include "v1/store/postgres/postgres_store.h"
#include "v1/store/read_replica_store.h"
#include "v1/store/registry/map_paths.h"
#include "v1/store/sqlite/sqlite_store.h"

namespace v1::store::registry {

namespace {

uint32_t secure_u32() {
  uint8_t b[4];
  if (RAND_bytes(b, sizeof b) != 1) std::abort();  // no secure randomness: nothing safe to do
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

bool is_ip_address(const std::string& text) {
  unsigned char buf[16];
  return ::inet_pton(AF_INET, text.c_str(), buf) == 1 || ::inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

std::string system_hostname() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  std::string name = platform::text::lossy_utf8(buf);
  return is_ip_address(name) ? "localhost" : name;
}

void print_banner(const std::string& password) {
  std::string line;
  for (int i = 0; i < 60; ++i) line += "\u2550";
  const std::string lines[] = {
      "",
      line,
      "\U0001F511 Tarnwick bootstrap mode - temporary administrator account",
      "",
      "   username: admin",
      "   password: " + password,
      "",
      "Use these credentials to complete the initial setup at the",
      "/admin web UI. Once setup is done, Tarnwick will provision a",
      "permanent administrator and this temporary account will no",
      "longer apply.",
      "",
      "This password is shown only once. To pin a credential",
      "instead, set TARNWICK_RECOVERY_ADMIN=admin:<password> in the",
      "env file.",
      line,
      "",
  };
  for (const std::string& l : lines) std::cerr << l << '\n' << std::flush;
}

}  // namespace

std::optional<std::string> process_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || !platform::text::is_valid_utf8(std::string_view(value))) return std::nullopt;
  return std::string(value);
}

bool env_flag(std::optional<std::string_view> value) {
  return value && (*value == "1" || platform::text::equal_ignoring_ascii_case(*value, "true"));
}

std::optional<uint64_t> parse_unsigned(std::string_view text, uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto n = platform::text::parse_decimal_digits(text, max);
  return n ? std::optional<uint64_t>(*n) : std::nullopt;
}

Registry::Settings settings_from_env(const EnvReader& env, std::string_view system_host) {
  Registry::Settings s;
  auto host = env("TARNWICK_HOSTNAME");
  s.hostname = host && !host->empty() ? *host : std::string(system_host);
  for (auto& b : s.instance_nonce) b = static_cast<uint8_t>(secure_u32());
  s.recovery_mode = env_flag(env("TARNWICK_RECOVERY_MODE"));
  s.update_role_permissions = env_flag(env("TARNWICK_UPDATE_ROLE_PERMISSIONS"));
  if (auto admin = env("TARNWICK_RECOVERY_ADMIN")) {
    const auto colon = admin->find(':');
    if (colon != std::string::npos) {
      const auto user = platform::text::trim_white_space(std::string_view(*admin).substr(0, colon));
      const auto pass = platform::text::trim_white_space(std::string_view(*admin).substr(colon + 1));
      if (!user.empty() && !pass.empty()) s.recovery_admin = {std::string(user), std::string(pass)};
    }
  }
  if (auto role = env("TARNWICK_ROLE"); role && !role->empty()) s.role = *role;
  if (auto shard = env("TARNWICK_PUSH_SHARD")) {
    const auto n = parse_unsigned(*shard, UINT32_MAX);
    s.push_shard = n && *n > 0 ? static_cast<uint32_t>(*n - 1) : 0;
  }
  std::string url;
  if (auto given = env("TARNWICK_PUBLIC_URL")) {
    url = std::string(platform::text::trim_white_space(*given));
    while (!url.empty() && url.back() == '/') url.pop_back();
  }
  if (!url.empty()) {
    s.public_url = url;
  } else if (auto port = env("TARNWICK_HTTPS_PORT")) {
    if (auto n = parse_unsigned(*port, 65535)) s.public_url = "https://" + s.hostname + ":" + std::to_string(*n);
  }
  s.node_id = 0;
  return s;
}

std::string temporary_password() {
  static constexpr std::string_view kSymbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  while (out.size() < 16) {
    const uint32_t r = secure_u32();
    if (r >= 4160749568u) continue;
    out += kSymbols[r >> 26];
  }
  return out;
}

Result<void> create_tables(const Store& store) {
  if (auto sqlite = std::dynamic_pointer_cast<sqlite::SqliteStore>(store.backend())) return sqlite->create_tables();
  std::shared_ptr<Backend> primary = store.backend();
  if (auto replicated = std::dynamic_pointer_cast<SqlReadReplicaStore>(primary)) primary = replicated->primary();
  if (auto postgres = std::dynamic_pointer_cast<postgres::PostgresStore>(primary)) return postgres->create_tables();
  // The in-memory store keeps its subspaces in maps: nothing to create.
  return {};
}

std::expected<Store, std::string> open_local_data_store(const v1::registry::Object& settings) {
  const auto* data_store = settings.get<v1::registry::schema::DataStore>();
  if (!data_store) return std::unexpected(std::string("the local registry file holds no data store settings"));
  return open_data_store(*data_store);
}

std::expected<Registry, std::string> build_registry(const std::string& local_path,
                                                    const std::optional<PathMap>& path_map, const EnvReader& env) {
  Registry::Settings settings = settings_from_env(env, system_hostname());
  settings.local_path = local_path;
  auto local = read_local_data_store(local_path);
  if (!local) return std::unexpected(std::move(local.error()));
  if (!*local) {
    settings.recovery_mode = true;
    if (!settings.recovery_admin) {
      std::string password = temporary_password();
      print_banner(password);
      settings.recovery_admin = {"admin", std::move(password)};
    }
    // The in-memory store keeps its subspaces in maps: no tables to create.
    return Registry(Store(EphemeralStore::create()), std::move(settings));
  }
  v1::registry::Object definition = std::move(**local);
  if (path_map) {
    if (auto* data_store = definition.get<v1::registry::schema::DataStore>()) {
      *data_store = registry::map_data_store_paths(std::move(*data_store), *path_map);
    }
  }
  auto store = open_local_data_store(definition);
  if (!store) return std::unexpected(std::move(store.error()));
  if (auto tables = create_tables(*store); !tables) {
    return std::unexpected("Failed to create tables: " + tables.error().to_string());
  }
  return Registry(std::move(*store), std::move(settings));
}

std::expected<Registry, std::string> Registry::build(const std::string& local_path,
                                                     const std::optional<PathMap>& path_map) {
  return build_registry(local_path, path_map, process_env);
}

}  // namespace v1::store::registry
