// Reading of e-mail property keys and paths, and their push forms.
#include "v016/types/email_property.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace v016::types {
namespace {

// A compact description of a read property, for case tables:
//   named "keywords", header "header(Subject,1,all)", keyword "kw(1)" or
//   "kw(work)", id "id(5)", reference "ref(x)", path "path[...]" with items
//   "*", "#7" (index), "'a'" (text key) or a property.
std::string describe(const EmailProperty& p);

std::string describe_item(const PathItem& item) {
  if (std::holds_alternative<PathItem::Wildcard>(item.value)) return "*";
  if (const auto* index = std::get_if<PathItem::Index>(&item.value)) return fmt::format("#{}", index->value);
  if (const auto* text = std::get_if<PathItem::TextKey>(&item.value)) return "'" + text->text + "'";
  return describe(std::get<EmailProperty>(item.value));
}

std::string describe(const EmailProperty& p) {
  const auto& v = p.value();
  if (std::holds_alternative<EmailProperty::Named>(v)) return std::string(p.name());
  if (const auto* h = std::get_if<HeaderProperty>(&v)) {
    return fmt::format("header({},{}{})", h->name, static_cast<int>(h->form), h->all ? ",all" : "");
  }
  if (const auto* k = std::get_if<Keyword>(&v)) {
    return k->is_other() ? "kw(" + k->other_text() + ")" : fmt::format("kw({})", k->tag());
  }
  if (const auto* id = std::get_if<Id>(&v)) return fmt::format("id({})", id->value());
  if (const auto* r = std::get_if<EmailProperty::IdReference>(&v)) return "ref(" + r->name + ")";
  std::string out = "path[";
  const auto& items = std::get<PropertyPath>(v).items;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + describe_item(items[i]);
  return out + "]";
}

std::string read(std::string_view text, bool paths = true) {
  auto p = EmailProperty::parse_text(text, paths);
  return p ? describe(*p) : "invalid";
}

TEST(EmailProperty, Texts) {
  struct Case {
    std::string_view text;
    bool paths;
    std::string want;
  } cases[] = {
      {"id", true, "id"},
      {"preview", false, "preview"},
      {"isEncodingProblem", false, "isEncodingProblem"},
      {"Id", true, "invalid"},
      {"preview2", true, "invalid"},
      {"metadata", true, "invalid"},
      {"privateMetadata", true, "invalid"},
      {"header:Subject", true, "header(Subject,0)"},
      {"header:Subject:asRaw", true, "header(Subject,0)"},
      {"header:From:asAddresses:all", true, "header(From,2,all)"},
      {"header:From:all", true, "header(From,0,all)"},
      {"header:X/Y:asURLs", true, "header(X/Y,6)"},
      {"header:From:all:all", true, "invalid"},
      {"header:From:all:asText", true, "invalid"},
      {"header:From:asText:asDate", true, "invalid"},
      {"header:From:", true, "invalid"},
      {"header:", true, "invalid"},
      {"header::asText", true, "invalid"},
      {"header:a:asText:all:all", true, "invalid"},
      {"header:a/b:asFoo", true, "invalid"},
      {"x/y", false, "invalid"},
      {"mailboxIds/abc", true, "path[mailboxIds,id(34)]"},
      {"keywords/$Seen", true, "path[keywords,kw(1)]"},
      {"/mailboxIds/#new", true, "path[mailboxIds,ref(new)]"},
      {"bodyValues/1", true, "path[bodyValues,#1]"},
      {"bodyValues/007", true, "path[bodyValues,'007']"},
      {"bodyValues/9999999999999999999999999", true, "path[bodyValues,#18446744073709551615]"},
      {"mailboxIds/123", true, "path[mailboxIds,id(" + std::to_string((30u << 10) | (28u << 5) | 31u) + ")]"},
      {"x/a~1b", true, "path['x','a/b']"},
      {"x/a\\/b", true, "path['x','a/b']"},
      {"x/a/b", true, "path['x','a','b']"},
      {"/a", true, "path['a']"},
      {"/", true, "path['']"},
      {"x//*", true, "path['x','',*]"},
      {"x/a~", true, "path['x']"},
      {"x/a~2", true, "path['x','a~2']"},
      {"x/a\\", true, "path['x','a\\']"},
      {"a~1b/c", true, "path[path['a','b'],'c']"},
      {"subject/header:X", true, "path[subject,header(X,0)]"},
      {"textBody/0/partId", true, "path[textBody,#0,partId]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read(c.text, c.paths), c.want);
  }
  EXPECT_EQ(EmailProperty::parse_text("header:Subject:asRaw", false), EmailProperty::parse_text("header:Subject", false));
}

TEST(EmailProperty, KeysUnderAParent) {
  const PathItem mailbox_ids{EmailProperty::named(EmailProperty::kMailboxIds)};
  const PathItem keywords{EmailProperty::named(EmailProperty::kKeywords)};
  const PathItem text_key{PathItem::TextKey{"mailboxIds"}};
  const PathItem path_parent{*EmailProperty::parse_text("x/keywords", true)};
  const PathItem empty_path{EmailProperty(PropertyPath{})};
  struct Case {
    const PathItem* parent;
    std::string_view text;
    std::string want;
  } cases[] = {
      {nullptr, "keywords", "keywords"},
      {nullptr, "a/b", "path['a','b']"},
      {&mailbox_ids, "", "id(0)"},
      {&mailbox_ids, "b", "id(1)"},
      {&mailbox_ids, "aaaaaaaaaaaaab", "id(1)"},  // 14 characters
      {&mailbox_ids, "#x", "ref(x)"},
      {&mailbox_ids, "#", "ref()"},
      {&mailbox_ids, "B", "invalid"},
      {&mailbox_ids, "a-b", "invalid"},
      {&keywords, "$Seen", "kw(1)"},
      {&keywords, "\\Flagged", "kw(3)"},
      {&keywords, "$mailflagbit0", "kw(21)"},
      {&keywords, "Work", "kw(Work)"},
      {&keywords, "$seen2", "kw($seen2)"},
      {&keywords, "", "kw()"},
      {&text_key, "abc", "invalid"},
      {&text_key, "size", "size"},
      {&text_key, "a/b", "invalid"},
      {&path_parent, "$junk", "kw(8)"},
      {&empty_path, "size", "size"},
      {&empty_path, "abc", "invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = EmailProperty::parse_key(c.parent, c.text);
    EXPECT_EQ(p ? describe(*p) : "invalid", c.want);
  }
}

TEST(EmailProperty, LongKeywordsAreCutAtTheirCharacters) {
  const PathItem keywords{EmailProperty::named(EmailProperty::kKeywords)};
  std::string text(127, 'a');
  text += "\xC3\xA4\xC3\xA4";  // two two-byte characters: the first is the 128th
  auto p = EmailProperty::parse_key(&keywords, text);
  ASSERT_TRUE(p);
  EXPECT_EQ(std::get<Keyword>(p->value()).other_text(), std::string(127, 'a') + "\xC3\xA4");
}

TEST(EmailProperty, NestedPathsStopAtSixteenLevels) {
  // A first segment that unescapes to a path nests one level deeper; build
  // 40 levels of it.
  std::string text = "a/b";
  for (int level = 0; level < 40; ++level) {
    std::string escaped;
    for (char c : text) escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    text = escaped + "/c";
  }
  auto p = EmailProperty::parse_text(text, true);
  ASSERT_TRUE(p);
  int levels = 0;
  const EmailProperty* at = &*p;
  while (const auto* path = std::get_if<PropertyPath>(&at->value())) {
    ++levels;
    ASSERT_FALSE(path->items.empty());
    const auto* first = std::get_if<EmailProperty>(&path->items.front().value);
    if (!first) {
      EXPECT_TRUE(std::holds_alternative<PathItem::TextKey>(path->items.front().value));
      break;
    }
    at = first;
  }
  EXPECT_EQ(levels, 16);
}

TEST(EmailProperty, PushForms) {
  using Plain = EmailPushProperty::Plain;
  struct Case {
    std::string_view text;
    std::optional<EmailPushProperty> want;
  } cases[] = {
      {"id", EmailPushProperty{Plain::Id}},
      {"receivedAt", EmailPushProperty{Plain::ReceivedAt}},
      {"messageId", EmailPushProperty{Plain::MessageId}},
      {"sentAt", EmailPushProperty{Plain::SentAt}},
      {"preview", EmailPushProperty{Plain::Preview}},
      {"hasAttachment", EmailPushProperty{Plain::HasAttachment}},
      {"bodyStructure", EmailPushProperty{Plain::BodyStructure}},
      {"bodyValues", EmailPushProperty{Plain::BodyValues}},
      {"textBody", EmailPushProperty{Plain::TextBody}},
      {"htmlBody", EmailPushProperty{Plain::HtmlBody}},
      {"attachments", EmailPushProperty{Plain::Attachments}},
      {"headers", EmailPushProperty{Plain::Headers}},
      {"header:X:asRaw:all", EmailPushProperty{HeaderProperty{"X", HeaderForm::Raw, true}}},
      {"header:Date:asDate", EmailPushProperty{HeaderProperty{"Date", HeaderForm::Date, false}}},
      {"partId", std::nullopt},
      {"name", std::nullopt},
      {"subParts", std::nullopt},
      {"isTruncated", std::nullopt},
      {"mailboxIds/abc", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = EmailProperty::parse_text(c.text, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->to_push_property(), c.want);
  }
  EXPECT_EQ(EmailProperty(Keyword::known(1)).to_push_property(), std::nullopt);
  EXPECT_EQ(static_cast<int>(Plain::Headers), 25);
  EXPECT_EQ(static_cast<int>(Plain::Preview), 18);
}

}  // namespace
}  // namespace v016::types
