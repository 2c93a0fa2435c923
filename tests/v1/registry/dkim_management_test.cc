// DKIM management of a domain beyond its case table
// (tests/fixtures/registry/v1/types/dkim_management.toml): the order of the
// default algorithms.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/schema/dkim_management.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::DkimManagement;

const desc::TypeDesc& type() { return *desc::find_type("DkimManagement"); }

std::expected<DkimManagement, std::string> read_dkim_management(const std::string& text) {
  DkimManagement m;
  const engine::ReadContext ctx{engine::now_seconds()};
  if (auto e = engine::read_json(type(), Json::parse(text), &m, ctx)) return std::unexpected(e->text());
  return m;
}

TEST(DkimManagementTest, DefaultAlgorithmsInListOrder) {
  auto m = read_dkim_management(R"({"@type":"Automatic"})");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->variant, DkimManagement::kAutomatic);
  EXPECT_EQ(m->automatic.algorithms, (std::vector<std::uint16_t>{0, 1}));
}

}  // namespace
}  // namespace v1::registry
