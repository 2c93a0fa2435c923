#include "v1/common/config/groupware.h"

#include "platform/text/white_space.h"
#include "v1/common/config/calendar_templates.h"
#include "v1/common/config/path_segment.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/schema/data_retention.h"
#include "v1/registry/schema/system_settings.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::store::registry::Bootstrap;

namespace {

// A built-in template always compiles; should one not, the settings go on
// without it and the build records why.
std::optional<GroupwareConfig::CalendarTemplate> compile_calendar_template(Bootstrap& context, std::string_view text,
                                                                           std::uint16_t kind) {
  auto compiled = GroupwareConfig::CalendarTemplate::parse(text);
  if (compiled) return std::move(*compiled);
  context.push_issue(v1::store::registry::MessageIssue{v1::registry::ObjectType::kSingletonId,
                                                       v1::registry::ObjectType(kind),
                                                       "Failed to parse calendar template: " + compiled.error()});
  return std::nullopt;
}

std::optional<std::string> href_segment(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  return std::visit([](const auto& s) { return std::string(s); }, encode_path_segment(*name));
}

std::optional<std::string> rsvp_url(const schema::CalendarScheduling& s, const schema::SystemSettings& system) {
  if (!s.httpRsvpEnable) return std::nullopt;
  if (s.httpRsvpUrl) {
    std::string_view url = platform::text::trim_white_space(*s.httpRsvpUrl);
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    if (!url.empty()) return std::string(url);
  }
  return "https://" + system.defaultHostname + "/calendar/rsvp";
}

}  // namespace

GroupwareConfig parse_groupware(Bootstrap& context) {
  GroupwareConfig c;
  c.calendar = read_singleton<schema::Calendar>(context);
  c.alarm = read_singleton<schema::CalendarAlarm>(context);
  c.scheduling = read_singleton<schema::CalendarScheduling>(context);
  c.address_book = read_singleton<schema::AddressBook>(context);
  c.webdav = read_singleton<schema::WebDav>(context);
  c.file_storage = read_singleton<schema::FileStorage>(context);
  c.sharing = read_singleton<schema::Sharing>(context);
  read_singleton<schema::DataRetention>(context);
  const auto system = read_singleton<schema::SystemSettings>(context);

  c.calendar_href_name = href_segment(c.calendar.defaultHrefName);
  c.address_book_href_name = href_segment(c.address_book.defaultHrefName);
  c.vcard_version = c.address_book.vCardVersion == 1 ? 30 : 40;
  c.http_rsvp_url = rsvp_url(c.scheduling, system);
  c.alarm_template = compile_calendar_template(context, alarm_template_text(), schema::CalendarAlarm::kKind);
  c.invitation_template =
      compile_calendar_template(context, invitation_template_text(), schema::CalendarScheduling::kKind);
  return c;
}

}  // namespace v1::common::config
