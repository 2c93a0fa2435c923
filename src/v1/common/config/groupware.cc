#include "v1/common/config/groupware.h"

#include "platform/text/white_space.h"
#include "v1/common/config/path_segment.h"
#include "v1/common/config/singleton.h"
#include "v1/registry/schema/data_retention.h"
#include "v1/registry/schema/system_settings.h"

namespace v1::common::config {

namespace schema = v1::registry::schema;
using v1::store::registry::Bootstrap;

namespace {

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
  return c;
}

}  // namespace v1::common::config
