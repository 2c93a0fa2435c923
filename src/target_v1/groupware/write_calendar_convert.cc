#include "target_v1/groupware/write_calendar_convert.h"

#include <fmt/format.h>

#include <utility>
#include <variant>

#include "target_v1/default_alerts.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"
#include "v1/quillet/tz.h"

namespace target_v1::groupware {

namespace records = model::records::v016;
namespace gw = v1::groupware;

std::optional<uint16_t> named_zone_code(std::string_view name) {
  const auto zone = v1::quillet::Tz::from_name(name);
  if (!zone) return std::nullopt;
  switch (zone->kind()) {
    case v1::quillet::Tz::Kind::Zone:
      return zone->index();
    case v1::quillet::Tz::Kind::Floating:
      return uint16_t{0x8000};
    case v1::quillet::Tz::Kind::Fixed:
      break;
  }
  return uint16_t{0x85A0};
}

namespace {

model::ReportItem calendar_zone_finding(std::string message, uint32_t account_id, uint32_t calendar_id) {
  model::ReportItem item;
  item.message = std::move(message);
  model::Explanation explains;
  explains.kind = model::Explanation::Kind::TimeZone;
  explains.number = account_id;
  item.explanation = std::move(explains);
  item.object = model::ReportObject::document(model::Collection::Calendar, calendar_id);
  item.category = model::ReportCategory::Changed;
  item.severity = model::Severity::Warning;
  return item;
}

std::vector<gw::DefaultAlert> convert_default_alerts(const records::CalendarPreference& preference,
                                                     uint32_t calendar_id, std::vector<model::ReportItem>& report) {
  std::vector<gw::DefaultAlert> out;
  out.reserve(preference.default_alerts.size());
  for (const records::DefaultAlert& alert : preference.default_alerts) {
    auto offset = target_v1::calendar::parse_alert_offset(alert.duration);
    if (!offset) {
      model::ReportItem item;
      item.message = fmt::format("default alert offset {} does not parse", alert.duration);
      model::Explanation explains;
      explains.kind = model::Explanation::Kind::DefaultAlert;
      explains.text = alert.text;
      explains.number = preference.account_id;
      item.explanation = std::move(explains);
      item.object = model::ReportObject::document(model::Collection::Calendar, calendar_id);
      item.category = model::ReportCategory::Dropped;
      item.severity = model::Severity::Warning;
      report.push_back(std::move(item));
      continue;
    }
    out.push_back(gw::DefaultAlert{.id = alert.text, .duration = *offset, .flags = alert.number});
  }
  return out;
}

}  // namespace

gw::PreferenceTimeZone convert_preference_zone(const records::CalendarPreference& preference, uint32_t calendar_id,
                                               std::vector<model::ReportItem>& report) {
  if (preference.time_zone) {
    if (const auto code = named_zone_code(*preference.time_zone)) return gw::KnownZone{*code};
    report.push_back(calendar_zone_finding(
        fmt::format("time zone {} is unknown to v1, the default time zone applies", *preference.time_zone),
        preference.account_id, calendar_id));
    return gw::NoZone{};
  }
  if (preference.custom_time_zone) {
    v1::quillet::Parser parser(*preference.custom_time_zone);
    v1::quillet::Entry entry = parser.entry();
    if (auto* calendar = std::get_if<v1::quillet::ICalendar>(&entry.value);
        calendar != nullptr && !calendar->components.empty() &&
        calendar->components.front().component_type.id == v1::quillet::ICalendarComponentType::kVtimezone) {
      return gw::CustomZone{std::move(*calendar)};
    }
    report.push_back(calendar_zone_finding("custom time zone does not parse in v1, the default time zone applies",
                                           preference.account_id, calendar_id));
  }
  return gw::NoZone{};
}

std::vector<gw::AclGrant> widen_grants(const std::vector<records::AclEntry>& acls) {
  std::vector<gw::AclGrant> out;
  out.reserve(acls.size());
  for (const auto& [account_id, rights] : acls) out.push_back(gw::AclGrant{.grants = rights, .account_id = account_id});
  return out;
}

gw::Calendar convert_calendar(const records::Calendar& calendar, std::vector<model::ReportItem>& report) {
  gw::Calendar out;
  out.name = calendar.name;
  out.preferences.reserve(calendar.preferences.size());
  for (const records::CalendarPreference& p : calendar.preferences) {
    gw::CalendarPreferences entry;
    entry.account_id = p.account_id;
    entry.name = p.name;
    entry.description = p.description;
    entry.sort_order = p.sort_order;
    entry.color = p.color;
    entry.flags = p.flags;
    entry.time_zone = convert_preference_zone(p, calendar.document_id, report);
    entry.default_alerts = convert_default_alerts(p, calendar.document_id, report);
    out.preferences.push_back(std::move(entry));
  }
  out.acls = widen_grants(calendar.acls);
  out.supported_components = calendar.supported_components;
  out.created = static_cast<int64_t>(calendar.timestamps.created);
  out.modified = static_cast<int64_t>(calendar.timestamps.modified);
  return out;
}

gw::AddressBook convert_address_book(const records::AddressBook& book) {
  gw::AddressBook out;
  out.name = book.name;
  out.preferences.reserve(book.preferences.size());
  for (const records::AddressBookPreference& p : book.preferences) {
    out.preferences.push_back(gw::AddressBookPreferences{
        .account_id = p.account_id, .name = p.name, .description = p.description, .sort_order = p.sort_order});
  }
  out.subscribers = book.numbers;
  out.acls = widen_grants(book.acls);
  out.created = static_cast<int64_t>(book.timestamps.created);
  out.modified = static_cast<int64_t>(book.timestamps.modified);
  return out;
}

void append_share_warnings(const gw::AddressBook& book, uint32_t book_id, std::vector<model::ReportItem>& report) {
  for (const gw::AclGrant& grant : book.acls) {
    if ((grant.grants & 0x32) != 0x32 || (grant.grants & 0x40) != 0) continue;
    model::ReportItem item;
    item.message = fmt::format(
        "the share with account {} keeps its rights, but v1 no longer reports mayWrite for it: v1 also requires "
        "the remove items right, which v0.16 granted only with mayDelete",
        grant.account_id);
    item.object = model::ReportObject::document(model::Collection::AddressBook, book_id);
    item.category = model::ReportCategory::Changed;
    item.severity = model::Severity::Warning;
    report.push_back(std::move(item));
  }
}

gw::FileNode convert_file_node(const records::FileNode& node) {
  gw::FileNode out;
  out.parent_id = node.parent ? *node.parent + 1 : 0;
  out.name = node.name;
  if (node.file) {
    gw::FileContent content;
    std::copy(node.file->blob_hash.begin(), node.file->blob_hash.end(), content.blob_hash.begin());
    content.size = node.file->size;
    content.media_type = node.file->media_type;
    content.flag = node.file->flag;
    out.kind = std::move(content);
  }
  out.created = static_cast<int64_t>(node.timestamps.created);
  out.modified = static_cast<int64_t>(node.timestamps.modified);
  out.third_time = out.modified;
  out.fourth_time = out.modified;
  out.acls = widen_grants(node.acls);
  return out;
}

}  // namespace target_v1::groupware
