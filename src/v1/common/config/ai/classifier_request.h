// The fixed pieces of the AI spam classifier's requests, prepared once per
// settings build and tier: the verdict JSON schema and each provider's
// structured-output setting, the system prompt, the questions object of
// question models, and a tier's own output token limit.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace v1::common::config::ai {

struct Category {
  std::string name;
  std::string description;
  std::vector<std::string> examples;
};
struct Signal {
  std::string name;
  std::string question;
};
// What a tier's prompt settings give.
struct ClassifierPrompt {
  std::string instructions;
  std::vector<Category> categories;
  std::vector<Signal> signals;
  bool explanation = false;
};

// A node of the verdict schema.
struct SchemaNode {
  enum class Kind : std::uint8_t { String, Boolean, Number, Enumeration, Object };
  Kind kind = Kind::String;
  std::vector<std::string> values;                           // Enumeration
  std::vector<std::pair<std::string, SchemaNode>> properties;  // Object
};

SchemaNode build_verdict_schema(const ClassifierPrompt& prompt);
// Compact JSON; the closed form adds "additionalProperties":false to objects.
std::string write_schema(const SchemaNode& node, bool open);

enum class Provider : std::uint8_t { OpenAi, Anthropic, Gemini, Ollama, TypeSafe };
enum class OpenAiProfile : std::uint8_t { OpenAi, Azure, Vllm, LlamaCpp, Generic };

// The structured-output setting of a generative tier; nothing for TypeSafe.
std::optional<std::string> structured_output(const SchemaNode& schema, Provider provider, OpenAiProfile profile);

// The system prompt; `schema_text` is appended for the Generic profile only.
std::string build_system_prompt(const ClassifierPrompt& prompt, const std::optional<std::string>& schema_text);
// The system prompt as a JSON string literal.
std::string json_string(const std::string& text);

// The questions object of a question model with `keys` signal keys ("s0"...).
std::string build_questions(const ClassifierPrompt& prompt, std::size_t keys);
// The keys "s0", "s1", ... one per signal.
std::vector<std::string> signal_keys(const ClassifierPrompt& prompt);
// "}," followed by {"model":...,"questions":...} without its opening "{".
std::expected<std::string, std::string> request_tail(const std::string& model, const std::string& questions);

// A generative tier's own output token limit (saturating unsigned 32-bit);
// only for tiers without reasoning and not on Anthropic.
std::uint32_t output_token_limit(const ClassifierPrompt& prompt);

}  // namespace v1::common::config::ai
