#include "target_v1/precheck/precheck.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>
#include <variant>

#include "model/error_context.h"
#include "adapter_v1/store_error.h"
#include "platform/text/utf8.h"
#include "v1/store/open/open_data_store.h"

namespace target_v1::precheck {
namespace {

using v1::registry::schema::DataStore;

constexpr std::string_view kSqliteTableListing =
    "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'";

// Every relation of the schemas on the search path (those of other schemas
// than the current one qualified, so that no allowed name matches them) but
// the server's own and those of extensions, with its relation kind.
constexpr std::string_view kPostgresTableListing =
    "SELECT CASE WHEN n.nspname = current_schema() THEN c.relname::text ELSE n.nspname || '.' || c.relname END, "
    "c.relkind::text FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
    "c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S', 'c') AND n.nspname = ANY(current_schemas(false)) AND n.nspname <> "
    "'information_schema' AND n.nspname NOT LIKE 'pg\\_%' AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d "
    "WHERE d.classid = 'pg_catalog.pg_class'::regclass AND d.objid = c.oid AND d.deptype = 'e')";

// The text of a listed name: text, or bytes that are valid UTF-8.
std::optional<std::string> listed_name_text(const v1::store::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* bytes = std::get_if<v1::store::Bytes>(&value)) {
    if (platform::text::is_valid_utf8(std::span<const uint8_t>(*bytes))) return std::string(bytes->begin(), bytes->end());
  }
  return std::nullopt;
}

bool is_subspace_table(std::string_view name) { return name.size() == 1 && name[0] >= 'a' && name[0] <= 'z'; }

model::Error check_failed(std::string_view cause) { return model::v1_target_check_error(cause); }

// Whether something exists at the definition's location; every network
// store is assumed to exist.
bool store_location_exists(const DataStore& definition) {
  std::error_code ec;
  if (definition.variant == DataStore::kSqlite) {
    const auto status = std::filesystem::status(definition.sqlite.path, ec);
    return !ec && std::filesystem::exists(status);
  }
  if (definition.variant == DataStore::kRocksDb) {
    std::filesystem::directory_iterator it(definition.rocksDb.path, ec);
    if (ec) return false;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) return false;
      const std::string name = it->path().filename().string();
      if (name != "lost+found" && !name.starts_with('.')) return true;
    }
    return false;
  }
  return true;
}

}  // namespace

bool allowed_table_name(std::string_view name) {
  return is_subspace_table(name) || name == "s_email" || name == "s_cal" || name == "s_card" || name == "s_file" ||
         name == "s_trace";
}

model::Result<Precheck> classify_store(const DataStore& definition) {
  if (!store_location_exists(definition)) return Precheck::absent();
  auto store = v1::store::build_data_store(definition);
  if (!store) return std::unexpected(check_failed(store.error()));

  std::optional<std::string> tables;
  if (definition.variant != DataStore::kRocksDb && definition.variant != DataStore::kFoundationDb) {
    const bool postgres = definition.variant == DataStore::kPostgreSql;
    auto rows = store->query(postgres ? kPostgresTableListing : kSqliteTableListing, {});
    if (!rows) return std::unexpected(check_failed(adapter_v1::from_v1_store(std::move(rows.error())).to_string()));
    tables.emplace();
    for (const auto& row : *rows) {
      if (row.empty()) continue;
      auto name = listed_name_text(row[0]);
      if (!name) continue;
      // Only plain tables are allowed: a view, sequence or partitioned
      // table of an allowed name is still foreign.
      if (postgres && row.size() > 1) {
        if (const auto* relkind = std::get_if<std::string>(&row[1]); relkind && *relkind != "r") {
          return Precheck::foreign(fmt::format("it holds the table {} (relation kind {})", *name, *relkind));
        }
      }
      if (is_subspace_table(*name)) {
        tables->push_back((*name)[0]);
      } else if (!allowed_table_name(*name)) {
        return Precheck::foreign(fmt::format("it holds the table {}", *name));
      }
    }
  }
  auto stage = store_stage::holds_data_in(*store, tables ? std::optional<std::string_view>(*tables) : std::nullopt);
  if (!stage) return std::unexpected(check_failed(stage.error().to_string()));
  return Precheck::v1(*stage);
}

}  // namespace target_v1::precheck
