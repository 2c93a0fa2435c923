// The value-level named transforms: each receives a whole value (an object,
// or a union value with its "@type") and returns its replacement, or nothing
// when the value is dropped.
//
//   ai_model_union     flat 0.16 AI model <-> version 1 provider union
//   spam_llm_to_ai     0.16 LLM spam classifier <-> version 1 AI classifier
//   dns_sig0           RFC 2136 SIG(0) DNS server: replaced as answered or dropped
//   in_memory_cluster  default in-memory store under a cluster coordinator
//   spam_tag           renamed and removed spam filter tags
//
// The forward-only ones return the value unchanged in the reverse direction;
// every other transform number returns it unchanged.
#pragma once

#include <optional>
#include <string_view>

#include "mapping/records.h"
#include "mapping/rule_set.h"
#include "platform/json/json.h"

namespace mapping {

// The public OpenAI API host and the host suffix of Azure OpenAI services.
inline constexpr std::string_view kOpenAiHost = "api.openai.com";
inline constexpr std::string_view kAzureOpenAiSuffix = ".openai.azure.com";
inline constexpr std::string_view kOpenAiChatEndpoint = "https://api.openai.com/v1/chat/completions";

std::optional<platform::json::Json> transform_object(Transform t, ConversionState& state, platform::json::Json value);

}  // namespace mapping
