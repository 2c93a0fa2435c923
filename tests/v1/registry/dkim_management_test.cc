// DKIM management of a domain: the JSON form of the union, the defaults of
// automatic management and the reader's errors.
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

std::expected<DkimManagement, std::string> read(const std::string& text) {
  DkimManagement m;
  const engine::ReadContext ctx{engine::now_seconds()};
  if (auto e = engine::read_json(type(), Json::parse(text), &m, ctx)) return std::unexpected(e->text());
  return m;
}

TEST(DkimManagementTest, AutomaticDefaults) {
  auto m = read(R"({"@type":"Automatic"})");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->variant, DkimManagement::kAutomatic);
  const auto& p = m->automatic;
  EXPECT_EQ(p.algorithms, (std::vector<std::uint16_t>{0, 1}));
  EXPECT_EQ(p.selectorTemplate, "v{version}-{algorithm}-{date-%Y%m%d}");
  EXPECT_EQ(engine::write_json(type(), &*m),
            Json::parse(R"({"@type":"Automatic","algorithms":{"Dkim1Ed25519Sha256":true,"Dkim1RsaSha256":true},
                "selectorTemplate":"v{version}-{algorithm}-{date-%Y%m%d}","rotateAfter":7776000000,
                "retireAfter":604800000,"deleteAfter":2592000000})"));
}

TEST(DkimManagementTest, Reads) {
  auto manual = read(R"({"@type":"Manual","rotateAfter":5})");
  ASSERT_TRUE(manual);
  EXPECT_EQ(manual->variant, DkimManagement::kManual);
  EXPECT_EQ(engine::write_json(type(), &*manual), Json::parse(R"({"@type":"Manual"})"));

  auto algos = read(R"({"@type":"Automatic","algorithms":{"Dkim2MlDsa44":true,"Dkim1RsaSha256":false,"rsa":null}})");
  ASSERT_TRUE(algos);
  EXPECT_EQ(algos->automatic.algorithms, std::vector<std::uint16_t>{4});
  auto none = read(R"({"@type":"Automatic","algorithms":{}})");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->automatic.algorithms.empty());

  auto rotate = read(R"({"@type":"Automatic","rotateAfter":1500})");
  ASSERT_TRUE(rotate);
  EXPECT_EQ(rotate->automatic.rotateAfter, types::Duration::from_millis(1500));
  EXPECT_EQ(engine::write_json(type(), &*rotate)["rotateAfter"], 1500);

  auto positional = read(R"(["Automatic",{"Dkim2RsaSha256":true}])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->automatic.algorithms, std::vector<std::uint16_t>{3});
  EXPECT_EQ(positional->automatic.deleteAfter, types::Duration::from_millis(2592000000));
}

TEST(DkimManagementTest, Errors) {
  const struct {
    std::string json, error;
  } cases[] = {
      {R"(["Manual",1])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"@type":"automatic"})", "unknown variant `automatic`, expected `Automatic` or `Manual`"},
      {R"({"@type":0})", "invalid type: integer `0`, expected variant identifier"},
      {R"(5)", "invalid type: integer `5`, expected internally tagged enum DkimManagement"},
      {R"({"@type":"Automatic","algorithms":{"dkim1RsaSha256":true}})", "invalid map key: dkim1RsaSha256"},
      {R"({"@type":"Automatic","rotateAfter":1.5})", "invalid Duration"},
      {R"({"@type":"Automatic","rotateAfter":-1})", "invalid Duration"},
      {R"({"@type":"Automatic","rotateAfter":"1500"})", "invalid Duration"},
      {R"(["Automatic",{},"s",1,2,3,4])", "invalid length 6, expected 5 elements in sequence"},
  };
  for (const auto& c : cases) {
    auto r = read(c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
}

}  // namespace
}  // namespace v1::registry
