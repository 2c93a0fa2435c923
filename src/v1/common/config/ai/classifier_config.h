// The AI spam classifier's configuration, built once per settings build
// from the Enable variant of the SpamAi singleton and the AI models already
// built: the tag names it may emit, its run condition, and per tier the
// prepared request pieces (classifier_request.h). A definition error is
// recorded against the SpamAi singleton and leaves the classifier absent.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "v1/common/config/ai/classifier_request.h"
#include "v1/common/expr/if_block.h"
#include "v1/registry/schema/spam_ai.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config::ai {

// A built AI model endpoint, as far as the classifier's tiers need it.
struct AiModel {
  std::uint64_t id = 0;
  Provider provider = Provider::OpenAi;
  OpenAiProfile profile = OpenAiProfile::OpenAi;
  std::string model;          // the model identifier sent in requests
  bool reasoning_off = true;  // the model's reasoning setting is Off
};

struct AiClassifierPrompt {
  ClassifierPrompt prompt;  // instructions, categories, signals, explanation
  float verbal_high = 0, verbal_medium = 0, verbal_low = 0;
};

struct AiClassifierTier {
  enum class Kind : std::uint8_t { Generative, GenerativeWithLimit, Question };
  Kind kind = Kind::Generative;
  std::uint32_t max_output_tokens = 0;
  std::string request_text;                       // system prompt literal, or the request tail
  std::optional<std::string> response_format;     // generative tiers
  std::vector<std::string> question_keys;         // question tiers
  std::shared_ptr<const AiClassifierPrompt> prompt;
  std::shared_ptr<const AiModel> model;
  std::vector<std::uint8_t> escalate_on;  // category indexes
  float escalate_below = 0;
};

enum class AiClassifierConfigError : std::uint8_t {
  TooFewCategories,
  TooManyCategories,
  TooManySignals,
  EmptyName,
  DuplicateName,
};

struct AiClassifierConfig {
  std::uint64_t max_input_chars = 0, max_links = 0, max_attachments = 0;
  bool trim_quotes = false, include_auth = false, include_links = false, include_attachments = false;
  std::vector<AiClassifierTier> tiers;
  std::vector<std::array<std::string, 3>> category_tags;  // high, medium, low
  std::vector<std::string> signal_tags;
  std::chrono::milliseconds deadline{0}, breaker_cooldown{0};
  std::uint32_t breaker_threshold = 0;
  std::shared_ptr<const AiClassifierPrompt> prompt;
  expr::IfBlock condition;
  float bucket_high = 0, bucket_medium = 0, uncertain_below = 0;
  bool learn = false;
  float learn_min_probability = 0, learn_sample_rate = 0;
  std::uint16_t mode = 0;  // SpamAiMode: 0 Automatic, 1 Shadow
  bool add_verdict_header = false;

  static std::shared_ptr<const AiClassifierConfig> parse(v1::store::registry::Bootstrap& context,
                                                         const std::vector<std::shared_ptr<const AiModel>>& models,
                                                         const v1::registry::schema::SpamAiProperties& spam_ai);
};

// "AI_" + the name with ASCII letters upper-cased, digits kept and every
// other character "_", + suffix.
std::string ai_tag_name(std::string_view name, std::string_view suffix);

// The debug rendering: the variant name; DuplicateName("name") with the
// name quoted and escaped.
std::string debug_text(AiClassifierConfigError error, std::string_view name = {});

}  // namespace v1::common::config::ai
