// Diagnostic forms of the registry's object ids and validation findings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "v016/registry/object_type.h"
#include "v016/registry/validation_error.h"
#include "generic/trc/diag.h"

namespace v016::registry {
namespace {

using generic::trc::diag_string;
using generic::trc::DiagLayout;
using generic::trc::DiagWriter;

Property property(std::string_view name) {
  for (std::uint16_t id = 0; id < Property::count(); ++id) {
    if (Property(id).as_str() == name) return Property(id);
  }
  ADD_FAILURE() << "no property " << name;
  return Property(0);
}

ObjectId object(std::string_view kind, std::uint64_t id) { return {*ObjectType::parse(kind), id}; }

TEST(RegistryDiagForms, ObjectId) {
  EXPECT_EQ(diag_string(ObjectId{ObjectType(0), 0}), "ObjectId { object: Account, id: Id(0) }");
  EXPECT_EQ(diag_string(object("Domain", 3)), "ObjectId { object: Domain, id: Id(3) }");
  EXPECT_EQ(diag_string(object("WebHook", 18446744073709551615ull)),
            "ObjectId { object: WebHook, id: Id(18446744073709551615) }");
}

TEST(RegistryDiagForms, ValidationErrors) {
  const std::pair<ValidationError, std::string_view> cases[] = {
      {ValidationError::required(Property(0)), "Required { property: Type }"},
      {ValidationError::required(Property(1)), "Required { property: Id }"},
      {ValidationError::max_length(property("description"), 255), "MaxLength { property: Description, required: 255 }"},
      {ValidationError::min_length(property("name"), 1), "MinLength { property: Name, required: 1 }"},
      {ValidationError::max_value(property("maxConnections"), 8192),
       "MaxValue { property: MaxConnections, required: 8192 }"},
      {ValidationError::min_value(property("maxConnections"), static_cast<std::uint64_t>(-5)),
       "MinValue { property: MaxConnections, required: -5 }"},
      {ValidationError::invalid(property("name"), "a\"b\\c"), R"(Invalid { property: Name, value: "a\"b\\c" })"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(diag_string(error), text);
}

// The findings of one object as a list, in the layout the settings loader
// shows them.
TEST(RegistryDiagForms, FindingsListInBothLayouts) {
  const ValidationErrors errors = {ValidationError::required(property("name")),
                                   ValidationError::max_length(property("description"), 255)};
  const auto render = [&](DiagLayout layout) {
    DiagWriter w(layout);
    w.open_list();
    for (const ValidationError& e : errors) e.diag(w.item());
    return w.close().take();
  };
  EXPECT_EQ(render(DiagLayout::Compact),
            "[Required { property: Name }, MaxLength { property: Description, required: 255 }]");
  EXPECT_EQ(render(DiagLayout::MultiLine),
            "[\n"
            "    Required {\n"
            "        property: Name,\n"
            "    },\n"
            "    MaxLength {\n"
            "        property: Description,\n"
            "        required: 255,\n"
            "    },\n"
            "]");
}

}  // namespace
}  // namespace v016::registry
