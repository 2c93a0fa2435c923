// The built-in HTML mail templates of calendar alarms and invitations, in
// the calendar template language. The settings build compiles them once.
#pragma once

#include <string>

namespace v1::common::config {

// Values: lang, dir, page_title, logo_cid, header, event_title,
// event_description, event_details (key, value), attendees_title, attendees,
// action_name, action_url, link, footer.
std::string alarm_template_text();
// Besides the alarm template's values: changed, old_value, color, rsvp and
// the lists actions and footer.
std::string invitation_template_text();

}  // namespace v1::common::config
