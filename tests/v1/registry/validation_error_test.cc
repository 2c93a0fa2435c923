#include "v1/registry/validation_error.h"

#include <gtest/gtest.h>

namespace v1::registry {
namespace {

Property prop_validation_error(std::string_view name) { return *Property::parse(name); }

TEST(ValidationError, Lines) {
  struct Case {
    ValidationError error;
    const char* line;
  } cases[] = {
      {ValidationError::max_length(prop_validation_error("maxMessageSize"), 255),
       "Property 'maxMessageSize' exceeds maximum length of 255"},
      {ValidationError::max_length(prop_validation_error("name"), 18446744073709551615ULL),
       "Property 'name' exceeds maximum length of 18446744073709551615"},
      {ValidationError::min_length(prop_validation_error("contact"), 1), "Property 'contact' is below minimum length of 1"},
      {ValidationError::min_value(prop_validation_error("port"), -1), "Property 'port' is below minimum value of -1"},
      {ValidationError::max_value(prop_validation_error("port"), 65535), "Property 'port' exceeds maximum value of 65535"},
      {ValidationError::required(prop_validation_error("directory")), "Property 'directory' is required"},
      {ValidationError::invalid(prop_validation_error("name"), ""), "Invalid value '' for property 'name'"},
      {ValidationError::invalid(prop_validation_error("name"), "it's {}"), "Invalid value 'it's {}' for property 'name'"},
      {ValidationError::invalid(prop_validation_error("text"), "Indexed text cannot contain U+0000"),
       "Invalid value 'Indexed text cannot contain U+0000' for property 'text'"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.to_string(), c.line);
}

TEST(ValidationError, FailureTextListsEveryFinding) {
  ValidationErrors errors{ValidationError::required(prop_validation_error("name")),
                          ValidationError::min_value(prop_validation_error("port"), 1)};
  EXPECT_EQ(validation_failure_text(errors),
            "Validation error: Property 'name' is required, Property 'port' is below minimum value of 1, ");
  EXPECT_EQ(validation_failure_text({}), "");
}

}  // namespace
}  // namespace v1::registry
