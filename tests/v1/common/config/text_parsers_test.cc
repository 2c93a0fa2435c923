#include <gtest/gtest.h>

#include "v1/common/config/alert_template.h"
#include "v1/common/config/contact_uri.h"
#include "v1/common/config/header_list.h"

namespace v1::common::config {
namespace {

// "text:..." and "metric:<name>" per part, joined by " | ".
std::string describe(const AlertTemplate& t) {
  std::string out;
  for (const AlertTemplatePart& p : t) {
    if (!out.empty()) out += " | ";
    if (auto* s = std::get_if<std::string>(&p)) out += "text:" + *s;
    else out += "metric:" + std::string(std::get<v1::trc::MetricType>(p).name());
  }
  return out;
}

TEST(AlertTemplate, Parts) {
  struct Case {
    const char* text;
    const char* parts;
  };
  const Case cases[] = {
      {"", ""},
      {"CPU at %{delivery.total-time}%!", "text:CPU at  | metric:delivery.total-time | text:!"},
      {"CPU at %{no.such}%!", "text:CPU at %{no.such}%!"},
      {"%{delivery.total-time}", "text:%{delivery.total-time}"},
      {"%{delivery.total-time}x", "text:%{delivery.total-time}x"},
      {"100%", "text:100%"},
      {"%%", "text:%%"},
      {"a %{", "text:a %{"},
      {"%{delivery.total-time}%%{message-ingest.time}%", "metric:delivery.total-time | metric:message-ingest.time"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(parse_alert_template(c.text)), c.parts) << c.text;
}

TEST(HeaderList, ValidPairsAreTrimmed) {
  auto list = parse_header_list({{"  X-Api-Key ", " secret\tvalue "}, {"Accept", ""}});
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(*list, (HeaderList{{"x-api-key", "secret\tvalue"}, {"accept", ""}}));
}

TEST(HeaderList, FirstInvalidPairStops) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> pairs;
    const char* error;
  };
  const Case cases[] = {
      {{{"Bad Name", "v"}}, "Invalid header Bad Name: invalid HTTP header name"},
      {{{"", "v"}}, "Invalid header : invalid HTTP header name"},
      {{{"X-A", "line\nfeed"}, {"Bad Name", "v"}}, "Invalid value line\nfeed: failed to parse header value"},
      {{{"X-A", "del\x7f"}}, "Invalid value del\x7f: failed to parse header value"},
  };
  for (const Case& c : cases) {
    auto list = parse_header_list(c.pairs);
    ASSERT_FALSE(list.has_value()) << c.error;
    EXPECT_EQ(list.error(), c.error);
  }
}

TEST(ContactUri, Normalized) {
  struct Case {
    const char* text;
    std::optional<std::string> uri;
  };
  const Case cases[] = {
      {" admin@example.org ", "mailto:admin@example.org"},
      {" HTTPS://example.org/contact ", "HTTPS://example.org/contact"},
      {"mailto:a@b.c", "mailto:a@b.c"},
      {"ftp://example.org", std::nullopt},
      {"tel:+123", std::nullopt},
      {"admin@example.org:25", std::nullopt},
      {"nobody", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_contact_uri(c.text), c.uri) << c.text;
}

}  // namespace
}  // namespace v1::common::config
