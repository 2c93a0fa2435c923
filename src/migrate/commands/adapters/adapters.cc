#include "platform/codec/hex.h"
#include "migrate/commands/adapters/adapters.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

#include "migrate/commands/store_definition.h"
#include "source_v016/sqlite_fingerprint.h"
#include "source_v016/store_access.h"
#include "source_v1/store_paths.h"
#include "target_v1/precheck/precheck.h"
#include "target_v1/target_v1.h"
#include "v1/store/open/open_data_store.h"
#include "v1/store/registry/registry.h"

namespace migrate::commands::adapters {
namespace fs = std::filesystem;
namespace schema = v016::registry::schema;
namespace {

constexpr int kSqliteOpenAttempts = 3;

bool exists_at(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

bool regular_file_at(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What stands at a file store's target location when it cannot hold a v1
// data store of that back end: a folder where a SQLite file belongs, a file
// where a RocksDB folder belongs, or a non-empty file that is no SQLite
// database. None when the location is free or may hold one.
std::optional<std::string> unfit_target(const stores::StoreLocation& target) {
  struct stat st {};
  if (::stat(target.path.c_str(), &st) != 0) return std::nullopt;
  const std::string path = target.path.string();
  if (!target.sqlite) {
    if (S_ISDIR(st.st_mode)) return std::nullopt;
    return fmt::format("the v1 --target {} is a file, not a folder; a RocksDB store is a folder", path);
  }
  if (S_ISDIR(st.st_mode)) {
    return fmt::format("the v1 --target {} is a folder, not a file; a SQLite store is one file", path);
  }
  if (!S_ISREG(st.st_mode)) return fmt::format("the v1 --target {} is not a regular file", path);
  if (st.st_size == 0) return std::nullopt;  // SQLite makes its database in an empty file
  static constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
  std::string head(kSqliteHeader.size(), '\0');
  FILE* file = std::fopen(path.c_str(), "rb");
  const std::size_t got = file != nullptr ? std::fread(head.data(), 1, head.size(), file) : 0;
  if (file != nullptr) std::fclose(file);
  if (file != nullptr && (got != head.size() || head != kSqliteHeader)) {
    return fmt::format("the v1 --target {} is not a v1 data store: the file is not a SQLite database", path);
  }
  return std::nullopt;
}

// The directories of the file-system blob stores the settings name, in order.
std::vector<std::string> file_system_blob_dirs(const std::optional<schema::BlobStore>& settings) {
  std::vector<std::string> out;
  if (!settings) return out;
  if (settings->variant == schema::BlobStore::kFileSystem) out.push_back(settings->fileSystem.path);
  if (settings->variant == schema::BlobStore::kSharded) {
    for (const auto& member : settings->sharded.stores) {
      if (member.value.variant == schema::BlobStoreBase::kFileSystem) out.push_back(member.value.fileSystem.path);
    }
  }
  return out;
}

std::string hex_of(const TargetClaim& claim) {
  return platform::codec::hex_lower(claim);
}

std::optional<TargetClaim> claim_from_hex(std::string_view text) {
  if (text.size() != 32) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  TargetClaim claim{};
  for (std::size_t i = 0; i < 16; ++i) {
    const int hi = nibble(text[2 * i]);
    const int lo = nibble(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    claim[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return claim;
}

}  // namespace

source_v016::PathMap path_rewriter(stores::PathMap ordered) {
  return [map = std::move(ordered)](const std::string& path) { return stores::map_path(map, path); };
}

v1::registry::schema::DataStore without_read_replicas(v1::registry::schema::DataStore definition) {
  definition.postgreSql.readReplicas.clear();
  definition.mySql.readReplicas.clear();
  return definition;
}

void map_blob_store_paths(const source_v016::PathMap& rewrite, v1::registry::schema::BlobStore& settings) {
  using V1Blob = v1::registry::schema::BlobStore;
  using V1Member = v1::registry::schema::BlobStoreBase;
  auto map_member = [&](auto& store, bool file_system, bool foundation_db) {
    if (file_system) store.fileSystem.path = rewrite(store.fileSystem.path);
    if (foundation_db && store.foundationDb.clusterFile) {
      store.foundationDb.clusterFile = rewrite(*store.foundationDb.clusterFile);
    }
  };
  if (settings.variant == V1Blob::kSharded) {
    for (auto& member : settings.sharded.stores) {
      map_member(member.value, member.value.variant == V1Member::kFileSystem,
                 member.value.variant == V1Member::kFoundationDb);
    }
    return;
  }
  map_member(settings, settings.variant == V1Blob::kFileSystem, settings.variant == V1Blob::kFoundationDb);
}

std::vector<std::string> blob_store_dirs(const v1::registry::schema::BlobStore& settings) {
  using V1Blob = v1::registry::schema::BlobStore;
  std::vector<std::string> out;
  if (settings.variant == V1Blob::kFileSystem) out.push_back(settings.fileSystem.path);
  if (settings.variant == V1Blob::kSharded) {
    for (const auto& member : settings.sharded.stores) {
      if (member.value.variant == v1::registry::schema::BlobStoreBase::kFileSystem) {
        out.push_back(member.value.fileSystem.path);
      }
    }
  }
  return out;
}

std::expected<std::shared_ptr<source_v016::SourceV016>, CommandError> open_source_v016(const fs::path& definition,
                                                                                     const stores::PathMap& ordered_map) {
  auto config = source_v016::read_store_definition(definition.string());
  if (!config) return std::unexpected(CommandError::with_context("cannot read the v0.16 configuration", config.error()));
  config->path_map = path_rewriter(ordered_map);
  const schema::DataStore rewritten = source_v016::remap_store_paths(config->data_store, config->path_map);
  const bool sqlite = rewritten.variant == schema::DataStore::kSqlite;
  const std::string db_path = sqlite ? rewritten.sqlite.path : std::string();
  for (int attempt = 0; attempt < (sqlite ? kSqliteOpenAttempts : 1); ++attempt) {
    const auto before = sqlite ? source_v016::SqliteFingerprint::take(db_path) : std::nullopt;
    auto source = source_v016::SourceV016::open(*config);
    if (!source) return std::unexpected(CommandError::with_context("cannot open the v0.16 store", source.error()));
    // With a write-ahead log beside it the file is opened as an ordinary
    // read-only database, which stays consistent on its own.
    if (!sqlite || exists_at(db_path + "-wal")) return std::move(*source);
    const auto after = source_v016::SqliteFingerprint::take(db_path);
    if (before && after && *before == *after) return std::move(*source);
  }
  return std::unexpected(CommandError::with_context(
      "cannot open the v0.16 store",
      fmt::format("the SQLite source {} kept changing while it was opened; stop every v0.16 server and rerun", db_path)));
}

std::expected<source_v016::SchemaVersion, std::string> probe_v016_store(const fs::path& definition,
                                                                        const stores::PathMap& ordered_map) {
  auto failed = [](const std::string& cause) {
    return std::unexpected(fmt::format("failed to open the v0.16 store: {}", cause));
  };
  auto config = source_v016::read_store_definition(definition.string());
  if (!config) return failed(config.error());
  auto store = source_v016::open_data_store(source_v016::remap_store_paths(config->data_store, path_rewriter(ordered_map)));
  if (!store) return failed(store.error());
  auto version = source_v016::read_schema_version(*store);
  if (!version) return failed(version.error());
  return *version;
}

namespace {

// The file-system blob directories a version 0.16 store's settings name, as
// written there; none when the definition, the store or the settings cannot
// be read.
std::vector<std::string> v016_file_system_blob_dirs(const fs::path& definition, const stores::PathMap& own_map) {
  auto config = source_v016::read_store_definition(definition.string());
  if (!config) return {};
  auto store = source_v016::open_data_store(source_v016::remap_store_paths(config->data_store, path_rewriter(own_map)));
  if (!store) return {};
  auto settings = source_v016::read_blob_settings(*store);
  if (!settings) return {};
  return file_system_blob_dirs(*settings);
}

// The same for a version 1 store, opened read-only; a store kept in local
// files that do not exist has nothing to check.
std::vector<std::string> v1_file_system_blob_dirs(const fs::path& definition, const stores::PathMap& own_map) {
  auto loaded = load_store_definition(definition.string());
  if (!loaded) return {};
  const source_v016::PathMap rewrite = path_rewriter(own_map);
  auto mapped = without_read_replicas(source_v1::map_store_paths(std::move(*loaded), &rewrite));
  if (source_v1::check_store_exists(mapped)) return {};
  auto store = v1::store::build_data_store(std::move(mapped));
  if (!store) return {};
  const v1::store::Registry registry(std::move(*store), {});
  auto read = registry.get(v1::registry::ObjectType(v1::registry::schema::BlobStore::kKind),
                           v1::registry::ObjectType::kSingletonId);
  if (!read || !*read) return {};
  const auto* settings = (*read)->object.get<v1::registry::schema::BlobStore>();
  return settings ? blob_store_dirs(*settings) : std::vector<std::string>{};
}

}  // namespace

std::expected<void, CommandError> check_shared_blob_store(const fs::path& state, const fs::path& definition,
                                                          StoreVersion version, const stores::PathMap& own_map,
                                                          const std::optional<stores::PathMap>& other_map) {
  constexpr std::string_view kV016Label = "v0.16 file system blob store";
  constexpr std::string_view kV1Label = "v1 file system blob store";
  const auto dirs = version == StoreVersion::V1 ? v1_file_system_blob_dirs(definition, own_map)
                                                : v016_file_system_blob_dirs(definition, own_map);
  if (dirs.empty()) return {};
  const std::string_view own_label = version == StoreVersion::V1 ? kV1Label : kV016Label;
  const std::string_view other_label = version == StoreVersion::V1 ? kV016Label : kV1Label;
  const fs::path resolved_state = stores::resolve_path(state, 40);
  for (const std::string& dir : dirs) {
    const stores::StoreLocation own{false, stores::resolve_path(stores::map_path(own_map, dir), 40)};
    if (auto outside = stores::check_state_outside_store(resolved_state, own, own_label); !outside) return outside;
    if (other_map) {
      const stores::StoreLocation other{false, stores::resolve_path(stores::map_path(*other_map, dir), 40)};
      if (auto outside = stores::check_state_outside_store(resolved_state, other, other_label); !outside) {
        return outside;
      }
    }
  }
  return {};
}

std::expected<TargetClaim, CommandError> record_new_target_claim(const state::sqlite::StateDb& db) {
  std::random_device device;
  TargetClaim claim{};
  for (std::size_t i = 0; i < claim.size(); i += 4) {
    const std::uint32_t word = device();
    for (std::size_t j = 0; j < 4; ++j) claim[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  if (auto written = db.set_meta(state::MetaKey::TargetClaim, hex_of(claim)).await_reply(); !written) {
    return std::unexpected(CommandError(std::move(written.error())));
  }
  return claim;
}

std::expected<TargetClaim, CommandError> state_target_claim(const state::sqlite::StateDb& db) {
  auto recorded = db.meta(state::MetaKey::TargetClaim).await_reply();
  if (!recorded) return std::unexpected(CommandError(std::move(recorded.error())));
  if (*recorded) {
    if (auto claim = claim_from_hex(**recorded)) return *claim;
  }
  return record_new_target_claim(db);
}

namespace {

// The target definition with its paths mapped and without read replicas, as
// the target adapter opens it.
std::expected<v1::registry::schema::DataStore, std::string> mapped_target_definition(const fs::path& definition,
                                                                                      const stores::PathMap& ordered_map) {
  auto loaded = load_store_definition(definition.string());
  if (!loaded) return std::unexpected(loaded.error().to_string());
  const source_v016::PathMap rewrite = path_rewriter(ordered_map);
  return without_read_replicas(source_v1::map_store_paths(std::move(*loaded), &rewrite));
}

}  // namespace

std::expected<bool, std::string> TargetOpener::holds_v1_store(const fs::path& definition,
                                                              const stores::PathMap& ordered_map) const {
  auto mapped = mapped_target_definition(definition, ordered_map);
  if (!mapped) return std::unexpected(std::move(mapped.error()));
  auto verdict = target_v1::precheck::classify_store(*mapped);
  if (!verdict) return std::unexpected(verdict.error().message());
  return verdict->kind == target_v1::precheck::Precheck::Kind::V1 &&
         verdict->stage.kind != target_v1::store_stage::StoreStage::Kind::Empty;
}

std::expected<std::shared_ptr<model::Target>, std::string> TargetOpener::open(
    const fs::path& definition, const stores::PathMap& ordered_map, const std::optional<TargetClaim>& claim) const {
  auto mapped = mapped_target_definition(definition, ordered_map);
  if (!mapped) return std::unexpected(std::move(mapped.error()));
  std::optional<target_v1::claim::TargetClaim> target_claim;
  if (claim) target_claim = target_v1::claim::TargetClaim{true, *claim};
  auto target = target_v1::TargetV1::open(*mapped, target_claim);
  if (!target) return std::unexpected(target.error().message());
  return std::shared_ptr<model::Target>(std::move(*target));
}

std::expected<void, CommandError> check_target_location(const fs::path& definition,
                                                        const stores::PathMap& ordered_map) {
  auto location = stores::store_location(definition, ordered_map, stores::Side::Target);
  if (!location) return std::unexpected(std::move(location.error()));
  if (!*location) return {};
  if (auto unfit = unfit_target(**location)) return std::unexpected(CommandError::usage(std::move(*unfit)));
  return {};
}

std::expected<OpenedStores, CommandError> open_target_v1(const ForwardStores& stores_in,
                                                         const state::sqlite::StateDb* db,
                                                         const std::optional<std::string>& target_fingerprint,
                                                         const TargetOpener& opener) {
  using stores::Side;
  auto target_location = stores::store_location(stores_in.target, stores_in.target_map, Side::Target);
  if (!target_location) return std::unexpected(std::move(target_location.error()));
  auto source_location = stores::store_location(stores_in.source, stores_in.source_map, Side::Source);
  if (!source_location) return std::unexpected(std::move(source_location.error()));
  if (*target_location && *source_location) {
    if (auto apart = stores::check_target_apart(**source_location, **target_location, "data store"); !apart) {
      return std::unexpected(std::move(apart.error()));
    }
  }
  auto source_json = stores::load_definition(stores_in.source);
  if (!source_json) return std::unexpected(std::move(source_json.error()));
  auto target_json = stores::load_definition(stores_in.target);
  if (!target_json) return std::unexpected(std::move(target_json.error()));
  if (stores::same_network_store(*source_json, *target_json)) {
    return std::unexpected(CommandError::usage(
        "the v1 target store is the database of the v0.16 source; the target must be a separate, new store"));
  }

  auto source = open_source_v016(stores_in.source, stores_in.source_map);
  if (!source) return std::unexpected(std::move(source.error()));

  if (*target_location) {
    const stores::StoreLocation& target = **target_location;
    if (auto unfit = unfit_target(target)) return std::unexpected(CommandError::usage(std::move(*unfit)));
    auto settings = source_v016::read_blob_settings((*source)->current_store());
    if (settings && *settings) {
      const schema::BlobStore rewritten =
          source_v016::remap_blob_store_paths(**settings, path_rewriter(stores_in.source_map));
      for (const std::string& dir : file_system_blob_dirs(rewritten)) {
        const stores::StoreLocation blob{false, stores::resolve_path(dir, 40)};
        if (auto apart = stores::check_target_apart(blob, target, "blob store"); !apart) {
          return std::unexpected(std::move(apart.error()));
        }
      }
    }
    const bool holds_store = target.sqlite ? regular_file_at(target.path) : regular_file_at(target.path / "CURRENT");
    if (holds_store) {
      auto markers = probe_v016_store(stores_in.target, stores_in.target_map);
      if (markers && markers->kind == source_v016::SchemaVersion::Kind::V016) {
        return std::unexpected(
            CommandError::usage("the v1 --target is a v0.16 store; the target must be a separate, new store"));
      }
    }
  }

  std::optional<TargetClaim> claim;
  if (db != nullptr) {
    auto recorded = db->meta(state::MetaKey::TargetDefHash).await_reply();
    if (!recorded) return std::unexpected(CommandError(std::move(recorded.error())));
    if (*recorded) {
      if (target_fingerprint && *target_fingerprint != **recorded) {
        return std::unexpected(
            CommandError::usage("the target store definition differs from the one recorded in the state database"));
      }
      auto existing = state_target_claim(*db);
      if (!existing) return std::unexpected(std::move(existing.error()));
      claim = *existing;
    } else {
      auto holds = opener.holds_v1_store(stores_in.target, stores_in.target_map);
      if (!holds) return std::unexpected(CommandError::with_context("cannot check the v1 target", holds.error()));
      if (*holds) {
        return std::unexpected(CommandError::usage(
            "the v1 --target already holds a v1 store that this --state did not create; the migration writes only "
            "into a new, empty v1 store"));
      }
      auto fresh = record_new_target_claim(*db);
      if (!fresh) return std::unexpected(std::move(fresh.error()));
      claim = *fresh;
      if (target_fingerprint) {
        if (auto written = db->set_meta(state::MetaKey::TargetDefHash, *target_fingerprint).await_reply(); !written) {
          return std::unexpected(CommandError(std::move(written.error())));
        }
      }
    }
  }

  auto target = opener.open(stores_in.target, stores_in.target_map, claim);
  if (!target) return std::unexpected(CommandError::with_context("cannot open the v1 target", target.error()));
  return OpenedStores{std::move(*source), std::move(*target)};
}

}  // namespace migrate::commands::adapters
