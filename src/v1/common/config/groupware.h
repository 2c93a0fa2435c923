// The groupware settings of the settings build: calendar, alarm,
// scheduling, address book, file storage, WebDAV and sharing limits, the
// default collection names, the vCard version, the HTTP RSVP address and the
// built-in alarm and invitation mail templates.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "generic/calendar/template_variable.h"
#include "v1/registry/schema/address_book.h"
#include "v1/registry/schema/calendar.h"
#include "v1/registry/schema/file_storage.h"
#include "v1/registry/schema/sharing.h"
#include "v1/registry/schema/webdav.h"
#include "v1/utils/template/template.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

using generic::calendar::CalendarTemplateVariable;

struct GroupwareConfig {
  v1::registry::schema::Calendar calendar;
  v1::registry::schema::CalendarAlarm alarm;
  v1::registry::schema::CalendarScheduling scheduling;
  v1::registry::schema::AddressBook address_book;
  v1::registry::schema::FileStorage file_storage;
  v1::registry::schema::WebDav webdav;
  v1::registry::schema::Sharing sharing;

  // The default href names, percent-encoded as one URI path segment.
  std::optional<std::string> calendar_href_name;
  std::optional<std::string> address_book_href_name;
  std::uint8_t vcard_version = 40;  // 40 for vCard 4.0, 30 for 3.0
  // Where invitation replies over HTTP go; none when they are disabled.
  std::optional<std::string> http_rsvp_url;
  // The built-in alarm and invitation mail templates, compiled; none only if
  // a built-in text failed to compile (recorded as "Failed to parse calendar
  // template").
  using CalendarTemplate = v1::utils::template_::Template<CalendarTemplateVariable>;
  std::optional<CalendarTemplate> alarm_template;
  std::optional<CalendarTemplate> invitation_template;
};

GroupwareConfig parse_groupware(v1::store::registry::Bootstrap& context);

}  // namespace v1::common::config
