// The calendar library's archives pass the store's own check of component
// lists, so a stored event, notification or custom zone written without a
// check value still validates when it is read back.
#include <gtest/gtest.h>

#include "generic/store/archive_validator.h"
#include "v1/quillet/archived.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"
#include "v1/quillet/calendar_samples.h"
#include "v1/store/archive_checks.h"

namespace v1::groupware {
namespace {

bool store_check_accepts(const std::vector<uint8_t>& image) {
  generic::store::ArchiveValidator v(image);
  std::size_t root = 0;
  if (!v.root(8, 1, root)) return false;
  v1::store::check_v1_component_list(v, root);
  return v.ok();
}

TEST(ArchivedCalendarCheck, EverySampleAndEmptyListsPassTheStoreCheck) {
  for (std::string_view text : v1::quillet::test_data::kCalendarSamples) {
    v1::quillet::Parser parser(text);
    auto entry = parser.entry();
    const auto* calendar = std::get_if<v1::quillet::ICalendar>(&entry.value);
    ASSERT_NE(calendar, nullptr) << text;
    const auto image = v1::quillet::archive_icalendar(*calendar);
    ASSERT_TRUE(image.has_value()) << text;
    EXPECT_TRUE(store_check_accepts(*image)) << text;
  }
  // A component without entries or children: both its lists are empty.
  v1::quillet::Parser parser("BEGIN:VEVENT\r\nEND:VEVENT\r\n");
  auto entry = parser.entry();
  const auto* calendar = std::get_if<v1::quillet::ICalendar>(&entry.value);
  ASSERT_NE(calendar, nullptr);
  const auto image = v1::quillet::archive_icalendar(*calendar);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(store_check_accepts(*image));
}

}  // namespace
}  // namespace v1::groupware
