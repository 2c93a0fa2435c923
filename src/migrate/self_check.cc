// The start-up self-check. Every command but `status` and `report` runs the
// version 0.16 value check first: the stock encodings of a sample mailbox
// and a sample keyword list must decode to the samples, and the samples must
// encode to the stock bytes again. Then no two locations the command uses may overlap: a
// rollback's state apart from the forward migration's state and from the
// store that migration read, and the state directory outside every store
// with local files or file-system blob stores. The version 1 value check
// follows the version 0.16 one: a mailbox, decoded from its stock stored
// form and encoded back to it (the keyword list is not checked and the log
// says so).
#include <fmt/format.h>

#include <variant>

#include "migrate/commands.h"
#include "migrate/commands/adapters/adapters.h"
#include "migrate/stores/stores.h"
#include "source_v016/self_check.h"
#include "state/sqlite/state_db.h"
#include "target_v1/self_check/self_check.h"

namespace migrate::commands {
namespace {

using stores::DefinitionWithMap;
constexpr std::string_view kForwardSourceLabel = "v0.16 store the migration read from";

stores::PathMap ordered_path_map(const std::vector<cli::PathMap>& entries) {
  return stores::order_path_map(stores::PathMap(entries.begin(), entries.end()));
}

// The forward migration's record of its source, as stored.
std::optional<stores::StoreLocation> recorded_location(std::string_view value) {
  if (value.starts_with("directory ")) return stores::StoreLocation{false, std::string(value.substr(10))};
  if (value.starts_with("sqlite ")) return stores::StoreLocation{true, std::string(value.substr(7))};
  return std::nullopt;
}

std::expected<void, CommandError> check_forward_state(const cli::RollbackArgs& args) {
  const auto& forward = *args.forward_state;
  if (auto apart = stores::check_rollback_state_apart(args.state_args.state, forward); !apart) return apart;
  auto db = state::sqlite::StateDb::open(forward, state::sqlite::OpenMode::ReadOnly);
  if (!db) return std::unexpected(CommandError(std::move(db.error())));
  auto value = db->meta(state::MetaKey::SourceStore).await_reply();
  if (!value) return std::unexpected(CommandError(std::move(value.error())));
  if (!*value) return {};
  auto stored = recorded_location(**value);
  if (!stored) return {};

  const auto state_dir = stores::resolve_path(args.state_args.state, 40);
  if (auto outside = stores::check_state_outside_store(state_dir, *stored, kForwardSourceLabel); !outside) {
    return outside;
  }
  auto target = stores::store_location(args.target, {}, stores::Side::Target);
  if (!target) return std::unexpected(std::move(target.error()));
  if (*target && stores::locations_overlap(**target, *stored)) {
    return std::unexpected(CommandError::usage(
        fmt::format("the target store {} overlaps the source {} {}; the target must be a separate, new location",
                    (*target)->path.string(), kForwardSourceLabel, stored->path.string())));
  }
  auto source = stores::store_location(args.source_args.source, ordered_path_map(args.source_args.path_map), stores::Side::Source);
  if (!source) return std::unexpected(std::move(source.error()));
  if (*source && stores::locations_overlap(**source, *stored)) {
    return std::unexpected(CommandError::usage(
        fmt::format("the rollback source {} overlaps the {} {}; rollback reads the migrated v1 store",
                    (*source)->path.string(), kForwardSourceLabel, stored->path.string())));
  }
  return {};
}

// The state directory, the source and the target (when the command has one).
struct CommandStores {
  std::filesystem::path state;
  DefinitionWithMap source;
  std::optional<DefinitionWithMap> target;
};

CommandStores stores_of(const cli::CliCommand& command) {
  struct Visitor {
    CommandStores operator()(const cli::PrepareArgs& a) const {
      return {a.state_args.state, {a.source_args.source, ordered_path_map(a.source_args.path_map)}, std::nullopt};
    }
    CommandStores operator()(const cli::RunArgs& a) const {
      return {a.state_args.state, {a.source_args.source, ordered_path_map(a.source_args.path_map)},
              DefinitionWithMap{a.target, ordered_path_map(a.target_path_map)}};
    }
    CommandStores operator()(const cli::VerifyArgs& a) const {
      return {a.state_args.state, {a.source_args.source, ordered_path_map(a.source_args.path_map)},
              DefinitionWithMap{a.target, ordered_path_map(a.target_path_map)}};
    }
    CommandStores operator()(const cli::RollbackArgs& a) const {
      return {a.state_args.state, {a.source_args.source, ordered_path_map(a.source_args.path_map)},
              DefinitionWithMap{a.target, {}}};
    }
    CommandStores operator()(const cli::StatusArgs&) const { return {}; }
    CommandStores operator()(const cli::ReportArgs&) const { return {}; }
  };
  return std::visit(Visitor{}, command);
}

}  // namespace

std::expected<void, CommandError> self_check(const cli::CliCommand& command) {
  if (std::holds_alternative<cli::StatusArgs>(command) || std::holds_alternative<cli::ReportArgs>(command)) {
    return {};
  }
  if (auto failure = source_v016::v016_archive_round_trip()) {
    return std::unexpected(CommandError::failed(fmt::format("v0.16 self-check failed: {}", failure->to_string())));
  }
  if (auto failure = target_v1::self_check::v1_archive_round_trip()) {
    return std::unexpected(CommandError::failed(fmt::format("v1 self-check failed: {}", failure->to_string())));
  }
  if (const auto* rollback = std::get_if<cli::RollbackArgs>(&command); rollback && rollback->forward_state) {
    if (auto checked = check_forward_state(*rollback); !checked) return checked;
  }
  const CommandStores stores = stores_of(command);
  if (auto outside = stores::check_state_outside_stores(stores.state, stores.source, stores.target); !outside) {
    return outside;
  }
  const bool rollback = std::holds_alternative<cli::RollbackArgs>(command);
  std::optional<stores::PathMap> other_map;
  if (stores.target) other_map = stores.target->ordered_map;
  return adapters::check_shared_blob_store(stores.state, stores.source.file,
                                           rollback ? adapters::StoreVersion::V1 : adapters::StoreVersion::V016,
                                           stores.source.ordered_map, other_map);
}

std::vector<std::string_view> self_check_not_checked(const cli::CliCommand& command) {
  if (std::holds_alternative<cli::StatusArgs>(command) || std::holds_alternative<cli::ReportArgs>(command)) {
    return {};
  }
  return {target_v1::self_check::keywords_not_checked()};
}

}  // namespace migrate::commands
