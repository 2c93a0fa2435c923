// The DKIM report settings beyond their case table
// (tests/fixtures/registry/v1/dkim_report_settings.toml): the lengths of the
// preset texts.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/dkim_report_settings.h"

namespace v1::registry {
namespace {

using schema::DkimReportSettings;
using schema::Expression;

TEST(DkimReportSettingsTest, PresetTextLengths) {
  const DkimReportSettings d{};
  const std::size_t lengths[] = {41, 18, 7, 23, 36};
  const Expression* all[] = {&d.fromAddress, &d.fromName, &d.sendFrequency, &d.dkimSignDomain, &d.subject};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(all[i]->else_.size(), lengths[i]);
}

}  // namespace
}  // namespace v1::registry
