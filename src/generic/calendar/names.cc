#include "generic/calendar/names.h"

#include "platform/text/ascii.h"

namespace generic::calendar {

const std::string_view kICalendarPropertyNames[kICalendarPropertyCount] = {
    "BEGIN", "END", "", "CALSCALE", "METHOD", "PRODID", "VERSION", "ATTACH", "CATEGORIES", "CLASS", "COMMENT",
    "DESCRIPTION", "GEO", "LOCATION", "PERCENT-COMPLETE", "PRIORITY", "RESOURCES", "STATUS", "SUMMARY",
    "COMPLETED", "DTEND", "DUE", "DTSTART", "DURATION", "FREEBUSY", "TRANSP", "TZID", "TZNAME", "TZOFFSETFROM",
    "TZOFFSETTO", "TZURL", "ATTENDEE", "CONTACT", "ORGANIZER", "RECURRENCE-ID", "RELATED-TO", "URL", "UID",
    "EXDATE", "EXRULE", "RDATE", "RRULE", "ACTION", "REPEAT", "TRIGGER", "CREATED", "DTSTAMP", "LAST-MODIFIED",
    "SEQUENCE", "REQUEST-STATUS", "XML", "TZUNTIL", "TZID-ALIAS-OF", "BUSYTYPE", "NAME", "REFRESH-INTERVAL",
    "SOURCE", "COLOR", "IMAGE", "CONFERENCE", "CALENDAR-ADDRESS", "LOCATION-TYPE", "PARTICIPANT-TYPE",
    "RESOURCE-TYPE", "STRUCTURED-DATA", "STYLED-DESCRIPTION", "ACKNOWLEDGED", "PROXIMITY", "CONCEPT", "LINK",
    "REFID", "COORDINATES", "SHOW-WITHOUT-TIME", "JSID", "JSPROP", "ESTIMATED-DURATION", "REASON", "SUBSTATE",
    "TASK-MODE",
};

const std::string_view kVCardPropertyNames[kVCardPropertyCount] = {
    "", "BEGIN", "END", "SOURCE", "KIND", "XML", "FN", "N", "NICKNAME", "PHOTO", "BDAY", "ANNIVERSARY", "GENDER",
    "ADR", "TEL", "EMAIL", "IMPP", "LANG", "TZ", "GEO", "TITLE", "ROLE", "LOGO", "ORG", "MEMBER", "RELATED",
    "CATEGORIES", "NOTE", "PRODID", "REV", "SOUND", "UID", "CLIENTPIDMAP", "URL", "VERSION", "KEY", "FBURL",
    "CALADRURI", "CALURI", "BIRTHPLACE", "DEATHPLACE", "DEATHDATE", "EXPERTISE", "HOBBY", "INTEREST",
    "ORG-DIRECTORY", "CONTACT-URI", "CREATED", "GRAMGENDER", "LANGUAGE", "PRONOUNS", "SOCIALPROFILE", "JSPROP",
};

std::optional<uint8_t> find_word(std::span<const std::string_view> words, std::string_view word) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!words[i].empty() && words[i].size() == word.size() && platform::text::equal_ignoring_ascii_case(words[i], word)) {
      return static_cast<uint8_t>(i);
    }
  }
  return std::nullopt;
}

std::optional<bool> parse_boolean(std::string_view text) {
  if (platform::text::equal_ignoring_ascii_case(text, "TRUE")) return true;
  if (platform::text::equal_ignoring_ascii_case(text, "FALSE")) return false;
  return std::nullopt;
}

}  // namespace generic::calendar
