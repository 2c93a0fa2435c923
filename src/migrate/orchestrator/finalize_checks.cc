#include <algorithm>
#include <limits>
#include <string>

#include "migrate/orchestrator/account.h"
#include "migrate/orchestrator/context.h"
#include "migrate/orchestrator/finalize.h"
#include "migrate/orchestrator/state_call.h"
#include "platform/text/decimal.h"

namespace migrate::orchestrator::finalize {

std::optional<int64_t> parse_signed(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const uint64_t max_magnitude = uint64_t{std::numeric_limits<int64_t>::max()} + (negative ? 1 : 0);
  auto magnitude = platform::text::parse_decimal_digits(text, max_magnitude);
  if (!magnitude) return std::nullopt;
  if (!negative) return static_cast<int64_t>(*magnitude);
  return *magnitude == 0 ? 0 : static_cast<int64_t>(-(*magnitude - 1)) - 1;
}

std::expected<int64_t, RunError> accepted_errors(Context& ctx, std::stop_token st) {
  auto text = await_state(ctx.state->meta(state::MetaKey::AcceptedErrors), st);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return 0;
  return parse_signed(**text).value_or(0);
}

std::expected<void, RunError> record_accepted_errors(Context& ctx, std::stop_token st) {
  return await_state(ctx.state->set_meta(state::MetaKey::AcceptedErrors, std::to_string(ctx.run_id)), st);
}

std::expected<void, RunError> mark_final_done(Context& ctx, std::stop_token st) {
  return await_state(ctx.state->set_meta(state::MetaKey::FinalDone, std::to_string(state::sqlite::now_seconds())),
                     st);
}

std::expected<uint64_t, RunError> count_missing_objects(Context& ctx, uint32_t account_id,
                                                        model::Collection collection,
                                                        const std::vector<uint32_t>& ids,
                                                        std::vector<uint32_t>& scratch, std::stop_token st) {
  if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
  auto read = ctx.retry([&] { return ctx.source->read_objects(account_id, collection, ids); }, st);
  if (!read) return std::unexpected(RunError::store(std::move(read.error())));
  scratch.clear();
  for (const auto& obj : read->batch.objects) scratch.push_back(obj.document_id);
  for (const auto& item : read->items) {
    const auto* doc = item.object.as_document();
    if (doc && doc->collection == collection && std::binary_search(ids.begin(), ids.end(), doc->id)) {
      scratch.push_back(doc->id);
    }
  }
  std::sort(scratch.begin(), scratch.end());
  scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
  if (scratch.empty()) return 0;
  auto present = ctx.retry([&] { return ctx.target->present_ids(account_id, collection, scratch); }, st);
  if (!present) return std::unexpected(RunError::store(std::move(present.error())));
  uint64_t missing = 0;
  for (uint32_t id : scratch) {
    if (!std::binary_search(present->begin(), present->end(), id)) ++missing;
  }
  return missing;
}

std::expected<uint64_t, RunError> count_outstanding(Context& ctx, std::stop_token st) {
  const model::CategorySet categories =
      ctx.settings.categories & static_cast<model::CategorySet>(~(model::Category(model::Category::Queue).bit() | model::Category(model::Category::Tasks).bit()));
  uint64_t total = 0;

  auto names = await_state(ctx.state->registry_object_names(), st);
  if (!names) return std::unexpected(std::move(names.error()));
  for (const auto& name : *names) {
    if ((categories & model::Category::of_registry_object(name).bit()) == 0) continue;
    auto rows = await_state(ctx.state->registry_objects_of_kind(name), st);
    if (!rows) return std::unexpected(std::move(rows.error()));
    for (const auto& row : *rows) total += row.status == state::RegistryStatus::Error ? 1 : 0;
  }

  auto mark = accepted_errors(ctx, st);
  if (!mark) return std::unexpected(std::move(mark.error()));
  auto account_errors = await_state(ctx.state->count_account_errors(*mark), st);
  if (!account_errors) return std::unexpected(std::move(account_errors.error()));
  total += static_cast<uint64_t>(std::max<int64_t>(*account_errors, 0));

  if ((categories & model::Category(model::Category::Telemetry).bit()) != 0) {
    const int64_t from = *mark == std::numeric_limits<int64_t>::max() ? *mark : *mark + 1;
    for (const char* object : {"span", "metric"}) {
      auto n = await_state(ctx.state->count_object_errors(from, std::numeric_limits<int64_t>::max(), object), st);
      if (!n) return std::unexpected(std::move(n.error()));
      total += static_cast<uint64_t>(std::max<int64_t>(*n, 0));
    }
  }

  const uint32_t page = static_cast<uint32_t>(std::clamp<uint64_t>(ctx.settings.batch_ops, 1, 4'294'967'295u));
  std::optional<state::FailedObject> after;
  std::vector<uint32_t> group;
  std::vector<uint32_t> scratch;
  std::optional<std::pair<uint32_t, model::Collection>> group_key;
  auto close_group = [&]() -> std::expected<void, RunError> {
    if (!group_key || group.empty()) return {};
    std::sort(group.begin(), group.end());
    group.erase(std::unique(group.begin(), group.end()), group.end());
    auto n = count_missing_objects(ctx, group_key->first, group_key->second, group, scratch, st);
    if (!n) return std::unexpected(std::move(n.error()));
    total += *n;
    group.clear();
    return {};
  };
  while (true) {
    if (ctx.shutdown_requested()) return std::unexpected(RunError::interrupted());
    auto rows = await_state(ctx.state->failed_objects(*mark, after, page), st);
    if (!rows) return std::unexpected(std::move(rows.error()));
    for (const auto& f : *rows) {
      if ((categories & account::category_of_collection(f.collection).bit()) == 0) continue;
      const std::pair key{f.account_id, f.collection};
      if (group_key != key || group.size() >= page) {
        if (auto closed = close_group(); !closed) return std::unexpected(std::move(closed.error()));
        group_key = key;
      }
      group.push_back(f.object_id);
    }
    if (rows->size() < page) break;
    after = rows->back();
  }
  if (auto closed = close_group(); !closed) return std::unexpected(std::move(closed.error()));
  return total;
}

}  // namespace migrate::orchestrator::finalize
