#include "mapping/convert.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "mapping/loaded_engine.h"
#include "mapping/normalise.h"
#include "mapping/object_value.h"
#include "mapping/references.h"
#include "mapping/target_check.h"
#include "mapping/tenants.h"
#include "mapping/transforms.h"
#include "mapping/unique_keys.h"
#include "mapping/value_walk.h"
#include "platform/text/white_space.h"

namespace mapping {
namespace {

using platform::json::Json;

const SourceObject* find_singleton(const std::vector<SourceObject>& inputs, std::string_view kind) {
  for (const auto& o : inputs) {
    if (o.kind == kind && o.id.is_singleton()) return &o;
  }
  return nullptr;
}

std::string type_of(const Json& value) {
  const auto* type = platform::json::find(value, "@type");
  return type && type->is_string() ? type->get<std::string>() : std::string();
}

// The label of a PEM block ("CERTIFICATE"), none without one.
std::optional<std::string_view> pem_label(std::string_view key) {
  const auto trimmed = platform::text::trim_white_space(key);
  if (trimmed.empty()) return std::nullopt;
  // Only leading white space matters: read on from where the trimmed text starts.
  std::string_view rest = key.substr(static_cast<std::size_t>(trimmed.data() - key.data()));
  if (!rest.starts_with("-----BEGIN ")) return std::nullopt;
  rest.remove_prefix(11);
  const auto end = rest.find("-----");
  if (end == std::string_view::npos) return std::nullopt;
  return rest.substr(0, end);
}

}  // namespace

ConversionFacts gather_facts(const std::vector<SourceObject>& inputs, bool reverse) {
  ConversionFacts facts;
  std::set<ObjectId> certificates;
  std::vector<ObjectId> used;
  bool roles_read = false;
  for (const auto& o : inputs) {
    const Json& v = o.value;
    if (o.kind == "x:Email") {
      if (const auto* e = platform::json::find(v, "encryptOnAppend"); e && e->is_boolean()) {
        facts.email_encrypt_on_append = e->get<bool>();
      }
    }
    if (o.kind == "x:PublicKey") {
      if (const auto* key = platform::json::find(v, "key"); key && key->is_string()) {
        const auto label = pem_label(key->get_ref<const std::string&>());
        if (label && !label->starts_with("PGP ") && label->find("CERTIFICATE") != std::string_view::npos) {
          certificates.insert(o.id);
        }
      }
      if (const auto* flag = platform::json::find(v, "authenticatedEncryption"); flag && *flag == Json(true)) {
        used.push_back(o.id);
      }
    }
    if (const auto* at_rest = platform::json::find(v, "encryptionAtRest"); at_rest && at_rest->is_object()) {
      const std::string type = type_of(*at_rest);
      if (!type.empty() && type != "Disabled") {
        ++facts.encryption_at_rest_count;
        if (!reverse) {
          const auto* key = platform::json::find(*at_rest, "publicKey");
          if ((type == "Aes256Gcm" || type == "ChaCha20Poly1305") && key && key->is_string()) {
            if (const auto id = parse_reference(key->get_ref<const std::string&>())) used.push_back(*id);
          }
        } else if (const auto* append = platform::json::find(*at_rest, "encryptOnAppend");
                   append && *append == Json(true)) {
          const ObjectRef candidate{o.id, o.kind};
          const auto less = [](const ObjectRef& a, const ObjectRef& b) {
            return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
          };
          if (!facts.first_encrypt_on_append || less(candidate, *facts.first_encrypt_on_append)) {
            facts.first_encrypt_on_append = candidate;
          }
        }
      }
    }
    if (!reverse && !roles_read && o.kind == "x:Authentication") {
      roles_read = true;
      constexpr const char* kLists[] = {"defaultUserRoleIds", "defaultGroupRoleIds", "defaultTenantRoleIds",
                                        "defaultAdminRoleIds"};
      for (uint8_t bit = 0; bit < 4; ++bit) {
        const auto* list = platform::json::find(v, kLists[bit]);
        if (!list || !list->is_object()) continue;
        for (const auto& [key, _] : list->items()) {
          const auto id = parse_reference(key);
          if (!id) continue;
          auto it = std::find_if(facts.default_roles.begin(), facts.default_roles.end(),
                                 [&](const auto& r) { return r.first == *id; });
          if (it == facts.default_roles.end()) {
            facts.default_roles.emplace_back(*id, static_cast<uint8_t>(1u << bit));
          } else {
            it->second |= static_cast<uint8_t>(1u << bit);
          }
        }
      }
    }
  }
  for (const auto& id : used) {
    if (certificates.contains(id)) facts.certificate_keys_for_encryption.insert(id);
  }
  return facts;
}

Outcome convert_objects(const ConvertContext& context, std::vector<SourceObject> inputs) {
  Outcome outcome;
  const bool reverse = context.reverse;
  const auto& options = context.options;
  const LoadedEngine& engine = *context.engine;

  // 1. Global questions.
  if (!reverse && !options.skip_global_questions) {
    for (const auto prompt : {PromptId::blob_store, PromptId::categories}) {
      if (prompt == PromptId::blob_store && !options.external_blob_store) continue;
      ask_prompt(*context.answers, outcome.prompts, prompt, std::nullopt, prompt_defaults(context, prompt));
    }
  }

  // 2. Coordinator and in-memory store.
  std::optional<std::string> coordinator;
  if (!reverse) {
    if (const auto* c = find_singleton(inputs, "x:Coordinator"); c && c->value.is_object()) {
      const std::string type = type_of(c->value);
      const auto* member = platform::json::find(c->value, "@type");
      if (member && member->is_string() && type != "Disabled") coordinator = type;
    }
    if (coordinator && !find_singleton(inputs, "x:InMemoryStore")) {
      inputs.push_back(SourceObject{ObjectId::singleton(), "x:InMemoryStore", Json{{"@type", "Default"}}});
    }
  }

  // 3. Singleton completion.
  const std::size_t completion_start = inputs.size();
  if (!reverse && !options.skip_singleton_completion) {
    for (const auto& kind : engine.pinned_singletons()) {
      if (!find_singleton(inputs, kind)) inputs.push_back(SourceObject{ObjectId::singleton(), kind, Json::object()});
    }
  }

  // 4. Facts.
  ConversionFacts facts = gather_facts(inputs, reverse);
  facts.coordinator_type = coordinator;

  // 5. Each object.
  std::vector<SourceObject> levels;
  std::vector<PendingMove> moves;
  for (std::size_t index = 0; index < inputs.size(); ++index) {
    SourceObject& input = inputs[index];
    if (input.kind == "x:EventTracingLevel") levels.push_back(input);
    if (!reverse && !options.skip_normalisation) {
      NormaliseContext normalise{&engine.normalize_rules(), context.source_schema, &outcome.issues,
                                 ObjectRef{input.id, input.kind}};
      normalize_object(normalise, input.kind, input.value);
    }
    ConversionState state;
    state.context = &context;
    state.issues = &outcome.issues;
    state.prompts = &outcome.prompts;
    state.object = ObjectRef{input.id, input.kind};
    state.facts = &facts;

    std::string target_kind = input.kind;
    bool dropped = false;
    const ObjectRule* rule = LoadedEngine::object_rule(*context.rules, input.kind);
    Json value = std::move(input.value);
    if (rule) {
      if (rule->to) target_kind = *rule->to;
      if (std::holds_alternative<ObjectRule::Drop>(rule->action)) {
        report_drop(state, std::nullopt, DropReason::Kind::no_equivalent, std::nullopt, nullptr);
        dropped = true;
      } else if (const auto* t = std::get_if<Transform>(&rule->action)) {
        auto result = transform_object(*t, state, std::move(value));
        if (result) {
          value = std::move(*result);
        } else {
          dropped = true;
        }
      }
    }
    const bool transformed = rule && std::holds_alternative<Transform>(rule->action);
    if (!dropped && !transformed) {
      if (!value.is_object()) {
        report_drop(state, std::nullopt, DropReason::Kind::invalid_value, value, nullptr);
        dropped = true;
      } else if (!context.source_schema->object(input.kind)) {
        push_issue(outcome.issues, state.object, "", issue::UnknownKept{});
      } else {
        dropped = convert_object_value(state, input.kind, value);
      }
    }
    for (auto& move : state.moves) moves.push_back(std::move(move));
    outcome.abort = outcome.abort || state.stop;
    if (dropped) {
      outcome.dropped.push_back(DroppedObject{input.id, input.kind});
      continue;
    }
    if (index >= completion_start && value.is_object() && value.empty()) continue;
    outcome.objects.push_back(ConvertedObject{input.id, input.kind, input.id, target_kind, std::move(value)});
  }

  // 6. Moves.
  for (auto& move : moves) {
    const std::string destination = fmt::format("{}.{}", move.schema, move.property);
    auto target = std::find_if(outcome.objects.begin(), outcome.objects.end(), [&](const ConvertedObject& o) {
      return o.target_kind == move.schema && o.target_id.is_singleton();
    });
    if (target == outcome.objects.end()) {
      outcome.objects.push_back(ConvertedObject{move.source.id, move.source.kind, ObjectId::singleton(), move.schema,
                                                Json{{move.property, move.value}}});
    } else if (target->value.is_object()) {
      target->value[move.property] = move.value;
    }
    push_issue(outcome.issues, move.source, move.property, issue::Moved{destination});
  }

  // 7. Target check.
  bool enterprise_only = false;
  std::vector<ConvertedObject> checked;
  for (auto& o : outcome.objects) {
    const ObjectRef source{o.source_id, o.source_kind};
    if (context.target_schema->schema(o.target_kind)) {
      CheckState check;
      check.context = &context;
      check.issues = &outcome.issues;
      check.object = source;
      const bool remove = check_target_object(check, o.target_kind, o.value);
      enterprise_only = enterprise_only || check.enterprise_only;
      outcome.abort = outcome.abort || check.stop;
      if (!remove) {
        checked.push_back(std::move(o));
        continue;
      }
    } else {
      const bool enterprise = !reverse && context.reference_schema && context.reference_schema->schema(o.target_kind);
      if (enterprise) enterprise_only = true;
      push_issue(outcome.issues, source, "",
                 issue::Dropped{enterprise ? DropReason::Kind::enterprise_only : DropReason::Kind::not_in_target_schema,
                                std::nullopt});
    }
    outcome.dropped.push_back(DroppedObject{o.source_id, o.source_kind});
  }
  outcome.objects = std::move(checked);

  // 8. Unique keys.
  apply_unique_keys(outcome, levels);

  // 9. Enterprise features on an open source target.
  if (enterprise_only) {
    const auto fields = ask_prompt(*context.answers, outcome.prompts, PromptId::enterprise_on_oss, std::nullopt,
                                   prompt_defaults(context, PromptId::enterprise_on_oss));
    if (const auto action = fields.find("action"); action != fields.end() && action->second == Json("abort")) {
      outcome.abort = true;
    }
  }

  // 10. Tenants and owners; 11. write order.
  check_tenants(context, outcome);
  resolve_references(*context.target_schema, outcome);
  return outcome;
}

}  // namespace mapping
