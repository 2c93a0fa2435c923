// The calendar template language: items, end indexes and the exact errors,
// over the calendar template variables.
#include "v1/utils/template/template.h"

#include <gtest/gtest.h>

#include <string>

#include "generic/calendar/template_variable.h"

namespace v1::utils::template_ {
namespace {

using generic::calendar::CalendarTemplateVariable;
using CalendarTemplate = Template<CalendarTemplateVariable>;

// One line per item: text "T:<text>", variable "V:<name>" or "V!:<name>",
// block "if:<name>><end>" or "each:<name>><end>".
std::string describe_items(const CalendarTemplate& t) {
  std::string out;
  for (const auto& item : t.items) {
    if (!out.empty()) out += ' ';
    if (const auto* text = std::get_if<TextItem>(&item)) {
      out += "T:" + text->text;
    } else if (const auto* var = std::get_if<VariableItem<CalendarTemplateVariable>>(&item)) {
      out += (var->plain ? "V:" : "V!:") + std::string(var->variable.name());
    } else {
      const auto& block = std::get<BlockItem<CalendarTemplateVariable>>(item);
      out += (block.kind == BlockKind::If ? "if:" : "each:") + std::string(block.variable.name()) + ">" +
             std::to_string(block.end);
    }
  }
  return out;
}

struct TemplateCase {
  const char* text;
  const char* items;  // describe_items form, or nullptr when it fails
  const char* error;
  std::size_t size = 0;
};

TEST(CalendarTemplate, ParsesItemsAndReportsExactErrors) {
  const TemplateCase cases[] = {
      {"Hello", "T:Hello", nullptr, 5},
      {"", "", nullptr, 0},
      {"{{ lang }}", "V:lang", nullptr, 0},
      {"{{!lang}}", "V!:lang", nullptr, 0},
      {"{{! lang}}", nullptr, "Invalid variable:  lang"},
      {"{{#if header}}x{{/if header}}", "if:header>2 T:x", nullptr, 1},
      {"{{#each attendees}}{{key}}{{/each attendees}}{{footer}}", "each:attendees>2 V:key V:footer", nullptr, 0},
      {"{{#if  header}}", nullptr, "Invalid variable:  header"},
      {"{{#each}}", nullptr, "Invalid block start: each"},
      {"{{#for x}}", nullptr, "Invalid block start: for x"},
      {"{{/for x}}", nullptr, "Invalid block end: for x"},
      {"{{#if link}}{{/each link}}", nullptr, "Block end does not match start type for link"},
      {"{{#if link}}{{/if value}}", nullptr, "Block end does not match start: expected link, got value"},
      {"{{#if link}}", nullptr, "Unmatched {: link"},
      {"{{lang", nullptr, "Unmatched {{"},
      {"a {{/if lang}} b", "T:a  T: b", nullptr, 4},
      {"{{/if nothing}}", "", nullptr, 0},
      {"p {color: red}}", "T:p {color: red}}", nullptr, 15},
      {"{{}}", nullptr, "Invalid variable: "},
      {"{{  }}", nullptr, "Invalid variable: "},
      {"{{Lang}}", nullptr, "Invalid variable: Lang"},
      // Nested blocks close innermost first; end indexes count every item.
      {"<{{#if event_details}}{{#each event_details}}{{key}}{{#if link}}{{link}}{{/if link}}{{/each event_details}}"
       "{{/if event_details}}>",
       "T:< if:event_details>6 each:event_details>6 V:key if:link>6 V:link T:>", nullptr, 2},
      {"{{#if header}}{{#each actions}}{{/if header}}", nullptr,
       "Block end does not match start: expected actions, got header"},
      {"{{#if header}}{{#each actions}}{{/each actions}}", nullptr, "Unmatched {: header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = CalendarTemplate::parse(c.text);
    if (c.items == nullptr) {
      ASSERT_FALSE(parsed) << describe_items(*parsed);
      EXPECT_EQ(parsed.error(), c.error);
      continue;
    }
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(describe_items(*parsed), c.items);
    EXPECT_EQ(parsed->size, c.size);
  }
}

}  // namespace
}  // namespace v1::utils::template_
