#include "migrate/mapping_engine.h"

#include <span>

#include "mapping/builtin.h"
#include "mapping/loaded_engine.h"
#include "migrate/settings_conversion/settings_context.h"

namespace migrate {

namespace {

std::span<const uint8_t> text_bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::expected<std::shared_ptr<mapping::LoadedEngine>, CommandError> load_builtin_mapping_engine() {
  auto engine = mapping::load_engine(mapping::builtin_schema_v016(), mapping::builtin_schema_v1(),
                                     mapping::builtin_schema_v1_oss(), text_bytes(mapping::builtin_rule_text()),
                                     text_bytes(mapping::builtin_normalisation_text()),
                                     text_bytes(mapping::builtin_catalogue_text()));
  if (!engine) return std::unexpected(CommandError::mapping(engine.error().to_string()));
  return std::move(*engine);
}

std::expected<std::shared_ptr<mapping::Engine>, CommandError> build_mapping_engine(const prepare::Answers& answers) {
  auto engine = load_builtin_mapping_engine();
  if (!engine) return std::unexpected(std::move(engine.error()));
  return std::shared_ptr<mapping::Engine>(std::make_shared<settings_conversion::SettingsEngine>(
      settings_conversion::SettingsContext::new_forward(std::move(*engine), answers.answers, mapping::ConvertOptions{})));
}

}  // namespace migrate
