#include "v1/types/email_property.h"

#include <gtest/gtest.h>

#include "v1/types/property_path.h"

namespace v1::types {
namespace {

std::optional<std::string> round_trip(std::string_view text) {
  auto p = EmailProperty::parse_key(std::nullopt, text, 0);
  if (!p) return std::nullopt;
  return p->to_text();
}

TEST(EmailProperty, TopLevelKeys) {
  struct Case {
    const char* text;
    std::optional<uint8_t> number;
    std::optional<std::string> written;
  } cases[] = {
      {"id", 0, "id"},
      {"metadata", 41, "metadata"},
      {"privateMetadata", 42, "privateMetadata"},
      {"isEncodingProblem", 37, "isEncodingProblem"},
      {"Id", std::nullopt, std::nullopt},
      {"ID", std::nullopt, std::nullopt},
      {"preview2", std::nullopt, std::nullopt},
      {"header:Subject", 11, "header:Subject"},
      {"header:Subject:asRaw", 11, "header:Subject:asRaw"},
      {"header:From:asAddresses:all", 11, "header:From:asAddresses:all"},
      {"header:From:all", 11, "header:From:all"},
      {"header:X/Y:asText", 11, "header:X/Y:asText"},
      {"header:From:all:all", std::nullopt, std::nullopt},
      {"header:From:all:asText", std::nullopt, std::nullopt},
      {"header:From:asText:asDate", std::nullopt, std::nullopt},
      {"header:From:", std::nullopt, std::nullopt},
      {"header:", std::nullopt, std::nullopt},
      {"header::asText", std::nullopt, std::nullopt},
      {"header:A:asText:all:x", std::nullopt, std::nullopt},
      {"mailboxIds/abc", 46, "mailboxIds/bc"},  // ids are written without leading zero digits
  };
  for (const auto& c : cases) {
    auto p = EmailProperty::parse_key(std::nullopt, c.text, 0);
    ASSERT_EQ(p.has_value(), c.number.has_value()) << c.text;
    if (!p) continue;
    EXPECT_EQ(p->number(), *c.number) << c.text;
    EXPECT_EQ(p->to_text(), *c.written) << c.text;
  }
  auto h = EmailProperty::parse_key(std::nullopt, "header:Subject", 0);
  EXPECT_EQ(*h->as_header(), (HeaderProperty{"Subject", HeaderForm::Raw, false, false}));
}

TEST(EmailProperty, KeysUnderMailboxIdsAndKeywords) {
  const EmailProperty mailboxes = EmailProperty::named(EmailProperty::kMailboxIds);
  const EmailProperty keywords = EmailProperty::named(EmailProperty::kKeywords);
  struct Case {
    const EmailProperty* parent;
    std::string text;
    std::optional<std::string> written;
  } cases[] = {
      {&mailboxes, "a", "a"},
      {&mailboxes, "p" + std::string(12, 'a'), "p" + std::string(12, 'a')},
      {&mailboxes, "q" + std::string(12, 'a'), std::nullopt},
      {&mailboxes, std::string(14, 'b'), std::nullopt},
      {&mailboxes, "ABC", std::nullopt},
      {&mailboxes, "", std::nullopt},
      {&mailboxes, "#abc", "#abc"},
      {&mailboxes, "#", "#"},
      {&keywords, "$Seen", "$seen"},
      {&keywords, "\\Custom", std::nullopt},
  };
  for (const auto& c : cases) {
    auto p = EmailProperty::parse_key(EmailProperty::Parent(c.parent), c.text, 0);
    ASSERT_EQ(p.has_value(), c.written.has_value()) << c.text;
    if (p) {
      EXPECT_EQ(p->to_text(), *c.written) << c.text;
    }
  }
  EXPECT_EQ(EmailProperty::parse_key(EmailProperty::Parent(&mailboxes), "a", 0)->as_id()->value(), 0u);
  EXPECT_EQ(EmailProperty::parse_key(EmailProperty::Parent(&keywords), "$Seen", 0)->number(), EmailProperty::kKeyword);
}

TEST(EmailProperty, PushForms) {
  EXPECT_EQ(EmailProperty::named(40).to_push_property(), (EmailPushProperty{uint8_t{18}}));
  EXPECT_EQ(EmailProperty::named(27).to_push_property(), (EmailPushProperty{uint8_t{25}}));
  for (uint8_t none : {26, 41, 42, 7, 37}) EXPECT_FALSE(EmailProperty::named(none).to_push_property()) << int(none);
  EXPECT_FALSE(EmailProperty::keyword(Keyword::parse("$seen")).to_push_property());
  EXPECT_FALSE(round_trip("mailboxIds/abc") && EmailProperty::parse_key(std::nullopt, "mailboxIds/abc", 0)->to_push_property());
  auto raw_all = EmailProperty::parse_key(std::nullopt, "header:X:asRaw:all", 0);
  ASSERT_TRUE(raw_all);
  auto push = raw_all->to_push_property();
  ASSERT_TRUE(push);
  EXPECT_EQ(*push, (EmailPushProperty{EmailPushProperty::Header{"X", HeaderForm::Raw, true}}));
  EXPECT_EQ(push->to_property().to_text(), "header:X:all");
  for (uint8_t v = 0; v <= 25; ++v) EXPECT_EQ(EmailPushProperty{v}.to_property().to_push_property(), EmailPushProperty{v});
}

TEST(PropertyPath, ReadingAndWriting) {
  struct Case {
    const char* text;
    const char* written;
  } cases[] = {
      {"mailboxIds/xbc", "mailboxIds/xbc"},
      {"/mailboxIds/xbc", "mailboxIds/xbc"},
      {"mailboxIds/aab", "mailboxIds/b"},
      {"keywords/$Seen", "keywords/$seen"},
      {"bodyValues/1", "bodyValues/1"},
      {"bodyValues/01", "bodyValues/01"},
      {"privateMetadata/a/*/7", "privateMetadata/a/*/7"},
      {"x/x~2", "x/x~2"},
      {"x/a~0b", "x/a~0b"},
      {"a~1b/c", "a~1b/c"},
      {"/", ""},
      {"bodyStructure/subParts/0/*/metadata", "bodyStructure/subParts/0/*/metadata"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip(c.text), c.written) << c.text;
}

TEST(PropertyPath, Items) {
  using P = PropertyPath;
  auto items = [](std::string_view text) {
    auto p = EmailProperty::parse_key(std::nullopt, text, 0);
    EXPECT_TRUE(p && p->as_path()) << text;
    return p && p->as_path() ? p->as_path()->items : std::vector<P::Item>{};
  };
  auto mailbox = items("mailboxIds/123");
  ASSERT_EQ(mailbox.size(), 2u);
  EXPECT_EQ(std::get<EmailProperty>(mailbox[1]).number(), EmailProperty::kId);
  EXPECT_EQ(items("bodyValues/1")[1], P::Item(uint64_t{1}));
  EXPECT_EQ(items("bodyValues/01")[1], P::Item(P::TextKey{"01"}));
  EXPECT_EQ(items("bodyValues/123456789012345678901")[1], P::Item(P::TextKey{"123456789012345678901"}));
  auto free = items("privateMetadata/a/*/7");
  ASSERT_EQ(free.size(), 4u);
  EXPECT_EQ(free[2], P::Item(P::TextKey{"*"}));
  EXPECT_EQ(free[3], P::Item(P::TextKey{"7"}));
  auto meta = items("subject/metadata");
  EXPECT_EQ(meta[1], P::Item(P::TextKey{"metadata"}));
  EXPECT_EQ(items("x/x~2")[1], P::Item(P::RawText{"x~2"}));
  EXPECT_EQ(items("x/a~0b")[1], P::Item(P::TextKey{"a~b"}));
  auto nested = items("a~1b/c");
  EXPECT_EQ(std::get<EmailProperty>(nested[0]).number(), EmailProperty::kPath);
  auto slash = items("/");
  ASSERT_EQ(slash.size(), 1u);
  EXPECT_EQ(slash[0], P::Item(P::TextKey{""}));
  std::string many = "a";
  for (int i = 0; i < 130; ++i) many += "/b";
  auto capped = items(many);
  ASSERT_EQ(capped.size(), 2u);
  EXPECT_EQ(capped[1], P::Item(P::RawText{""}));
  EXPECT_FALSE(PropertyPath::parse("a/b", 16));
  EXPECT_TRUE(PropertyPath::parse("a/b", 15));
}

}  // namespace
}  // namespace v1::types
