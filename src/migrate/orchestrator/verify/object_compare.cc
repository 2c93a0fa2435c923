#include "migrate/orchestrator/verify/object_compare.h"

#include <fmt/format.h>

#include <unordered_map>
#include <variant>

#include "migrate/orchestrator/verify/dead_properties.h"
#include "migrate/orchestrator/verify/keywords.h"
#include "model/records/comparable.h"

namespace migrate::orchestrator::verify {

namespace {

using model::records::comparable_record;

model::Error comparison_not_available(model::Collection collection) {
  return model::Error::fatal(
      fmt::format("the comparison of {} objects is not yet available", model::collection_name(collection)));
}

bool holds_missing(const std::vector<model::Explanation>& list) {
  for (const auto& e : list)
    if (e.kind == model::Explanation::Kind::Missing) return true;
  return false;
}

// The per-kind steps of the comparison. `align` lets a record brought from
// another form take the fields its form does not hold from its pair; only
// the calendar events need it.
struct NoAlignment {
  template <class Record>
  static void align(Record&, bool, Record&, bool) {}
};

template <class Record>
struct KindSteps;

template <>
struct KindSteps<rec::Mailbox> : NoAlignment {
  static void diff(const model::ComparisonRules&, const rec::Mailbox& a, const rec::Mailbox& b, FieldList& out) {
    diff_mailbox(a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::Mailbox& copy, const model::Explanation& e,
                      const rec::Mailbox& target) {
    explain_mailbox(copy, e, target.role.has_value());
  }
};
template <>
struct KindSteps<rec::Identity> : NoAlignment {
  static void diff(const model::ComparisonRules&, const rec::Identity& a, const rec::Identity& b, FieldList& out) {
    diff_identity(a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::Identity&, const model::Explanation&, const rec::Identity&) {}
};
template <>
struct KindSteps<rec::EmailSubmission> : NoAlignment {
  static void diff(const model::ComparisonRules&, const rec::EmailSubmission& a, const rec::EmailSubmission& b,
                   FieldList& out) {
    diff_email_submission(a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::EmailSubmission&, const model::Explanation&,
                      const rec::EmailSubmission&) {}
};
template <>
struct KindSteps<rec::SieveScript> : NoAlignment {
  static void diff(const model::ComparisonRules&, const rec::SieveScript& a, const rec::SieveScript& b,
                   FieldList& out) {
    diff_sieve_script(a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::SieveScript&, const model::Explanation&,
                      const rec::SieveScript&) {}
};
template <>
struct KindSteps<rec::Email> : NoAlignment {
  static void diff(const model::ComparisonRules& rules, const rec::Email& a, const rec::Email& b, FieldList& out) {
    diff_email(rules, a, b, out);
  }
  static void explain(const model::ComparisonRules& rules, rec::Email& copy, const model::Explanation& e,
                      const rec::Email& target) {
    explain_email(rules, copy, e, target);
  }
};
template <>
struct KindSteps<rec::Calendar> : NoAlignment {
  static void diff(const model::ComparisonRules&, const rec::Calendar& a, const rec::Calendar& b, FieldList& out) {
    diff_calendar(a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::Calendar& copy, const model::Explanation& e,
                      const rec::Calendar&) {
    explain_calendar(copy, e);
  }
};
template <>
struct KindSteps<rec::AddressBook> : NoAlignment {
  static void diff(const model::ComparisonRules&, const rec::AddressBook& a, const rec::AddressBook& b,
                   FieldList& out) {
    diff_address_book(a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::AddressBook& copy, const model::Explanation& e,
                      const rec::AddressBook&) {
    explain_dead_properties(copy.dead_properties, e);
  }
};
template <>
struct KindSteps<rec::FileNode> : NoAlignment {
  static void diff(const model::ComparisonRules&, const rec::FileNode& a, const rec::FileNode& b, FieldList& out) {
    diff_file_node(a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::FileNode& copy, const model::Explanation& e,
                      const rec::FileNode&) {
    explain_file_node(copy, e);
  }
};
template <>
struct KindSteps<rec::CalendarEvent> {
  // Version 1 event records carry no per-account entries: a converted event
  // takes them from a version 0.16 pair, so that only what both hold counts.
  static void align(rec::CalendarEvent& source, bool source_converted, rec::CalendarEvent& target,
                    bool target_converted) {
    if (source_converted && !target_converted) model::records::align_calendar_event(source, target);
    if (target_converted && !source_converted) model::records::align_calendar_event(target, source);
  }
  static void diff(const model::ComparisonRules& rules, const rec::CalendarEvent& a, const rec::CalendarEvent& b,
                   FieldList& out) {
    diff_calendar_event(rules, a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::CalendarEvent& copy, const model::Explanation& e,
                      const rec::CalendarEvent&) {
    explain_dead_properties(copy.dead_properties, e);
  }
};
template <>
struct KindSteps<rec::CalendarEventNotification> : NoAlignment {
  static void diff(const model::ComparisonRules& rules, const rec::CalendarEventNotification& a,
                   const rec::CalendarEventNotification& b, FieldList& out) {
    diff_event_notification(rules, a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::CalendarEventNotification&, const model::Explanation&,
                      const rec::CalendarEventNotification&) {}
};
template <>
struct KindSteps<rec::ContactCard> : NoAlignment {
  static void diff(const model::ComparisonRules& rules, const rec::ContactCard& a, const rec::ContactCard& b,
                   FieldList& out) {
    diff_contact_card(rules, a, b, out);
  }
  static void explain(const model::ComparisonRules&, rec::ContactCard& copy, const model::Explanation& e,
                      const rec::ContactCard&) {
    explain_dead_properties(copy.dead_properties, e);
  }
};

template <class Record>
model::Result<void> compare_kind(const model::ComparisonRules& rules, const model::ObjectBatch& source,
                                 const model::ObjectBatch& target, const ExplanationIndex& explanations,
                                 MismatchRecorder& recorder) {
  const model::Collection collection = source.collection;
  // Each target record with whether it was brought from another form.
  std::unordered_map<uint32_t, std::pair<Record, bool>> by_id;
  by_id.reserve(target.size());
  for (const auto& object : target.objects) {
    auto record = comparable_record<Record>(object.value);
    if (!record) return std::unexpected(comparison_not_available(collection));
    by_id.insert_or_assign(object.document_id, std::pair{std::move(*record), !object.holds<Record>()});
  }
  for (const auto& object : source.objects) {
    const auto& list = explanations.lookup(collection, object.document_id);
    auto record = comparable_record<Record>(object.value);
    if (!record) return std::unexpected(comparison_not_available(collection));
    auto found = by_id.find(object.document_id);
    if (found == by_id.end()) {
      recorder.missing_in_target(object.document_id, holds_missing(list));
      continue;
    }
    auto& [target_record, target_converted] = found->second;
    KindSteps<Record>::align(*record, !object.holds<Record>(), target_record, target_converted);
    FieldList fields;
    KindSteps<Record>::diff(rules, *record, target_record, fields);
    if (fields.empty()) continue;
    bool explained = false;
    if (!list.empty()) {
      Record copy = *record;
      for (const auto& e : list) KindSteps<Record>::explain(rules, copy, e, target_record);
      FieldList again;
      KindSteps<Record>::diff(rules, copy, target_record, again);
      explained = again.empty();
    }
    std::string detail;
    if constexpr (std::is_same_v<Record, rec::Email>) {
      keyword_difference_detail(rules, record->keywords, target_record.keywords, detail);
    }
    recorder.differs(object.document_id, fields, detail, explained);
  }
  return {};
}

}  // namespace

model::Result<void> compare_objects(const model::ComparisonRules& rules, const model::ObjectBatch& source,
                                    const model::ObjectBatch& target, const ExplanationIndex& explanations,
                                    MismatchRecorder& recorder) {
  if (source.empty()) return {};
  if (target.collection != source.collection || target.empty()) {
    for (const auto& object : source.objects) {
      recorder.missing_in_target(object.document_id,
                                 holds_missing(explanations.lookup(source.collection, object.document_id)));
    }
    return {};
  }
  using C = model::Collection;
  switch (source.collection) {
    case C::Mailbox:
      return compare_kind<rec::Mailbox>(rules, source, target, explanations, recorder);
    case C::Identity:
      return compare_kind<rec::Identity>(rules, source, target, explanations, recorder);
    case C::EmailSubmission:
      return compare_kind<rec::EmailSubmission>(rules, source, target, explanations, recorder);
    case C::SieveScript:
      return compare_kind<rec::SieveScript>(rules, source, target, explanations, recorder);
    case C::Email:
      return compare_kind<rec::Email>(rules, source, target, explanations, recorder);
    case C::Calendar:
      return compare_kind<rec::Calendar>(rules, source, target, explanations, recorder);
    case C::AddressBook:
      return compare_kind<rec::AddressBook>(rules, source, target, explanations, recorder);
    case C::FileNode:
      return compare_kind<rec::FileNode>(rules, source, target, explanations, recorder);
    case C::CalendarEvent:
      return compare_kind<rec::CalendarEvent>(rules, source, target, explanations, recorder);
    case C::CalendarEventNotification:
      return compare_kind<rec::CalendarEventNotification>(rules, source, target, explanations, recorder);
    case C::ContactCard:
      return compare_kind<rec::ContactCard>(rules, source, target, explanations, recorder);
    default:
      return std::unexpected(comparison_not_available(source.collection));
  }
}

std::optional<model::BlobHash> compared_blob(model::Collection collection, const model::SourceObject& object) {
  if (collection == model::Collection::Email) {
    if (auto e = comparable_record<rec::Email>(object.value)) return e->blob_hash;
    return object.blob;
  }
  if (collection == model::Collection::FileNode) {
    if (const auto f = comparable_record<rec::FileNode>(object.value)) {
      if (!f->file) return std::nullopt;
      return f->file->blob_hash;
    }
    return object.has_content ? object.blob : std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::pair<model::BlobHash, uint32_t>> script_blob(const model::SourceObject& object) {
  if (auto s = comparable_record<rec::SieveScript>(object.value)) return std::pair{s->blob_hash, s->size};
  return std::nullopt;
}

}  // namespace migrate::orchestrator::verify
