#include "v1/common/config/ai/classifier_config.h"

#include <set>

#include "generic/trc/diag.h"
#include "platform/text/white_space.h"
#include "v1/common/expr/vocabulary.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config::ai {

namespace schema = v1::registry::schema;
using v1::registry::ObjectType;
using v1::store::registry::Bootstrap;

namespace {

constexpr std::uint16_t kConditionProperty = 48;
constexpr std::uint64_t kSpamAiId = ObjectType::kSingletonId;
constexpr std::string_view kDefaultCondition =
    "spam_score > -2 && spam_score < spam_threshold + 6 && (spam_probability < 0 || (spam_probability > 0.15 && "
    "spam_probability < 0.85))";
constexpr std::string_view kConditionVariables[] = {
    "spam_score", "spam_threshold", "spam_probability", "remote_ip", "remote_ip.ptr", "helo_domain",
    "authenticated_as", "asn", "country", "is_tls", "env_from", "env_from.local", "env_from.domain", "env_to",
    "from", "from.name", "from.local", "from.domain", "reply_to", "reply_to.name", "reply_to.local",
    "reply_to.domain", "to", "to.name", "to.local", "to.domain", "cc", "cc.name", "cc.local", "cc.domain", "bcc",
    "bcc.name", "bcc.local", "bcc.domain", "body", "body.text", "body.html", "body.words", "body.raw", "subject",
    "subject.thread", "subject.words", "location"};

void record_classifier_problem(Bootstrap& context, std::string message) {
  context.push_issue(
      v1::store::registry::MessageIssue{kSpamAiId, ObjectType(schema::SpamAi::kKind), std::move(message)});
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The first definition error, with the name of a duplicate.
std::optional<std::pair<AiClassifierConfigError, std::string>> definition_error(const ClassifierPrompt& p) {
  using E = AiClassifierConfigError;
  if (p.categories.size() < 2) return std::pair{E::TooFewCategories, std::string()};
  if (p.categories.size() > 255) return std::pair{E::TooManyCategories, std::string()};
  if (p.signals.size() > 255) return std::pair{E::TooManySignals, std::string()};
  std::vector<std::string_view> names;
  for (const auto& c : p.categories) names.push_back(c.name);
  for (const auto& s : p.signals) names.push_back(s.name);
  for (auto n : names)
    if (platform::text::trim_white_space(n).empty()) return std::pair{E::EmptyName, std::string()};
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (same_name(names[i], names[j])) return std::pair{E::DuplicateName, std::string(names[i])};
  return std::nullopt;
}

expr::IfBlock classifier_condition(Bootstrap& context, const schema::Expression& stored) {
  expr::IfBlockSpec spec;
  spec.default_value = schema::Expression{.else_ = std::string(kDefaultCondition)};
  spec.value = &stored;
  for (auto name : kConditionVariables)
    if (auto id = expr::find_variable(name)) spec.variables.push_back(*id);
  spec.property = kConditionProperty;
  return expr::IfBlock::from_default_text(context, kSpamAiId, ObjectType(schema::SpamAi::kKind), spec);
}

std::expected<AiClassifierTier, std::string> prepare_tier(const std::shared_ptr<const AiClassifierPrompt>& prompt,
                                                          std::shared_ptr<const AiModel> model) {
  AiClassifierTier tier;
  const ClassifierPrompt& p = prompt->prompt;
  if (model->provider == Provider::TypeSafe) {
    tier.kind = AiClassifierTier::Kind::Question;
    tier.question_keys = signal_keys(p);
    auto tail = request_tail(model->model, build_questions(p, tier.question_keys.size()));
    if (!tail) return std::unexpected(tail.error());
    tier.request_text = std::move(*tail);
  } else {
    const SchemaNode verdict = build_verdict_schema(p);
    tier.response_format = structured_output(verdict, model->provider, model->profile);
    const bool generic = model->provider == Provider::OpenAi && model->profile == OpenAiProfile::Generic;
    tier.request_text = json_string(
        build_system_prompt(p, generic ? std::optional<std::string>(write_schema(verdict, false)) : std::nullopt));
    if (model->reasoning_off && model->provider != Provider::Anthropic) {
      tier.kind = AiClassifierTier::Kind::GenerativeWithLimit;
      tier.max_output_tokens = output_token_limit(p);
    }
  }
  tier.prompt = prompt;
  tier.model = std::move(model);
  return tier;
}

}  // namespace

std::string ai_tag_name(std::string_view name, std::string_view suffix) {
  std::string tag = "AI_";
  for (unsigned char c : name) {
    if (c >= 'a' && c <= 'z') tag += static_cast<char>(c - 32);
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) tag += static_cast<char>(c);
    else if (c < 0x80 || c >= 0xC0) tag += '_';  // one "_" per character, not per byte
  }
  tag += suffix;
  return tag;
}

std::string debug_text(AiClassifierConfigError error, std::string_view name) {
  switch (error) {
    case AiClassifierConfigError::TooFewCategories: return "TooFewCategories";
    case AiClassifierConfigError::TooManyCategories: return "TooManyCategories";
    case AiClassifierConfigError::TooManySignals: return "TooManySignals";
    case AiClassifierConfigError::EmptyName: return "EmptyName";
    case AiClassifierConfigError::DuplicateName: break;
  }
  generic::trc::DiagWriter w;
  w.open_tuple("DuplicateName").item().text(name).close();
  return w.take();
}

std::shared_ptr<const AiClassifierConfig> AiClassifierConfig::parse(
    Bootstrap& context, const std::vector<std::shared_ptr<const AiModel>>& models,
    const schema::SpamAiProperties& s) {
  auto config = std::make_shared<AiClassifierConfig>();
  config->condition = classifier_condition(context, s.condition);

  auto prompt = std::make_shared<AiClassifierPrompt>();
  prompt->prompt.instructions = s.instructions;
  for (const auto& c : s.categories)
    prompt->prompt.categories.push_back(Category{c.value.name, c.value.description, c.value.includes});
  for (const auto& sig : s.signals) prompt->prompt.signals.push_back(Signal{sig.value.name, sig.value.question});
  prompt->prompt.explanation = s.explanation;
  prompt->verbal_high = static_cast<float>(s.verbalHigh);
  prompt->verbal_medium = static_cast<float>(s.verbalMedium);
  prompt->verbal_low = static_cast<float>(s.verbalLow);

  if (auto error = definition_error(prompt->prompt)) {
    record_classifier_problem(context,
                              "Invalid AI classifier definition: " + debug_text(error->first, error->second));
    return nullptr;
  }

  std::set<std::string> tags = {"AI_UNCERTAIN", "AI_ERROR"};
  auto claim = [&](std::string tag) {
    if (tags.insert(tag).second) return true;
    record_classifier_problem(context, "AI classifier names produce the tag " + tag + " more than once");
    return false;
  };
  for (const auto& c : prompt->prompt.categories) {
    std::array<std::string, 3> t = {ai_tag_name(c.name, "_HIGH"), ai_tag_name(c.name, "_MEDIUM"),
                                    ai_tag_name(c.name, "_LOW")};
    for (const auto& tag : t)
      if (!claim(tag)) return nullptr;
    config->category_tags.push_back(std::move(t));
  }
  for (const auto& sig : prompt->prompt.signals) {
    std::string tag = ai_tag_name(sig.name, "");
    if (!claim(tag)) return nullptr;
    config->signal_tags.push_back(std::move(tag));
  }

  if (s.tiers.empty()) {
    record_classifier_problem(context, "The AI classifier requires at least one model tier");
    return nullptr;
  }
  std::shared_ptr<const AiClassifierPrompt> shared_prompt = prompt;
  for (const auto& item : s.tiers) {
    const schema::SpamAiTier& t = item.value;
    std::shared_ptr<const AiModel> model;
    for (const auto& m : models)
      if (m->id == t.modelId) {
        model = m;
        break;
      }
    if (!model) {
      record_classifier_problem(context, "AI model " + std::to_string(t.modelId) + " not found");
      return nullptr;
    }
    std::vector<std::uint8_t> escalate_on;
    for (const auto& wanted : t.escalateOn) {
      const std::string_view trimmed = platform::text::trim_white_space(wanted);
      bool found = false;
      for (std::size_t i = 0; i < shared_prompt->prompt.categories.size() && !found; ++i)
        if (same_name(shared_prompt->prompt.categories[i].name, trimmed)) {
          escalate_on.push_back(static_cast<std::uint8_t>(i));
          found = true;
        }
      if (!found)
        context.push_warning(v1::store::registry::BootstrapWarning{"Unknown escalation category " + wanted + " ignored",
                                                                   kSpamAiId, ObjectType(schema::SpamAi::kKind)});
    }
    auto tier = prepare_tier(shared_prompt, model);
    if (!tier) {
      record_classifier_problem(context, "Unable to prepare AI classifier: " + tier.error());
      return nullptr;
    }
    tier->escalate_on = std::move(escalate_on);
    tier->escalate_below = static_cast<float>(t.escalateBelow);
    config->tiers.push_back(std::move(*tier));
  }

  config->max_input_chars = s.maxInputChars;
  config->max_links = s.maxLinks;
  config->max_attachments = s.maxAttachments;
  config->trim_quotes = s.trimQuotes;
  config->include_auth = s.includeAuth;
  config->include_links = s.includeLinks;
  config->include_attachments = s.includeAttachments;
  config->deadline = std::chrono::milliseconds(s.deadline.millis());
  config->breaker_cooldown = std::chrono::milliseconds(s.breakerCooldown.millis());
  config->breaker_threshold = s.breakerThreshold > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(s.breakerThreshold);
  config->prompt = shared_prompt;
  config->bucket_high = static_cast<float>(s.bucketHigh);
  config->bucket_medium = static_cast<float>(s.bucketMedium);
  config->uncertain_below = static_cast<float>(s.uncertainBelow);
  config->learn = s.learn.variant == schema::SpamAiLearn::kEnable;
  config->learn_min_probability = static_cast<float>(s.learn.enable.minProbability);
  config->learn_sample_rate = static_cast<float>(s.learn.enable.sampleRate);
  config->mode = s.mode;
  config->add_verdict_header = s.addHeader;
  return config;
}

}  // namespace v1::common::config::ai
