#include "migrate/orchestrator/verify/field_diff.h"

#include <algorithm>
#include <limits>

#include "migrate/orchestrator/verify/dead_properties.h"
#include "migrate/orchestrator/verify/keywords.h"

namespace migrate::orchestrator::verify {

namespace {

// Equal in stored order, or equal once copies of both are sorted; repeats
// count.
template <class T>
bool same_multiset(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  auto sa = a;
  auto sb = b;
  std::sort(sa.begin(), sa.end());
  std::sort(sb.begin(), sb.end());
  return sa == sb;
}

std::vector<std::pair<uint32_t, std::string>> href_pairs(const std::vector<rec::Href>& hrefs) {
  std::vector<std::pair<uint32_t, std::string>> out;
  out.reserve(hrefs.size());
  for (const auto& h : hrefs) out.emplace_back(h.container_id, h.name);
  return out;
}

bool same_hrefs(const std::vector<rec::Href>& a, const std::vector<rec::Href>& b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  return same_multiset(href_pairs(a), href_pairs(b));
}

// The numbers of the per-account event entries whose flag is set, sorted
// without repeats.
std::vector<uint32_t> flagged_event_entries(const rec::CalendarEvent& e) {
  std::vector<uint32_t> out;
  for (const auto& entry : e.list40)
    if (entry.flag) out.push_back(entry.a);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool same_email_mailboxes(const std::vector<std::pair<uint32_t, uint32_t>>& a,
                          const std::vector<std::pair<uint32_t, uint32_t>>& b) {
  return same_multiset(a, b);
}

}  // namespace

void diff_mailbox(const rec::Mailbox& a, const rec::Mailbox& b, FieldList& out) {
  if (a.name != b.name) out.push_back("name");
  if (a.parent != b.parent) out.push_back("parent");
  if (a.role != b.role) out.push_back("role");
  if (a.sort_order != b.sort_order) out.push_back("sortOrder");
  if (a.uid_validity != b.uid_validity) out.push_back("uidValidity");
  if (!same_multiset(a.subscribers, b.subscribers)) out.push_back("subscribers");
  if (!same_multiset(a.acls, b.acls)) out.push_back("acls");
}

void diff_identity(const rec::Identity& a, const rec::Identity& b, FieldList& out) {
  if (!(a.name == b.name && a.email == b.email && a.reply_to == b.reply_to && a.bcc == b.bcc &&
        a.text_signature == b.text_signature && a.html_signature == b.html_signature)) {
    out.push_back("identity");
  }
}

void diff_email_submission(const rec::EmailSubmission& a, const rec::EmailSubmission& b, FieldList& out) {
  if (!(a.ids == b.ids && a.time == b.time && a.number == b.number && a.undo_status == b.undo_status &&
        a.sender == b.sender && a.recipients == b.recipients && a.delivery_status == b.delivery_status)) {
    out.push_back("submission");
  }
}

void diff_sieve_script(const rec::SieveScript& a, const rec::SieveScript& b, FieldList& out) {
  if (a.name != b.name) out.push_back("name");
  if (a.vacation != b.vacation) out.push_back("vacation");
}

void diff_calendar(const rec::Calendar& a, const rec::Calendar& b, FieldList& out) {
  if (a.name != b.name) out.push_back("name");
  if (a.preferences != b.preferences) out.push_back("preferences");
  if (!same_multiset(a.acls, b.acls)) out.push_back("acls");
  if (a.supported_components != b.supported_components) out.push_back("supportedComponents");
  if (!same_dead_properties(a.dead_properties, b.dead_properties)) out.push_back("deadProperties");
  if (a.timestamps != b.timestamps) out.push_back("timestamps");
}

void diff_address_book(const rec::AddressBook& a, const rec::AddressBook& b, FieldList& out) {
  if (a.name != b.name) out.push_back("name");
  if (a.preferences != b.preferences) out.push_back("preferences");
  if (!same_multiset(a.numbers, b.numbers)) out.push_back("subscribers");
  if (!same_multiset(a.acls, b.acls)) out.push_back("acls");
  if (!same_dead_properties(a.dead_properties, b.dead_properties)) out.push_back("deadProperties");
  if (a.timestamps != b.timestamps) out.push_back("timestamps");
}

void diff_file_node(const rec::FileNode& a, const rec::FileNode& b, FieldList& out) {
  if (a.parent != b.parent) out.push_back("parent");
  if (a.name != b.name) out.push_back("name");
  if (a.display_name != b.display_name) out.push_back("displayName");
  if (a.file != b.file) out.push_back("file");
  if (a.timestamps != b.timestamps) out.push_back("timestamps");
  if (!same_dead_properties(a.dead_properties, b.dead_properties)) out.push_back("deadProperties");
  if (!same_multiset(a.acls, b.acls)) out.push_back("acls");
}

void diff_calendar_event(const model::ComparisonRules& rules, const rec::CalendarEvent& a, const rec::CalendarEvent& b, FieldList& out) {
  if (!same_hrefs(a.hrefs, b.hrefs)) out.push_back("hrefs");
  if (a.display_name != b.display_name) out.push_back("displayName");
  if (!rules.icalendar_texts_equal(a.icalendar, b.icalendar)) out.push_back("icalendar");
  if (flagged_event_entries(a) != flagged_event_entries(b)) out.push_back("preferences");
  if ((a.flags & 0xF) != (b.flags & 0xF)) out.push_back("flags");
  if (!same_dead_properties(a.dead_properties, b.dead_properties)) out.push_back("deadProperties");
  if (a.timestamps != b.timestamps) out.push_back("timestamps");
  if (a.schedule_tag != b.schedule_tag) out.push_back("scheduleTag");
}

void diff_event_notification(const model::ComparisonRules& rules, const rec::CalendarEventNotification& a, const rec::CalendarEventNotification& b,
                             FieldList& out) {
  if (!rules.icalendar_texts_equal(a.icalendar, b.icalendar)) out.push_back("icalendar");
  if (a.event_id != b.event_id) out.push_back("eventId");
  if (a.changed_by != b.changed_by) out.push_back("changedBy");
  if ((a.number16 & 0x3) != (b.number16 & 0x3)) out.push_back("flags");
  if (a.timestamps != b.timestamps) out.push_back("timestamps");
}

void diff_contact_card(const model::ComparisonRules& rules, const rec::ContactCard& a, const rec::ContactCard& b, FieldList& out) {
  if (!same_hrefs(a.hrefs, b.hrefs)) out.push_back("hrefs");
  if (a.display_name != b.display_name) out.push_back("displayName");
  if (!rules.vcard_texts_equal(a.vcard, b.vcard)) out.push_back("vcard");
  if (!same_dead_properties(a.dead_properties, b.dead_properties)) out.push_back("deadProperties");
  if (a.timestamps != b.timestamps) out.push_back("timestamps");
}

void diff_email(const model::ComparisonRules& rules, const rec::Email& a, const rec::Email& b, FieldList& out) {
  if (a.thread_id != b.thread_id) out.push_back("threadId");
  if (a.change_id != b.change_id) out.push_back("changeId");
  if (a.received_at != b.received_at) out.push_back("receivedAt");
  if (a.keywords != b.keywords && keyword_names(rules, a.keywords) != keyword_names(rules, b.keywords)) out.push_back("keywords");
  if (!same_email_mailboxes(a.mailboxes, b.mailboxes)) out.push_back("mailboxes");
  if (a.blob_hash != b.blob_hash) out.push_back("blobHash");
  if (a.header_offset != b.header_offset || a.headers != b.headers) out.push_back("headers");
  if (a.size != b.size) out.push_back("size");
}

void explain_mailbox(rec::Mailbox& copy, const model::Explanation& e, bool target_has_role) {
  if (e.kind == model::Explanation::Kind::MailboxRole && !target_has_role) copy.role.reset();
}

void explain_calendar(rec::Calendar& copy, const model::Explanation& e) {
  using EK = model::Explanation::Kind;
  switch (e.kind) {
    case EK::TimeZone:
      for (auto& p : copy.preferences) {
        if (p.account_id != e.number) continue;
        p.time_zone.reset();
        p.custom_time_zone.reset();
      }
      break;
    case EK::DefaultAlert:
      for (auto& p : copy.preferences) {
        if (p.account_id != e.number) continue;
        std::erase_if(p.default_alerts, [&](const rec::DefaultAlert& a) { return a.text == e.text; });
      }
      break;
    default:
      explain_dead_properties(copy.dead_properties, e);
      break;
  }
}

void explain_file_node(rec::FileNode& copy, const model::Explanation& e) {
  using EK = model::Explanation::Kind;
  if (e.kind == EK::DeadProperties || e.kind == EK::DisplayName) copy.display_name.reset();
  explain_dead_properties(copy.dead_properties, e);
}

namespace {

bool ascii_iequal(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool includes_all(const std::vector<std::string>& sorted_outer, const std::vector<std::string>& sorted_inner) {
  return std::includes(sorted_outer.begin(), sorted_outer.end(), sorted_inner.begin(), sorted_inner.end());
}

}  // namespace

void explain_email(const model::ComparisonRules& rules, rec::Email& copy, const model::Explanation& e, const rec::Email& target) {
  using EK = model::Explanation::Kind;
  switch (e.kind) {
    case EK::Keyword:
      std::erase_if(copy.keywords, [&](const std::string& k) { return ascii_iequal(k, e.text); });
      break;
    case EK::Keywords: {
      const auto target_names = keyword_names(rules, target.keywords);
      const auto copy_names = keyword_names(rules, copy.keywords);
      if (target_names.size() == e.number && target_names.size() < copy_names.size() &&
          includes_all(copy_names, target_names)) {
        copy.keywords = target_names;
      }
      break;
    }
    case EK::Mailboxes: {
      if (target.mailboxes.size() != e.number || target.mailboxes.size() >= copy.mailboxes.size()) break;
      const bool all_kept = std::all_of(target.mailboxes.begin(), target.mailboxes.end(), [&](const auto& m) {
        return std::find(copy.mailboxes.begin(), copy.mailboxes.end(), m) != copy.mailboxes.end();
      });
      if (all_kept) copy.mailboxes = target.mailboxes;
      break;
    }
    case EK::ExtraHeaders:
      if (target.headers.empty()) {
        const uint64_t length = std::min<uint64_t>(copy.headers.size(), std::numeric_limits<uint32_t>::max());
        copy.size = copy.size > length ? static_cast<uint32_t>(copy.size - length) : 0;
        copy.headers.clear();
      }
      break;
    case EK::ReceivedAt:
      copy.received_at = std::min<uint64_t>(copy.received_at, std::numeric_limits<uint32_t>::max());
      break;
    default:
      break;
  }
}

}  // namespace migrate::orchestrator::verify
