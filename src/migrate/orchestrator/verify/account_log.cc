#include "migrate/orchestrator/verify/account_log.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>

#include "migrate/orchestrator/verify/account.h"
#include "migrate/orchestrator/verify/change_compare.h"
#include "migrate/orchestrator/verify/change_log_reader.h"

namespace migrate::orchestrator::verify::log {

namespace {

using K = model::LogKind;

struct ComparedLog {
  K kind;
  model::Category category;
  // The kind's position among the 13 per-kind counters that end the answer
  // of change_counters.
  std::size_t entry;
};

// The change-log kinds in the order compared.
constexpr ComparedLog kComparedLogs[] = {
    {K::VanishedEmail, model::Category::Mail, 9},
    {K::VanishedCalendar, model::Category::Calendars, 10},
    {K::VanishedAddressBook, model::Category::Contacts, 11},
    {K::VanishedFileNode, model::Category::Files, 12},
    {K::Email, model::Category::Mail, 0},
    {K::Thread, model::Category::Mail, 1},
    {K::Calendar, model::Category::Calendars, 2},
    {K::AddressBook, model::Category::Contacts, 3},
    {K::FileNode, model::Category::Files, 4},
    {K::Identity, model::Category::Identities, 5},
    {K::EmailSubmission, model::Category::Mail, 6},
    {K::SieveScript, model::Category::Sieve, 7},
    {K::CalendarEventNotification, model::Category::Calendars, 8},
};
constexpr std::size_t kLogCounterBase = 14;

std::string optional_id_text(const std::optional<uint64_t>& id) {
  return id ? fmt::format("Some({})", *id) : std::string("None");
}

bool explained_row(const ExplanationIndex& explanations, K kind, uint64_t id) {
  return explanations.has_log_row(static_cast<uint8_t>(kind), id);
}

// Steps back from the source's newest id over the rows earlier runs
// explained; the id reached, or none.
std::expected<std::optional<uint64_t>, RunError> skip_explained_changes(VerifyShared& shared, uint32_t account_id,
                                                                        K kind, std::optional<uint64_t> id,
                                                                        const ExplanationIndex& explanations,
                                                                        std::stop_token st) {
  while (id && explained_row(explanations, kind, *id)) {
    if (*id == 0) return std::optional<uint64_t>();
    const uint64_t below = *id - 1;
    auto older = retry::with_retry(
        shared.settings.retry, [&] { return shared.source->change_log_query(account_id, kind, below); }, st);
    if (!older) return std::unexpected(RunError::store(std::move(older.error())));
    id = *older;
  }
  return id;
}

std::expected<void, RunError> compare_last_ids(VerifyShared& shared, uint32_t account_id, K kind, uint64_t bound,
                                               const ExplanationIndex& explanations, MismatchRecorder& recorder,
                                               std::stop_token st) {
  auto source = retry::with_retry(
      shared.settings.retry, [&] { return shared.source->change_log_query(account_id, kind, bound); }, st);
  if (!source) return std::unexpected(RunError::store(std::move(source.error())));
  auto target = retry::with_retry(
      shared.settings.retry, [&] { return shared.target->change_log_query(account_id, kind, bound); }, st);
  if (!target) return std::unexpected(RunError::store(std::move(target.error())));
  if (*source == *target) return {};
  bool explained = false;
  if (*source && explained_row(explanations, kind, **source)) {
    auto reached = skip_explained_changes(shared, account_id, kind, *source, explanations, st);
    if (!reached) return std::unexpected(std::move(reached.error()));
    explained = *reached == *target;
  }
  recorder.changelog_mismatch(kind,
                              fmt::format("last change id {} in the target, {} in the source",
                                          optional_id_text(*target), optional_id_text(*source)),
                              explained);
  return {};
}

std::expected<void, RunError> compare_rows(VerifyShared& shared, uint32_t account_id, K kind, uint64_t bound,
                                           const ExplanationIndex& explanations, MismatchRecorder& recorder,
                                           std::stop_token st) {
  auto make_reader = [&](model::Source* side) {
    ChangeLogReader reader;
    reader.source = side;
    reader.account_id = account_id;
    reader.collection = kind;
    reader.to = bound;
    reader.page_limit = shared.page_size();
    reader.policy = shared.settings.retry;
    return reader;
  };
  ChangeLogReader source = make_reader(shared.source);
  ChangeLogReader target = make_reader(shared.target);
  std::optional<uint64_t> source_last, target_last;
  while (true) {
    if (shared.shutdown.is_requested()) return std::unexpected(RunError::interrupted());
    auto s = source.next(st);
    if (!s) return std::unexpected(std::move(s.error()));
    auto t = target.next(st);
    if (!t) return std::unexpected(std::move(t.error()));
    const model::LogRow* sr = *s;
    const model::LogRow* tr = *t;
    if (sr == nullptr && tr == nullptr) break;
    if (sr != nullptr && (tr == nullptr || sr->change_id < tr->change_id)) {
      recorder.changelog_mismatch(kind, fmt::format("row {} is missing in the target", sr->change_id),
                                  explained_row(explanations, kind, sr->change_id));
      source_last = sr->change_id;
      source.rows.pop_front();
    } else if (tr != nullptr && (sr == nullptr || tr->change_id < sr->change_id)) {
      recorder.changelog_mismatch(kind, fmt::format("row {} is not in the source", tr->change_id), false);
      target_last = tr->change_id;
      target.rows.pop_front();
    } else {
      if (!same_change(*sr, *tr)) {
        recorder.changelog_mismatch(kind, fmt::format("row {} differs in the target", sr->change_id), false);
      }
      source_last = sr->change_id;
      target_last = tr->change_id;
      source.rows.pop_front();
      target.rows.pop_front();
    }
  }
  if (source_last != target_last) {
    const bool explained = source_last && explained_row(explanations, kind, *source_last) &&
                           (!target_last || *target_last < *source_last);
    recorder.changelog_mismatch(kind,
                                fmt::format("last change id {} in the target, {} in the source",
                                            optional_id_text(target_last), optional_id_text(source_last)),
                                explained);
  }
  return {};
}

model::Category collection_category(model::Collection c) {
  using C = model::Collection;
  switch (c) {
    case C::Email:
    case C::Mailbox:
    case C::EmailSubmission: return model::Category::Mail;
    case C::Identity: return model::Category::Identities;
    case C::SieveScript: return model::Category::Sieve;
    case C::Calendar:
    case C::CalendarEvent:
    case C::CalendarEventNotification: return model::Category::Calendars;
    case C::AddressBook:
    case C::ContactCard: return model::Category::Contacts;
    case C::FileNode: return model::Category::Files;
    default: return model::Category::Settings;
  }
}

}  // namespace

std::expected<void, RunError> verify_change_log(VerifyShared& shared, uint32_t account_id, uint64_t checkpoint,
                                                const model::ChangeCounters& last_ids,
                                                const ExplanationIndex& explanations, MismatchSink& findings,
                                                std::stop_token st) {
  MismatchRecorder recorder(findings, model::Collection::Email);
  for (const auto& log : kComparedLogs) {
    if (!shared.selected(log.category)) continue;
    const uint64_t bound = std::min(checkpoint, last_ids[kLogCounterBase + log.entry]);
    auto done = shared.settings.full
                    ? compare_rows(shared, account_id, log.kind, bound, explanations, recorder, st)
                    : compare_last_ids(shared, account_id, log.kind, bound, explanations, recorder, st);
    if (!done) return done;
  }
  recorder.summarise_as(fmt::format("{} more changelog mismatches are not listed", recorder.not_listed()));
  return {};
}

std::expected<void, RunError> verify_counters(VerifyShared& shared, uint32_t account_id, uint64_t checkpoint,
                                              MismatchSink& findings, std::stop_token st) {
  auto source = retry::with_retry(shared.settings.retry, [&] { return shared.source->account_counters(account_id); }, st);
  if (!source) return std::unexpected(RunError::store(std::move(source.error())));
  auto target = retry::with_retry(shared.settings.retry, [&] { return shared.target->account_counters(account_id); }, st);
  if (!target) return std::unexpected(RunError::store(std::move(target.error())));
  const uint64_t required = std::min(checkpoint, source->change_counter);
  if (target->change_counter < required) {
    findings.push(verify_item(fmt::format("change counter {} in the target is below {}", target->change_counter, required)));
  }
  using C = model::Collection;
  for (std::size_t i = 0; i < model::COLLECTION_COUNT; ++i) {
    const auto c = static_cast<C>(i);
    if (c == C::Thread || c == C::PushSubscription || c == C::Principal) continue;
    if (!shared.selected(collection_category(c))) continue;
    const auto& wanted = source->collection_counters[i];
    const uint32_t held = target->collection_counters[i].value_or(0);
    if (wanted && held < *wanted) {
      findings.push(verify_item(fmt::format("{} document id counter {} in the target is below {}",
                                            model::collection_name(c), held, *wanted)));
    }
  }
  if (shared.selected(model::Category::Mail)) {
    std::map<uint32_t, uint32_t> target_uids(target->id_counters.begin(), target->id_counters.end());
    for (const auto& [mailbox, counter] : source->id_counters) {
      if (counter == 0) continue;
      auto it = target_uids.find(mailbox);
      const uint32_t held = it == target_uids.end() ? 0 : it->second;
      if (held < counter) {
        findings.push(verify_item(
            fmt::format("mailbox {} UID counter {} in the target is below {}", mailbox, held, counter)));
      }
    }
  }
  return {};
}

}  // namespace migrate::orchestrator::verify::log
