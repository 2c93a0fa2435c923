// Diagnostic form of the object ids a registry write names.
#include <gtest/gtest.h>

#include "v1/store/registry/write_result.h"
#include "generic/trc/diag.h"

namespace v1::store::registry {
namespace {

using generic::trc::diag_string;

TEST(ObjectIdDiagForm, KindNameAndDecimalId) {
  const auto kind = [](std::string_view name) { return *v1::registry::ObjectType::parse(name); };
  const std::pair<ObjectId, std::string_view> cases[] = {
      {ObjectId{v1::registry::ObjectType(0), 0}, "ObjectId { object: Account, id: Id(0) }"},
      {ObjectId{kind("Domain"), 3}, "ObjectId { object: Domain, id: Id(3) }"},
      {ObjectId{kind("DnsServer"), 18446744073709551615ull},
       "ObjectId { object: DnsServer, id: Id(18446744073709551615) }"},
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(diag_string(id), text);
  EXPECT_EQ(diag_string(ObjectId{kind("Domain"), 3}, generic::trc::DiagLayout::MultiLine),
            "ObjectId {\n    object: Domain,\n    id: Id(\n        3,\n    ),\n}");
}

}  // namespace
}  // namespace v1::store::registry
