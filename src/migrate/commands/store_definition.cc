#include "migrate/commands/store_definition.h"

#include <system_error>

#include "migrate/stores/stores.h"
#include "v1/registry/data_store_text.h"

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
  return std::move(*definition);
}

}  // namespace migrate::commands
