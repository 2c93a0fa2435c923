// Small steps shared by the AI model, LLM spam classifier and SIG(0) DNS
// server transforms: the context shown with their questions and the Azure
// API key carried into a plain "api-key" header in the reverse direction.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "mapping/records.h"
#include "platform/json/json.h"

namespace mapping {

// The properties each of these transforms shows with its question.
inline constexpr std::array<std::string_view, 4> kAiModelContext = {"name", "model", "url", "modelType"};
inline constexpr std::array<std::string_view, 3> kSpamAiContext = {"modelId", "prompt", "categories"};
inline constexpr std::array<std::string_view, 3> kDnsSig0Context = {"description", "host", "signerName"};

// (name, value as compact JSON) of each listed property the object holds, in
// list order; nothing when the value is not an object.
PromptContext present_properties(std::span<const std::string_view> names, const platform::json::Json& object);

// Replaces every header of `output`'s "httpHeaders" named "api-key" in any
// letter case (each reported dropped) by one "api-key" header holding `key`,
// and notes the move.
void set_azure_api_key_header(ConversionState& state, platform::json::Json& output, std::string_view key);

}  // namespace mapping
