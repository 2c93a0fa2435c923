#include "migrate/orchestrator/verify/account.h"

#include <fmt/format.h>

#include <unordered_set>

#include "migrate/orchestrator/account_job_shaping.h"
#include "migrate/orchestrator/verify/account_log.h"
#include "migrate/orchestrator/verify/blob_references.h"
#include "migrate/orchestrator/verify/object_compare.h"
#include "migrate/orchestrator/verify/quota.h"
#include "platform/fault/fault_point.h"

namespace migrate::orchestrator::verify {

namespace {

using C = model::Collection;

struct ComparedCollection {
  C collection;
  model::Category category;
};

// The collections compared object by object, in the order compared.
constexpr ComparedCollection kComparedCollections[] = {
    {C::Mailbox, model::Category::Mail},        {C::Calendar, model::Category::Calendars},
    {C::AddressBook, model::Category::Contacts}, {C::FileNode, model::Category::Files},
    {C::Identity, model::Category::Identities}, {C::SieveScript, model::Category::Sieve},
    {C::Email, model::Category::Mail},          {C::EmailSubmission, model::Category::Mail},
    {C::CalendarEvent, model::Category::Calendars},
    {C::CalendarEventNotification, model::Category::Calendars},
    {C::ContactCard, model::Category::Contacts},
};

std::vector<uint8_t> verify_scan_position(uint32_t id) {
  return {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8),
          static_cast<uint8_t>(id)};
}

// The page as the page check reads it: the id the scan advanced to is the
// larger of the last object's id and the answered position.
job::SourcePage verify_checked_page(model::ScanPage& page) {
  job::SourcePage out{page.batch.collection, std::move(page.batch.objects), std::nullopt};
  if (!out.records.empty()) out.advanced_to = out.records.back().document_id;
  if (page.next && page.next->size() == 4) {
    const auto& p = *page.next;
    const uint32_t next = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    if (!out.advanced_to || next > *out.advanced_to) out.advanced_to = next;
  }
  return out;
}

// One page of a collection walk; none at the end of the walk.
std::expected<std::optional<job::SourcePage>, RunError> next_collection_page(VerifyShared& shared,
                                                                             model::Source& side,
                                                                             uint32_t account_id, C collection,
                                                                             std::optional<uint32_t>& cursor,
                                                                             std::stop_token st) {
  if (shared.shutdown.is_requested()) return std::unexpected(RunError::interrupted());
  std::optional<std::vector<uint8_t>> after;
  if (cursor) after = verify_scan_position(*cursor);
  const uint32_t limit = shared.page_size();
  auto page = retry::with_retry(
      shared.settings.retry, [&] { return side.scan_records(account_id, collection, after, limit); }, st);
  if (!page) return std::unexpected(RunError::store(std::move(page.error())));
  platform::fault::fault_point("verify-page");
  job::SourcePage checked = verify_checked_page(*page);
  auto next = job::check_source_page(checked, collection, cursor);
  if (!next) return std::unexpected(RunError::store(std::move(next.error())));
  if (!*next) return std::optional<job::SourcePage>();
  cursor = **next;
  return std::optional<job::SourcePage>(std::move(checked));
}

std::expected<void, RunError> check_blobs(VerifyShared& shared, C collection, const model::ObjectBatch& target,
                                          MismatchRecorder& recorder, std::stop_token st) {
  std::vector<model::BlobHash> hashes;
  std::vector<uint32_t> holders;
  for (const auto& object : target.objects) {
    if (auto hash = compared_blob(collection, object)) {
      hashes.push_back(*hash);
      holders.push_back(object.document_id);
    }
  }
  if (hashes.empty()) return {};
  // No allowance: the first lookup that fails for good ends the comparison.
  auto outcomes = check_blob_references(shared.settings.retry, *shared.target, hashes, 0, st);
  if (!outcomes) return std::unexpected(RunError::store(std::move(outcomes.error())));
  for (std::size_t i = 0; i < outcomes->size(); ++i) {
    if (!std::get<bool>((*outcomes)[i])) recorder.differs(holders[i], {"blob"}, "", false);
  }
  return {};
}

// The script text: the blob's first bytes, as many as the recorded size.
std::optional<std::vector<uint8_t>> script_text(const std::optional<model::Bytes>& blob, uint32_t size) {
  if (!blob || !*blob) return std::nullopt;
  const auto& bytes = **blob;
  const std::size_t length = std::min<std::size_t>(bytes.size(), size);
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

std::expected<void, RunError> compare_scripts(VerifyShared& shared, const model::ObjectBatch& source,
                                              const model::ObjectBatch& target, MismatchRecorder& recorder,
                                              std::stop_token st) {
  for (const auto& object : source.objects) {
    auto found = std::find_if(target.objects.begin(), target.objects.end(),
                              [&](const auto& t) { return t.document_id == object.document_id; });
    if (found == target.objects.end()) continue;
    auto source_script = script_blob(object);
    auto target_script = script_blob(*found);
    std::optional<std::vector<uint8_t>> source_text, target_text;
    if (source_script) {
      auto blob = retry::with_retry(
          shared.settings.retry, [&] { return shared.source->read_blob(source_script->first); }, st);
      if (!blob) return std::unexpected(RunError::store(std::move(blob.error())));
      source_text = script_text(*blob, source_script->second);
    }
    if (target_script) {
      auto blob = retry::with_retry(
          shared.settings.retry, [&] { return shared.target->read_blob(target_script->first); }, st);
      if (!blob) return std::unexpected(RunError::store(std::move(blob.error())));
      target_text = script_text(*blob, target_script->second);
    }
    if (!source_text || !target_text || *source_text != *target_text) {
      recorder.differs(object.document_id, {"script"}, "", false);
    }
  }
  return {};
}

std::string checkpoint_text(const int64_t* checkpoint) {
  return checkpoint ? fmt::format("Some({})", *checkpoint) : std::string("None");
}

template <class T>
bool same_carried(const model::Carried<T>& a, const model::Carried<T>& b) {
  return a == b;
}

// The decoded lists are the adapters' own forms: equal when carried alike,
// with a value on both sides or on neither.
template <class T>
bool same_carried_lists(const model::Carried<T>& a, const model::Carried<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->has_value() == b->has_value();
}

// The number of push subscriptions a decoded list holds: an absent list
// holds none, as does an empty one.
std::optional<std::size_t> push_subscription_count(const std::optional<model::PushSubscriptionList>& list) {
  if (!list) return 0;
  return std::visit([](const auto& subscriptions) { return subscriptions.size(); }, *list);
}

// A list of push subscriptions: the version 0.16 adapter answers an empty
// list for an account without subscriptions, the version 1 adapter none;
// both mean that the account has none. Lists of other forms are compared as
// the other decoded lists are.
bool same_push_subscriptions(const model::Carried<model::PushSubscriptionList>& a,
                             const model::Carried<model::PushSubscriptionList>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  const auto count_a = push_subscription_count(*a);
  const auto count_b = push_subscription_count(*b);
  if (!count_a || !count_b) return same_carried_lists(a, b);
  return *count_a == *count_b;
}

std::expected<void, RunError> compare_pointers(VerifyShared& shared, uint32_t account_id, MismatchSink& findings,
                                               std::stop_token st) {
  auto source = retry::with_retry(shared.settings.retry, [&] { return shared.source->account_pointers(account_id); }, st);
  if (!source) return std::unexpected(RunError::store(std::move(source.error())));
  auto target = retry::with_retry(shared.settings.retry, [&] { return shared.target->account_pointers(account_id); }, st);
  if (!target) return std::unexpected(RunError::store(std::move(target.error())));
  source->retain_categories(shared.settings.categories);
  target->retain_categories(shared.settings.categories);
  std::string differing;
  auto add = [&](bool same, std::string_view name) {
    if (same) return;
    if (!differing.empty()) differing += ", ";
    differing += name;
  };
  add(same_carried(source->active_script, target->active_script), "activeScript");
  add(same_carried(source->default_calendar, target->default_calendar), "defaultCalendar");
  add(same_carried(source->default_address_book, target->default_address_book), "defaultAddressBook");
  add(same_carried(source->identity_addresses, target->identity_addresses), "identityAddresses");
  add(same_carried_lists(source->participant_identities, target->participant_identities), "participantIdentities");
  add(same_push_subscriptions(source->push_subscriptions, target->push_subscriptions), "pushSubscriptions");
  if (!differing.empty()) findings.push(verify_item("account pointers differ in the target: " + differing));
  return {};
}

std::expected<void, RunError> compare_share_notifications(VerifyShared& shared, uint32_t account_id,
                                                          MismatchSink& findings, std::stop_token st) {
  const uint32_t page = shared.page_size();
  MismatchRecorder budget(findings, C::Email);
  std::optional<uint64_t> cursor;
  while (true) {
    if (shared.shutdown.is_requested()) return std::unexpected(RunError::interrupted());
    auto source = retry::with_retry(
        shared.settings.retry, [&] { return shared.source->share_notifications(account_id, cursor, page); }, st);
    if (!source) return std::unexpected(RunError::store(std::move(source.error())));
    auto target = retry::with_retry(
        shared.settings.retry, [&] { return shared.target->share_notifications(account_id, cursor, page); }, st);
    if (!target) return std::unexpected(RunError::store(std::move(target.error())));
    std::optional<uint64_t> bound;
    for (const auto* side : {&*source, &*target}) {
      if (side->size() < page || side->empty()) continue;
      const uint64_t last = side->back().change_id;
      bound = bound ? std::min(*bound, last) : last;
    }
    auto within = [&](uint64_t id) { return !bound || id <= *bound; };
    std::size_t i = 0, j = 0;
    while (true) {
      const bool has_source = i < source->size() && within((*source)[i].change_id);
      const bool has_target = j < target->size() && within((*target)[j].change_id);
      if (!has_source && !has_target) break;
      if (has_source && (!has_target || (*source)[i].change_id < (*target)[j].change_id)) {
        budget.unnamed_mismatch(fmt::format("share notification {} is missing in the target", (*source)[i].change_id),
                                false);
        ++i;
      } else if (has_target && (!has_source || (*target)[j].change_id < (*source)[i].change_id)) {
        if (shared.final_done) {
          budget.unnamed_mismatch(
              fmt::format("share notification {} is present in the target but not in the source", (*target)[j].change_id),
              false);
        }
        ++j;
      } else {
        if ((*source)[i].value != (*target)[j].value) {
          budget.unnamed_mismatch(fmt::format("share notification {} differs in the target", (*source)[i].change_id),
                                  false);
        }
        ++i;
        ++j;
      }
    }
    if (!bound) break;
    cursor = bound;
  }
  budget.summarise_as(fmt::format("{} more share notifications differ in the target", budget.not_listed()));
  return {};
}

}  // namespace

model::ReportItem verify_item(std::string message) {
  model::ReportItem item;
  item.message = std::move(message);
  item.category = model::ReportCategory::Mismatch;
  item.severity = model::Severity::Verify;
  return item;
}

std::expected<void, RunError> compare_collection(VerifyShared& shared, const ExplanationIndex& explanations,
                                                 MismatchSink& findings, uint32_t account_id, C collection,
                                                 std::stop_token st) {
  MismatchRecorder recorder(findings, collection);
  std::unordered_set<uint32_t> source_ids;
  std::optional<uint32_t> cursor;
  while (true) {
    auto page = next_collection_page(shared, *shared.source, account_id, collection, cursor, st);
    if (!page) return std::unexpected(std::move(page.error()));
    if (!*page) break;
    model::ObjectBatch source{collection, std::move((*page)->records)};
    std::vector<uint32_t> ids;
    source.ids(ids);
    source_ids.insert(ids.begin(), ids.end());
    auto target = retry::with_retry(
        shared.settings.retry, [&] { return shared.target->read_objects(account_id, collection, ids); }, st);
    if (!target) return std::unexpected(RunError::store(std::move(target.error())));
    if (shared.comparison == nullptr) {
      return std::unexpected(
          RunError::store(model::Error::fatal("the object comparison needs the comparison rules of the stores")));
    }
    if (auto compared = compare_objects(*shared.comparison, source, target->batch, explanations, recorder);
        !compared) {
      return std::unexpected(RunError::store(std::move(compared.error())));
    }
    if (collection == C::Email || collection == C::FileNode) {
      if (auto checked = check_blobs(shared, collection, target->batch, recorder, st); !checked) return checked;
    }
    if (collection == C::SieveScript) {
      if (auto checked = compare_scripts(shared, source, target->batch, recorder, st); !checked) return checked;
    }
  }
  cursor.reset();
  while (true) {
    auto page = next_collection_page(shared, *shared.target, account_id, collection, cursor, st);
    if (!page) return std::unexpected(std::move(page.error()));
    if (!*page) break;
    for (const auto& object : (*page)->records) {
      if (!source_ids.contains(object.document_id)) recorder.extra_in_target(object.document_id);
    }
  }
  recorder.summarise_as(fmt::format("{} more {} mismatches are not listed", recorder.not_listed(),
                                    model::collection_name(collection)));
  return {};
}

std::expected<void, RunError> verify_account(VerifyShared& shared, const SelectedAccount& account,
                                             MismatchSink& findings, std::stop_token st) {
  const uint32_t account_id = account.entry.account_id;
  const int64_t* checkpoint = account.row && account.row->checkpoint ? &*account.row->checkpoint : nullptr;
  if (checkpoint == nullptr || static_cast<uint64_t>(*checkpoint) != account.entry.change_position) {
    findings.push(verify_item(fmt::format("account is not up to date: checkpoint {}, source change counter {}",
                                          checkpoint_text(checkpoint), account.entry.change_position)));
  }

  state::ReportFilter filter;
  filter.account = account_id;
  auto rows = shared.state->report_rows(filter).await_reply(st);
  if (!rows) return std::unexpected(RunError::state(std::move(rows.error())));
  const ExplanationIndex explanations = ExplanationIndex::build(
      *rows, RunWindow{account.row ? account.row->full_run : std::nullopt, shared.accepted_errors});

  for (const auto& compared : kComparedCollections) {
    if (!shared.selected(compared.category)) continue;
    if (auto done = compare_collection(shared, explanations, findings, account_id, compared.collection, st); !done) {
      return done;
    }
  }
  if (auto done = compare_pointers(shared, account_id, findings, st); !done) return done;
  if (auto done = compare_share_notifications(shared, account_id, findings, st); !done) return done;
  if (checkpoint != nullptr) {
    const uint64_t position = static_cast<uint64_t>(*checkpoint);
    auto last_ids = retry::with_retry(
        shared.settings.retry,
        [&] { return shared.source->change_counters(account_id, account.entry.change_position); }, st);
    if (!last_ids) return std::unexpected(RunError::store(std::move(last_ids.error())));
    if (auto done = log::verify_change_log(shared, account_id, position, *last_ids, explanations, findings, st);
        !done) {
      return done;
    }
    if (auto done = log::verify_counters(shared, account_id, position, findings, st); !done) return done;
  }
  if (shared.settings.final_run && account.row && account.row->phase == state::AccountPhase::Done) {
    if (auto done = check_quota(shared, account_id, findings, st); !done) return done;
  }
  return {};
}

std::expected<void, RunError> account_task(VerifyShared& shared, const SelectedAccount& account, std::stop_token st) {
  MismatchSink findings;
  auto compared = verify_account(shared, account, findings, st);
  if (!compared) {
    const RunError& error = compared.error();
    if (error.kind() != RunError::Kind::Store || error.store_error().error_class() == model::ErrorClass::Fatal) {
      return compared;
    }
    findings.push(verify_item(fmt::format("the account could not be verified: {}", error.store_error().message())));
  }
  shared.accounts_checked.fetch_add(1);
  shared.mismatches.fetch_add(findings.mismatches);
  shared.unexplained.fetch_add(findings.unexplained);
  return record_verify_rows(shared, account.entry.account_id, std::move(findings.items), st);
}

}  // namespace migrate::orchestrator::verify
