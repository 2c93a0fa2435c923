#include "migrate/orchestrator/verify/object_compare.h"

#include <fmt/format.h>

#include <unordered_map>
#include <variant>

#include "migrate/orchestrator/verify/comparable_groupware.h"
#include "migrate/orchestrator/verify/dead_properties.h"
#include "migrate/orchestrator/verify/keywords.h"
#include "source_v1/records.h"

namespace migrate::orchestrator::verify {

namespace {

namespace v1rec = source_v1::records;

// The comparable form of a decoded object: the version 0.16 record itself,
// or the version 1 record of the same collection brought to that shape.
template <class Record>
std::optional<Record> comparable_record(const model::ObjectValue& value) {
  if (const auto* r = std::get_if<Record>(&value)) return *r;
  return std::nullopt;
}

template <>
std::optional<rec::Mailbox> comparable_record<rec::Mailbox>(const model::ObjectValue& value) {
  if (const auto* r = std::get_if<rec::Mailbox>(&value)) return *r;
  const auto* v1 = std::get_if<v1rec::MailboxRecord>(&value);
  if (v1 == nullptr) return std::nullopt;
  rec::Mailbox out;
  out.document_id = v1->document_id;
  out.name = v1->name;
  out.parent = v1->parent;
  if (v1->role) out.role = std::string(*v1->role);
  out.sort_order = v1->sort_order;
  out.uid_validity = v1->uid_validity;
  out.subscribers = v1->subscribers;
  for (const auto& [rights, account] : v1->acls) out.acls.emplace_back(account, rights);
  return out;
}

template <>
std::optional<rec::Identity> comparable_record<rec::Identity>(const model::ObjectValue& value) {
  if (const auto* r = std::get_if<rec::Identity>(&value)) return *r;
  const auto* v1 = std::get_if<v1rec::IdentityRecord>(&value);
  if (v1 == nullptr) return std::nullopt;
  return rec::Identity{v1->document_id,
                       v1->name,
                       v1->email,
                       v1->reply_to,
                       v1->bcc,
                       v1->text_signature,
                       v1->html_signature};
}

template <>
std::optional<rec::EmailSubmission> comparable_record<rec::EmailSubmission>(const model::ObjectValue& value) {
  if (const auto* r = std::get_if<rec::EmailSubmission>(&value)) return *r;
  const auto* v1 = std::get_if<v1rec::EmailSubmissionRecord>(&value);
  if (v1 == nullptr) return std::nullopt;
  rec::EmailSubmission out;
  out.document_id = v1->document_id;
  out.ids = v1->ids;
  out.time = v1->time;
  out.number = v1->number;
  out.undo_status = v1->undo_status;
  out.sender = v1->sender;
  out.recipients = v1->recipients;
  out.delivery_status = v1->delivery;
  return out;
}

template <>
std::optional<rec::SieveScript> comparable_record<rec::SieveScript>(const model::ObjectValue& value) {
  if (const auto* r = std::get_if<rec::SieveScript>(&value)) return *r;
  const auto* v1 = std::get_if<v1rec::SieveScriptRecord>(&value);
  if (v1 == nullptr) return std::nullopt;
  rec::SieveScript out;
  out.document_id = v1->document_id;
  out.name = v1->name;
  out.blob_hash = v1->blob_hash;
  out.size = v1->size;
  out.vacation = v1->vacation;
  return out;
}

template <>
std::optional<rec::Email> comparable_record<rec::Email>(const model::ObjectValue& value) {
  if (const auto* r = std::get_if<rec::Email>(&value)) return *r;
  const auto* v1 = std::get_if<v1rec::EmailRecord>(&value);
  if (v1 == nullptr) return std::nullopt;
  rec::Email out;
  out.document_id = v1->document_id;
  out.keywords = v1->keywords;
  out.mailboxes = v1->mailboxes;
  out.header_offset = v1->header_offset;
  out.headers.assign(v1->headers.begin(), v1->headers.end());
  out.change_id = v1->change_id;
  out.received_at = v1->received_at;
  out.blob_hash = v1->blob_hash;
  out.thread_id = v1->thread_id;
  out.size = v1->size;
  return out;
}

// The groupware records of the version 1 source (comparable_groupware.h).
template <class Record, class V1Record, Record (*convert)(const V1Record&)>
std::optional<Record> comparable_groupware_record(const model::ObjectValue& value) {
  if (const auto* r = std::get_if<Record>(&value)) return *r;
  if (const auto* v1 = std::get_if<V1Record>(&value)) return convert(*v1);
  return std::nullopt;
}

template <>
std::optional<rec::Calendar> comparable_record<rec::Calendar>(const model::ObjectValue& value) {
  return comparable_groupware_record<rec::Calendar, v1rec::CalendarRecord, comparable_calendar>(value);
}
template <>
std::optional<rec::AddressBook> comparable_record<rec::AddressBook>(const model::ObjectValue& value) {
  return comparable_groupware_record<rec::AddressBook, v1rec::AddressBookRecord, comparable_address_book>(value);
}
template <>
std::optional<rec::FileNode> comparable_record<rec::FileNode>(const model::ObjectValue& value) {
  return comparable_groupware_record<rec::FileNode, v1rec::FileNodeRecord, comparable_file_node>(value);
}
template <>
std::optional<rec::CalendarEvent> comparable_record<rec::CalendarEvent>(const model::ObjectValue& value) {
  return comparable_groupware_record<rec::CalendarEvent, v1rec::CalendarEventRecord, comparable_calendar_event>(
      value);
}
template <>
std::optional<rec::CalendarEventNotification> comparable_record<rec::CalendarEventNotification>(
    const model::ObjectValue& value) {
  auto out = comparable_groupware_record<rec::CalendarEventNotification, v1rec::CalendarEventNotificationRecord,
                                         comparable_event_notification>(value);
  if (out) normalise_event_notification(*out);
  return out;
}
template <>
std::optional<rec::ContactCard> comparable_record<rec::ContactCard>(const model::ObjectValue& value) {
  return comparable_groupware_record<rec::ContactCard, v1rec::ContactCardRecord, comparable_contact_card>(value);
}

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
  static void diff(const rec::Mailbox& a, const rec::Mailbox& b, FieldList& out) { diff_mailbox(a, b, out); }
  static void explain(rec::Mailbox& copy, const model::Explanation& e, const rec::Mailbox& target) {
    explain_mailbox(copy, e, target.role.has_value());
  }
};
template <>
struct KindSteps<rec::Identity> : NoAlignment {
  static void diff(const rec::Identity& a, const rec::Identity& b, FieldList& out) { diff_identity(a, b, out); }
  static void explain(rec::Identity&, const model::Explanation&, const rec::Identity&) {}
};
template <>
struct KindSteps<rec::EmailSubmission> : NoAlignment {
  static void diff(const rec::EmailSubmission& a, const rec::EmailSubmission& b, FieldList& out) {
    diff_email_submission(a, b, out);
  }
  static void explain(rec::EmailSubmission&, const model::Explanation&, const rec::EmailSubmission&) {}
};
template <>
struct KindSteps<rec::SieveScript> : NoAlignment {
  static void diff(const rec::SieveScript& a, const rec::SieveScript& b, FieldList& out) {
    diff_sieve_script(a, b, out);
  }
  static void explain(rec::SieveScript&, const model::Explanation&, const rec::SieveScript&) {}
};
template <>
struct KindSteps<rec::Email> : NoAlignment {
  static void diff(const rec::Email& a, const rec::Email& b, FieldList& out) { diff_email(a, b, out); }
  static void explain(rec::Email& copy, const model::Explanation& e, const rec::Email& target) {
    explain_email(copy, e, target);
  }
};
template <>
struct KindSteps<rec::Calendar> : NoAlignment {
  static void diff(const rec::Calendar& a, const rec::Calendar& b, FieldList& out) { diff_calendar(a, b, out); }
  static void explain(rec::Calendar& copy, const model::Explanation& e, const rec::Calendar&) {
    explain_calendar(copy, e);
  }
};
template <>
struct KindSteps<rec::AddressBook> : NoAlignment {
  static void diff(const rec::AddressBook& a, const rec::AddressBook& b, FieldList& out) {
    diff_address_book(a, b, out);
  }
  static void explain(rec::AddressBook& copy, const model::Explanation& e, const rec::AddressBook&) {
    explain_dead_properties(copy.dead_properties, e);
  }
};
template <>
struct KindSteps<rec::FileNode> : NoAlignment {
  static void diff(const rec::FileNode& a, const rec::FileNode& b, FieldList& out) { diff_file_node(a, b, out); }
  static void explain(rec::FileNode& copy, const model::Explanation& e, const rec::FileNode&) {
    explain_file_node(copy, e);
  }
};
template <>
struct KindSteps<rec::CalendarEvent> {
  // Version 1 event records carry no per-account entries: a converted event
  // takes them from a version 0.16 pair, so that only what both hold counts.
  static void align(rec::CalendarEvent& source, bool source_converted, rec::CalendarEvent& target,
                    bool target_converted) {
    if (source_converted && !target_converted) align_calendar_event(source, target);
    if (target_converted && !source_converted) align_calendar_event(target, source);
  }
  static void diff(const rec::CalendarEvent& a, const rec::CalendarEvent& b, FieldList& out) {
    diff_calendar_event(a, b, out);
  }
  static void explain(rec::CalendarEvent& copy, const model::Explanation& e, const rec::CalendarEvent&) {
    explain_dead_properties(copy.dead_properties, e);
  }
};
template <>
struct KindSteps<rec::CalendarEventNotification> : NoAlignment {
  static void diff(const rec::CalendarEventNotification& a, const rec::CalendarEventNotification& b,
                   FieldList& out) {
    diff_event_notification(a, b, out);
  }
  static void explain(rec::CalendarEventNotification&, const model::Explanation&,
                      const rec::CalendarEventNotification&) {}
};
template <>
struct KindSteps<rec::ContactCard> : NoAlignment {
  static void diff(const rec::ContactCard& a, const rec::ContactCard& b, FieldList& out) {
    diff_contact_card(a, b, out);
  }
  static void explain(rec::ContactCard& copy, const model::Explanation& e, const rec::ContactCard&) {
    explain_dead_properties(copy.dead_properties, e);
  }
};

template <class Record>
model::Result<void> compare_kind(const model::ObjectBatch& source, const model::ObjectBatch& target,
                                 const ExplanationIndex& explanations, MismatchRecorder& recorder) {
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
    KindSteps<Record>::diff(*record, target_record, fields);
    if (fields.empty()) continue;
    bool explained = false;
    if (!list.empty()) {
      Record copy = *record;
      for (const auto& e : list) KindSteps<Record>::explain(copy, e, target_record);
      FieldList again;
      KindSteps<Record>::diff(copy, target_record, again);
      explained = again.empty();
    }
    std::string detail;
    if constexpr (std::is_same_v<Record, rec::Email>) {
      keyword_difference_detail(record->keywords, target_record.keywords, detail);
    }
    recorder.differs(object.document_id, fields, detail, explained);
  }
  return {};
}

}  // namespace

model::Result<void> compare_objects(const model::ObjectBatch& source, const model::ObjectBatch& target,
                                    const ExplanationIndex& explanations, MismatchRecorder& recorder) {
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
    case C::Mailbox: return compare_kind<rec::Mailbox>(source, target, explanations, recorder);
    case C::Identity: return compare_kind<rec::Identity>(source, target, explanations, recorder);
    case C::EmailSubmission: return compare_kind<rec::EmailSubmission>(source, target, explanations, recorder);
    case C::SieveScript: return compare_kind<rec::SieveScript>(source, target, explanations, recorder);
    case C::Email: return compare_kind<rec::Email>(source, target, explanations, recorder);
    case C::Calendar: return compare_kind<rec::Calendar>(source, target, explanations, recorder);
    case C::AddressBook: return compare_kind<rec::AddressBook>(source, target, explanations, recorder);
    case C::FileNode: return compare_kind<rec::FileNode>(source, target, explanations, recorder);
    case C::CalendarEvent: return compare_kind<rec::CalendarEvent>(source, target, explanations, recorder);
    case C::CalendarEventNotification:
      return compare_kind<rec::CalendarEventNotification>(source, target, explanations, recorder);
    case C::ContactCard: return compare_kind<rec::ContactCard>(source, target, explanations, recorder);
    default: return std::unexpected(comparison_not_available(source.collection));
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
