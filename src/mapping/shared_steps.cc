#include "mapping/shared_steps.h"

#include <string>
#include <vector>

#include "platform/text/ascii.h"

namespace mapping {

using platform::json::Json;

PromptContext present_properties(std::span<const std::string_view> names, const Json& object) {
  PromptContext out;
  if (!object.is_object()) return out;
  for (const auto name : names) {
    const auto it = object.find(std::string(name));
    if (it != object.end()) out.emplace_back(std::string(name), compact_json(*it));
  }
  return out;
}

void set_azure_api_key_header(ConversionState& state, Json& output, std::string_view key) {
  auto& headers = output["httpHeaders"];
  if (!headers.is_object()) headers = Json::object();
  std::vector<std::string> names;
  for (const auto& [name, _] : headers.items()) {
    if (platform::text::ascii_lowercase(name) == "api-key") names.push_back(name);
  }
  for (const auto& name : names) {
    headers.erase(name);
    report_drop(state, "httpHeaders/" + name, DropReason::Kind::no_equivalent, std::nullopt, nullptr);
  }
  headers["api-key"] = std::string(key);
  std::string path = state.path.text();
  path += path.empty() ? "apiKey" : "/apiKey";
  if (state.issues) {
    push_issue(*state.issues, state.object, path,
               issue::Note{std::string(transform_name(Transform::ai_model_union)),
                           "Azure API key moved to a plain api-key HTTP header (v0.16 has no Azure profile)"});
  }
}

}  // namespace mapping
