#include "v1/common/config/calendar_templates.h"

#include <string>

namespace v1::common::config {

namespace {

// The page head both mails share: a centred card on a light background.
constexpr char kMailHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"{{lang}}\" dir=\"{{dir}}\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>{{page_title}}</title>\n"
    "<style>\n"
    "body { margin: 0; padding: 0; background: #f4f5f7; font-family: Helvetica, Arial, sans-serif; color: #1f2933; }\n"
    ".card { max-width: 600px; margin: 24px auto; background: #ffffff; border-radius: 8px; padding: 24px; }\n"
    ".logo { text-align: center; margin-bottom: 16px; }\n"
    ".header { font-size: 14px; color: #52606d; margin: 0 0 8px 0; }\n"
    ".title { font-size: 22px; font-weight: bold; margin: 0 0 12px 0; }\n"
    ".details { width: 100%; border-collapse: collapse; margin: 16px 0; }\n"
    ".details td { padding: 6px 8px; border-bottom: 1px solid #e4e7eb; font-size: 14px; vertical-align: top; }\n"
    ".details td.key { color: #52606d; width: 35%; }\n"
    ".old { text-decoration: line-through; color: #9aa5b1; }\n"
    ".attendees { margin: 16px 0; padding: 0; list-style: none; font-size: 14px; }\n"
    ".button { display: inline-block; padding: 10px 18px; border-radius: 6px; background: #2f6fdf; color: #ffffff;"
    " text-decoration: none; margin: 4px 8px 4px 0; }\n"
    ".footer { font-size: 12px; color: #7b8794; margin-top: 24px; }\n"
    "</style>\n"
    "</head>\n";

constexpr char kAlarmBody[] =
    "<body>\n"
    "<div class=\"card\">\n"
    "{{#if logo_cid}}<div class=\"logo\"><img src=\"cid:{{logo_cid}}\" alt=\"\" height=\"40\"></div>{{/if logo_cid}}\n"
    "<p class=\"header\">{{header}}</p>\n"
    "<p class=\"title\">{{event_title}}</p>\n"
    "{{#if event_description}}<p>{{event_description}}</p>{{/if event_description}}\n"
    "{{#if event_details}}<table class=\"details\">\n"
    "{{#each event_details}}<tr><td class=\"key\">{{key}}</td><td>{{value}}</td></tr>\n{{/each event_details}}"
    "</table>{{/if event_details}}\n"
    "{{#if attendees}}<p class=\"header\">{{attendees_title}}</p>\n"
    "<ul class=\"attendees\">{{#each attendees}}<li>{{value}}</li>{{/each attendees}}</ul>{{/if attendees}}\n"
    "{{#if action_url}}<p><a class=\"button\" href=\"{{action_url}}\">{{action_name}}</a></p>{{/if action_url}}\n"
    "{{#if link}}<p><a href=\"{{link}}\">{{link}}</a></p>{{/if link}}\n"
    "<p class=\"footer\">{{footer}}</p>\n"
    "</div>\n"
    "</body>\n"
    "</html>\n";

constexpr char kInvitationBody[] =
    "<body>\n"
    "<div class=\"card\"{{#if color}} style=\"border-top: 6px solid {{color}}\"{{/if color}}>\n"
    "{{#if logo_cid}}<div class=\"logo\"><img src=\"cid:{{logo_cid}}\" alt=\"\" height=\"40\"></div>{{/if logo_cid}}\n"
    "<p class=\"header\">{{header}}</p>\n"
    "<p class=\"title\">{{event_title}}</p>\n"
    "{{#if event_description}}<p>{{event_description}}</p>{{/if event_description}}\n"
    "{{#if event_details}}<table class=\"details\">\n"
    "{{#each event_details}}<tr><td class=\"key\">{{key}}</td><td>{{#if changed}}<span class=\"old\">{{old_value}}"
    "</span><br>{{/if changed}}{{value}}</td></tr>\n{{/each event_details}}"
    "</table>{{/if event_details}}\n"
    "{{#if attendees}}<p class=\"header\">{{attendees_title}}</p>\n"
    "<ul class=\"attendees\">{{#each attendees}}<li>{{value}}</li>{{/each attendees}}</ul>{{/if attendees}}\n"
    "{{#if rsvp}}<p>{{#each actions}}<a class=\"button\" href=\"{{action_url}}\">{{action_name}}</a>"
    "{{/each actions}}</p>{{/if rsvp}}\n"
    "{{#if link}}<p><a href=\"{{link}}\">{{link}}</a></p>{{/if link}}\n"
    "<div class=\"footer\">{{#each footer}}<p>{{value}}</p>{{/each footer}}</div>\n"
    "</div>\n"
    "</body>\n"
    "</html>\n";

}  // namespace

std::string alarm_template_text() { return std::string(kMailHead) + kAlarmBody; }
std::string invitation_template_text() { return std::string(kMailHead) + kInvitationBody; }

}  // namespace v1::common::config
