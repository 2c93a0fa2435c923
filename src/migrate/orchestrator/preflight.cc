#include "migrate/orchestrator/preflight.h"

#include <fmt/format.h>

#include <map>

#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/log/log.h"
#include "state/content_hash.h"

namespace migrate::orchestrator::preflight {

namespace {

using state::MetaKey;

constexpr std::string_view kTarget = "migrate::orchestrator::preflight";
constexpr std::string_view kToolVersion = "1.0.8";
constexpr std::string_view kClaimRefused =
    "another state directory has used this target since this one last ran; use the --state directory that ran "
    "last. A state directory restored from a backup or copied cannot continue: start again with a new --state "
    "directory and a new, empty target";

using Step = std::expected<void, RunError>;

Step fail(std::string message) { return std::unexpected(RunError::preflight(std::move(message))); }

std::expected<std::optional<std::string>, RunError> meta(Context& ctx, MetaKey key, std::stop_token st) {
  return await_state(ctx.state->meta(key), st);
}

Step set_meta(Context& ctx, MetaKey key, std::string value, std::stop_token st) {
  return await_state(ctx.state->set_meta(key, std::move(value)), st);
}

template <class F>
auto target_call(Context& ctx, F op, std::stop_token st)
    -> std::expected<typename std::invoke_result_t<F&>::value_type, RunError> {
  auto r = ctx.retry(op, st);
  if (!r) return std::unexpected(RunError::store(std::move(r.error())));
  if constexpr (std::is_void_v<typename std::invoke_result_t<F&>::value_type>) {
    return {};
  } else {
    return std::move(*r);
  }
}

// A recorded kind name without the "x:" of the schema form.
std::string_view bare_kind(std::string_view kind) { return kind.starts_with("x:") ? kind.substr(2) : kind; }

// Objects the server itself deletes (expired blocks and allowances, renewed
// certificates) may be missing.
bool tolerated_missing(std::string_view kind) {
  kind = bare_kind(kind);
  return kind == "AllowedIp" || kind == "BlockedIp" || kind == "Certificate";
}

bool given_as_file(const platform::json::Json& body, std::string_view property) {
  const auto* v = platform::json::find(body, property);
  if (v == nullptr) return false;
  const auto* type = platform::json::find(*v, "@type");
  return type != nullptr && type->is_string() && type->get<std::string>() == "File";
}

Step registry_spot_check(Context& ctx, std::stop_token st) {
  auto rows = await_state(ctx.state->sample_registry_objects(), st);
  if (!rows) return std::unexpected(std::move(rows.error()));
  if (rows->empty()) return {};
  std::vector<model::RegistryRef> refs;
  for (const auto& row : *rows) refs.push_back(model::RegistryRef{row.key.object, row.key.id});
  auto answers = target_call(ctx, [&] { return ctx.target->read_registry(refs); }, st);
  if (!answers) return std::unexpected(std::move(answers.error()));
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const auto& row = (*rows)[i];
    const bool present = i < answers->size() && (*answers)[i].has_value();
    if (!present) {
      if (tolerated_missing(row.key.object)) continue;
      return fail(fmt::format("registry object {} recorded in the state database is missing from the target",
                              row.key.display()));
    }
    const auto& body = *(*answers)[i];
    if (row.stored_hash && state::content_hash(body.dump()) == *row.stored_hash) continue;
    if (bare_kind(row.key.object) == "Certificate" && given_as_file(body, "certificate") && given_as_file(body, "privateKey")) {
      continue;
    }
    return fail(fmt::format(
        "registry object {} in the target differs from the one this tool wrote; is this the right target store?",
        row.key.display()));
  }
  return {};
}

Step target_state(Context& ctx, std::stop_token st) {
  auto recorded_text = meta(ctx, MetaKey::TargetSchemaVersion, st);
  if (!recorded_text) return std::unexpected(std::move(recorded_text.error()));
  std::optional<uint64_t> recorded;
  if (*recorded_text) {
    recorded = parse_schema_version(**recorded_text);
    if (!recorded) return fail(fmt::format("invalid target schema version {} in state", **recorded_text));
  }
  auto inspected = target_call(ctx, [&] { return ctx.target->inspect(); }, st);
  if (!inspected) return std::unexpected(std::move(inspected.error()));
  using Kind = model::TargetState::Kind;
  switch (inspected->kind) {
    case Kind::Foreign:
      return fail("the target store contains data that was not written by this tool");
    case Kind::Empty: {
      if (recorded) {
        return fail(
            "the target store is empty but the state database records earlier progress; use a new --state directory");
      }
      auto prepared = target_call(ctx, [&] { return ctx.target->prepare(); }, st);
      if (!prepared) return prepared;
      auto again = target_call(ctx, [&] { return ctx.target->inspect(); }, st);
      if (!again) return std::unexpected(std::move(again.error()));
      if (again->kind != Kind::Initialized) {
        return fail(fmt::format("target store is not initialized after preparing it ({})", again->name()));
      }
      return set_meta(ctx, MetaKey::TargetSchemaVersion, std::to_string(again->schema_version), st);
    }
    case Kind::Initialized: {
      const uint64_t v = inspected->schema_version;
      if (!recorded) {
        auto own = target_call(ctx, [&] { return ctx.target->holds_own_claim(); }, st);
        if (!own) return std::unexpected(std::move(own.error()));
        if (!*own) return fail("the target store is not empty; the first run requires an empty target");
        return set_meta(ctx, MetaKey::TargetSchemaVersion, std::to_string(v), st);
      }
      if (*recorded != v) return fail(fmt::format("target schema version {} differs from the recorded {}", v, *recorded));
      return registry_spot_check(ctx, st);
    }
  }
  return {};
}

Step claim_generation(Context& ctx, std::stop_token st) {
  auto stored = read_generation_meta(ctx, MetaKey::ClaimGeneration, st);
  if (!stored) return std::unexpected(std::move(stored.error()));
  auto pending = read_generation_meta(ctx, MetaKey::ClaimGenerationPending, st);
  if (!pending) return std::unexpected(std::move(pending.error()));
  auto current = target_call(ctx, [&] { return ctx.target->claim_generation(); }, st);
  if (!current) return std::unexpected(std::move(current.error()));
  if (*current && *current != *stored && *current != *pending) return fail(std::string(kClaimRefused));

  const model::ClaimGeneration fresh = new_generation();
  if (auto w = set_meta(ctx, MetaKey::ClaimGenerationPending, format_generation(fresh), st); !w) return w;
  retry::RetryState retry_state(ctx.settings.retry);
  while (true) {
    auto swapped = ctx.target->swap_claim_generation(*current, fresh);
    if (swapped) {
      if (!*swapped) return fail(std::string(kClaimRefused));
      return set_meta(ctx, MetaKey::ClaimGeneration, format_generation(fresh), st);
    }
    auto now = target_call(ctx, [&] { return ctx.target->claim_generation(); }, st);
    if (!now) return std::unexpected(std::move(now.error()));
    if (*now == fresh) return set_meta(ctx, MetaKey::ClaimGeneration, format_generation(fresh), st);
    if (*now != *current) return fail(std::string(kClaimRefused));
    if (!retry_state.backoff(swapped.error(), st)) return std::unexpected(RunError::store(std::move(swapped.error())));
  }
}

std::expected<std::map<uint32_t, uint64_t>, RunError> account_snapshot(Context& ctx, std::stop_token st) {
  auto listed = target_call(ctx, [&] { return ctx.source->accounts(); }, st);
  if (!listed) return std::unexpected(std::move(listed.error()));
  std::map<uint32_t, uint64_t> out;
  for (const auto& e : *listed) out[e.account_id] = e.change_position;
  return out;
}

Step observation_window(Context& ctx, std::stop_token st) {
  const auto window = ctx.settings.final_observation;
  const uint64_t seconds = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(window).count());
  const char* version = ctx.settings.rollback ? "v1" : "v0.16";
  const char* command = ctx.settings.rollback ? "rollback" : "run --final";
  TW_INFO(kTarget, fmt::format("watching the source change counters to make sure {} is stopped", version),
          {"seconds", seconds});
  auto first = account_snapshot(ctx, st);
  if (!first) return std::unexpected(std::move(first.error()));
  if (ctx.shutdown.flag().wait_for(window, st)) return std::unexpected(RunError::interrupted());
  auto opened = target_call(ctx, [&] { return ctx.source->blob_store(); }, st);
  if (!opened) return opened;
  auto second = account_snapshot(ctx, st);
  if (!second) return std::unexpected(std::move(second.error()));
  if (*first != *second) {
    return fail(fmt::format("source change counters moved during the {} second observation window; stop every {} node "
                            "before {}",
                            seconds, version, command));
  }
  return {};
}

}  // namespace

std::expected<std::optional<model::ClaimGeneration>, RunError> read_generation_meta(Context& ctx, state::MetaKey key,
                                                                                    std::stop_token st) {
  auto text = meta(ctx, key, st);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::optional<model::ClaimGeneration>();
  return parse_generation(**text);
}

std::expected<void, RunError> check_store_definition(Context& ctx, state::MetaKey key,
                                                     const std::optional<std::string>& expected,
                                                     std::string_view label, std::stop_token st) {
  if (!expected) return {};
  auto recorded = meta(ctx, key, st);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  if (*recorded) {
    if (**recorded == *expected) return {};
    return fail(fmt::format("the {} store definition differs from the one recorded in the state database", label));
  }
  return set_meta(ctx, key, *expected, st);
}

std::expected<void, RunError> preflight_target(Context& ctx, std::stop_token st) {
  // 1. Final-run guard.
  auto final_done = meta(ctx, MetaKey::FinalDone, st);
  if (!final_done) return std::unexpected(std::move(final_done.error()));
  const bool forced_after_final = final_done->has_value();
  if (forced_after_final && !ctx.settings.force_after_final) {
    return fail("the final run has already completed and v1 may be live; use --force-after-final to write anyway");
  }
  // 2. Store definitions.
  if (auto s = check_store_definition(ctx, MetaKey::SourceDefHash, ctx.settings.source_def_hash, "source", st); !s)
    return s;
  if (auto s = check_store_definition(ctx, MetaKey::TargetDefHash, ctx.settings.target_def_hash, "target", st); !s)
    return s;
  // 3. Source store.
  if (ctx.settings.source_store) {
    if (auto s = set_meta(ctx, MetaKey::SourceStore, *ctx.settings.source_store, st); !s) return s;
  }
  // 4. Data categories. The selection is recorded by the run loop once the
  // run has ended ok: a failed run leaves the previous selection on record.
  const std::string current = model::Category::join_names(ctx.settings.categories);
  auto recorded = meta(ctx, MetaKey::Categories, st);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  if (*recorded && **recorded != current) {
    TW_WARN(kTarget,
            "data categories changed since the previous run; newly included categories are copied for every "
            "account by this run, and data of excluded categories stays in the target as last copied",
            {"recorded", **recorded}, {"current", current});
  }
  // 5. Tool version.
  if (auto s = set_meta(ctx, MetaKey::ToolVersion, std::string(kToolVersion), st); !s) return s;
  // 6. Creation time.
  auto created = meta(ctx, MetaKey::CreatedAt, st);
  if (!created) return std::unexpected(std::move(created.error()));
  if (!*created) {
    if (auto s = set_meta(ctx, MetaKey::CreatedAt, std::to_string(state::sqlite::now_seconds()), st); !s) return s;
  }
  // 7. Target state and schema version.
  if (auto s = target_state(ctx, st); !s) return s;
  // 8. Claim generation.
  if (auto s = claim_generation(ctx, st); !s) return s;
  // 9. Observation window.
  if (ctx.settings.mode == state::RunMode::Final || ctx.settings.rollback) {
    if (ctx.settings.final_observation > std::chrono::milliseconds::zero()) {
      if (auto s = observation_window(ctx, st); !s) return s;
    }
  }
  // 10. Clearing the completed-final-run mark.
  if (forced_after_final) {
    if (auto s = await_state(ctx.state->delete_meta(), st); !s) return s;
    TW_WARN(kTarget,
            "the completed final run is no longer marked done because this run writes to the target again; run "
            "--final again before starting v1");
  }
  return {};
}

}  // namespace migrate::orchestrator::preflight
