#include "migrate/commands/store_definition.h"

#include <system_error>

#include "migrate/stores/stores.h"
#include "v1/registry/data_store_text.h"
#include "v1/registry/descriptor.h"
#include "v1/registry/engine.h"

namespace migrate::commands {
using stores::read_whole_file;

std::expected<v1::registry::schema::DataStore, CommandError> load_store_definition(const std::string& path) {
  auto text = read_whole_file(path);
  if (!text) {
    return std::unexpected(CommandError::failed("cannot read " + path + ": " +
                                                std::error_code(text.error(), std::system_category()).message()));
  }
  auto definition = v1::registry::data_store::deserialize_text(*text);
  if (!definition) {
    return std::unexpected(CommandError::failed("cannot parse " + path + ": " + definition.error().text()));
  }
  // A definition without a field its back end needs ("path" of a SQLite
  // store, or an empty one) would open something else than the operator
  // meant: refuse it here, before any store is opened or made.
  v1::registry::ValidationErrors findings;
  v1::registry::engine::validate(*v1::registry::desc::find_type("DataStore"), &*definition, findings);
  if (!findings.empty()) {
    std::string text = "invalid store definition " + path + ": ";
    for (std::size_t i = 0; i < findings.size(); ++i) text += (i == 0 ? "" : "; ") + findings[i].to_string();
    return std::unexpected(CommandError::failed(std::move(text)));
  }
  return std::move(*definition);
}

}  // namespace migrate::commands
