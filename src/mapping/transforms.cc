#include "mapping/transforms.h"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "mapping/loaded_engine.h"
#include "mapping/object_value.h"
#include "mapping/shared_steps.h"
#include "mapping/value_walk.h"
#include "platform/codec/base64.h"
#include "platform/text/white_space.h"

namespace mapping {
namespace {

using platform::json::Json;

std::optional<Json> take_transforms(Json& object, std::string_view name) {
  const auto it = object.find(std::string(name));
  if (it == object.end()) return std::nullopt;
  Json value = std::move(*it);
  object.erase(it);
  return value;
}

void carry(Json& from, Json& to, std::string_view name) {
  if (auto value = take_transforms(from, name)) to[std::string(name)] = std::move(*value);
}

std::string string_member_transforms(const Json& object, std::string_view name) {
  const auto* member = platform::json::find(object, name);
  return member && member->is_string() ? member->get<std::string>() : std::string();
}

std::string_view url_host(std::string_view url) {
  const auto scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  return rest.substr(0, rest.find_first_of(":/"));
}

std::string default_profile(std::string_view url) {
  const auto host = url_host(url);
  if (host == kOpenAiHost) return "OpenAi";
  if (host.size() >= kAzureOpenAiSuffix.size() && host.ends_with(kAzureOpenAiSuffix)) return "Azure";
  return "Generic";
}

std::optional<Json> ai_model_forward(ConversionState& state, Json old) {
  if (!old.is_object()) {
    report_drop(state, std::nullopt, DropReason::Kind::invalid_value, old, nullptr);
    return std::nullopt;
  }
  const std::string url = string_member_transforms(old, "url");
  const FieldAnswers replace = {{"profile", Json(default_profile(url))}, {"url", Json(url)}};
  const auto answers = ask(state, PromptId::ai_model_provider, true, replace, present_properties(kAiModelContext, old));
  const std::string provider = answer_text(answers, "provider", "OpenAi");
  if (provider == "drop") {
    report_drop(state, std::nullopt, DropReason::Kind::dropped_as_answered, std::nullopt, nullptr);
    return std::nullopt;
  }
  Json out = Json{{"@type", provider}};
  for (const auto* name : {"name", "model", "timeout", "allowInvalidCerts", "httpHeaders"}) carry(old, out, name);
  const auto* on_file = state.context->answers->lookup(PromptId::ai_model_provider, &state.object);
  const bool url_answered = on_file && on_file->contains("url") && !on_file->at("url").is_null();
  const std::string answered_url = answer_text(answers, "url", "");
  out["url"] = !answered_url.empty() && (url_answered || provider == "OpenAi") ? Json(answered_url) : Json(nullptr);
  if (provider == "OpenAi") out["profile"] = answer_text(answers, "profile", "Generic");
  carry(old, out, "temperature");
  if (const auto type = take_transforms(old, "modelType"); type && *type == Json("Text")) {
    note_transform(state, Transform::ai_model_union, "modelType",
                   "text completion models are not supported by v1; migrated as a chat model");
  }
  std::optional<Json> api_key;
  if (auto auth = take_transforms(old, "httpAuth"); auth && auth->is_object()) {
    const std::string type = string_member_transforms(*auth, "@type");
    if (type == "Basic") {
      const auto* secret = platform::json::find(*auth, "secret");
      const bool plain = secret && secret->is_object() && string_member_transforms(*secret, "@type") == "Value" &&
                         platform::json::find(*secret, "secret") && secret->at("secret").is_string();
      if (answer_text(answers, "basic_auth", "") == "header" && plain) {
        auto& headers = out["httpHeaders"];
        if (headers.is_null()) headers = Json::object();
        if (headers.is_object()) {
          const std::string credentials =
              fmt::format("{}:{}", string_member_transforms(*auth, "username"), secret->at("secret").get<std::string>());
          headers["Authorization"] = "Basic " + platform::codec::base64_encode(credentials);
        }
        note_transform(state, Transform::ai_model_union, "httpAuth",
                       "basic authentication converted to an Authorization header");
      } else {
        report_drop(state, "httpAuth", DropReason::Kind::no_equivalent, *auth, nullptr);
      }
    } else if (type == "Bearer") {
      if (const auto* token = platform::json::find(*auth, "bearerToken")) api_key = *token;
    }
  }
  out["apiKey"] = api_key ? std::move(*api_key) : Json{{"@type", "None"}};
  note_transform(state, Transform::ai_model_union, std::nullopt, fmt::format("converted to provider {}", provider));
  return out;
}

std::string reverse_url(ConversionState& state, const std::optional<Json>& taken) {
  std::string url;
  if (taken && taken->is_string()) url = std::string(platform::text::trim_white_space(taken->get<std::string>()));
  if (url.empty()) return std::string(kOpenAiChatEndpoint);
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return url;
  const std::string scheme = url.substr(0, scheme_end);
  const std::string rest = url.substr(scheme_end + 3);
  const auto authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  const std::string authority = rest.substr(0, authority_end);
  const std::string after = rest.substr(authority_end);
  const auto path_end = std::min(after.find_first_of("?#"), after.size());
  std::string path = after.substr(0, path_end);
  const std::string tail = after.substr(path_end);
  while (path.ends_with('/')) path.pop_back();
  if (path.ends_with("/chat/completions")) return url;
  std::string out = fmt::format("{}://{}{}{}/chat/completions{}", scheme, authority, path, path.empty() ? "/v1" : "",
                                tail);
  note_transform(state, Transform::ai_model_union, "url",
                 fmt::format("v0.16 expects the full endpoint; set to {}, the URL v1 calls", out));
  return out;
}

std::optional<Json> ai_model_reverse(ConversionState& state, Json value) {
  if (!value.is_object()) return std::nullopt;
  const std::string provider = string_member_transforms(value, "@type");
  if (provider != "OpenAi") {
    report_drop(state, std::nullopt, DropReason::Kind::no_equivalent, Json(provider), nullptr);
    return std::nullopt;
  }
  Json out = Json::object();
  for (const auto* name : {"name", "model", "timeout", "allowInvalidCerts", "httpHeaders"}) carry(value, out, name);
  out["url"] = reverse_url(state, take_transforms(value, "url"));
  if (auto t = take_transforms(value, "temperature"); t && !t->is_null()) out["temperature"] = std::move(*t);
  out["modelType"] = "Chat";
  const bool azure = string_member_transforms(value, "profile") == "Azure";
  bool moved_to_header = false;
  const auto key = take_transforms(value, "apiKey");
  const std::string key_type = key && key->is_object() ? string_member_transforms(*key, "@type") : "";
  const auto* secret = key && key->is_object() ? platform::json::find(*key, "secret") : nullptr;
  if (!key || key_type.empty() || key_type == "None") {
    out["httpAuth"] = Json{{"@type", "Unauthenticated"}};
  } else if (secret && secret->is_string() && azure) {
    if (!secret->get_ref<const std::string&>().empty()) set_azure_api_key_header(state, out, secret->get<std::string>());
    out["httpAuth"] = Json{{"@type", "Unauthenticated"}};
    moved_to_header = true;
  } else {
    out["httpAuth"] = Json{{"@type", "Bearer"}, {"bearerToken", *key}};
  }
  const auto* fields = state.context->source_schema->fields("x:AiModel" + provider);
  for (const auto& [name, rest] : value.items()) {
    if (name == "@type" || rest.is_null() || (moved_to_header && name == "profile")) continue;
    const PropertyDef* definition = nullptr;
    if (fields) {
      const auto it = fields->properties.find(name);
      if (it != fields->properties.end()) definition = &it->second;
    }
    report_drop(state, name, DropReason::Kind::not_in_target_schema, rest, definition);
  }
  return out;
}

std::optional<Json> spam_llm_forward(ConversionState& state, Json old) {
  if (!old.is_object()) return std::nullopt;
  if (string_member_transforms(old, "@type") != "Enable") return Json{{"@type", "Disable"}};
  const auto answers = ask(state, PromptId::spam_ai, true, {}, present_properties(kSpamAiContext, old));
  for (const auto* name : {"prompt", "categories", "confidence", "separator", "responsePosCategory",
                           "responsePosConfidence", "responsePosExplanation", "temperature"}) {
    if (auto value = take_transforms(old, name)) report_drop(state, name, DropReason::Kind::no_equivalent, *value, nullptr);
  }
  const std::string action = answer_text(answers, "action", "defaults");
  const auto model = take_transforms(old, "modelId");
  if (action == "disable" || !model) {
    note_transform(state, Transform::spam_llm_to_ai, std::nullopt, "AI classifier left disabled");
    return Json{{"@type", "Disable"}};
  }
  Json out = Json{{"@type", "Enable"}, {"tiers", Json{{"0", Json{{"modelId", *model}}}}}};
  if (action == "custom") {
    if (const auto it = answers.find("instructions"); it != answers.end() && it->second.is_string()) {
      out["instructions"] = it->second;
    }
  }
  note_transform(state, Transform::spam_llm_to_ai, std::nullopt, fmt::format("AI classifier enabled ({})", action));
  return out;
}

std::optional<Json> spam_llm_reverse(ConversionState& state, const Json& value) {
  if (value.is_object() && string_member_transforms(value, "@type") == "Enable") {
    report_drop(state, std::nullopt, DropReason::Kind::no_equivalent, std::nullopt, nullptr);
  }
  return Json{{"@type", "Disable"}};
}

std::optional<Json> dns_sig0(ConversionState& state, Json value) {
  const auto answers = ask(state, PromptId::dns_sig0, true, {}, present_properties(kDnsSig0Context, value));
  const auto replacement = answers.find("replacement");
  if (answer_text(answers, "action", "") == "replace" && replacement != answers.end() &&
      replacement->second.is_object()) {
    note_transform(state, Transform::dns_sig0, std::nullopt, "replaced as answered");
    return replacement->second;
  }
  report_drop(state, std::nullopt, DropReason::Kind::no_equivalent, std::nullopt, nullptr);
  return std::nullopt;
}

std::optional<Json> in_memory_cluster(ConversionState& state, Json value) {
  const auto& coordinator = state.facts ? state.facts->coordinator_type : std::nullopt;
  if (!coordinator || state.object.kind != "x:InMemoryStore") return value;
  const auto answers = ask(state, PromptId::in_memory_cluster, true, {}, {{"coordinator", *coordinator}});
  const auto store = answers.find("store");
  if (answer_text(answers, "action", "") == "replace" && store != answers.end() && store->second.is_object()) {
    note_transform(state, Transform::in_memory_cluster, std::nullopt, "replaced by the shared store as answered");
    return store->second;
  }
  return value;
}

std::optional<Json> spam_tag(ConversionState& state, Json value) {
  if (!value.is_object()) {
    report_drop(state, std::nullopt, DropReason::Kind::invalid_value, value, nullptr);
    return std::nullopt;
  }
  const auto& tags = state.context->rules->spam_tags;
  if (const auto* tag = platform::json::find(value, "tag"); tag && tag->is_string()) {
    const std::string old = tag->get<std::string>();
    for (const auto& prefix : tags.removed_prefixes) {
      if (old.starts_with(prefix)) {
        report_drop(state, std::nullopt, DropReason::Kind::no_equivalent, value, nullptr);
        return std::nullopt;
      }
    }
    if (const auto renamed = tags.renamed.find(old); renamed != tags.renamed.end()) {
      value["tag"] = renamed->second;
      note_transform(state, Transform::spam_tag, "tag",
                     fmt::format("{} renamed to {}, the tag v1 emits", old, renamed->second));
    }
  }
  if (convert_object_value(state, state.object.kind, value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Json> transform_object(Transform t, ConversionState& state, Json value) {
  const bool reverse = state.context->reverse;
  switch (t) {
    case Transform::ai_model_union:
      return reverse ? ai_model_reverse(state, std::move(value)) : ai_model_forward(state, std::move(value));
    case Transform::spam_llm_to_ai:
      return reverse ? spam_llm_reverse(state, value) : spam_llm_forward(state, std::move(value));
    case Transform::dns_sig0: return reverse ? std::optional<Json>(std::move(value)) : dns_sig0(state, std::move(value));
    case Transform::in_memory_cluster:
      return reverse ? std::optional<Json>(std::move(value)) : in_memory_cluster(state, std::move(value));
    case Transform::spam_tag: return reverse ? std::optional<Json>(std::move(value)) : spam_tag(state, std::move(value));
    default: return value;
  }
}

}  // namespace mapping
