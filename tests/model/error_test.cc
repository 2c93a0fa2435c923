#include "model/error.h"

#include <gtest/gtest.h>

namespace model {
namespace {

TEST(ModelError, DisplaysClassColonMessage) {
  struct Case {
    ErrorClass cls;
    const char* text;
  };
  const Case cases[] = {
      {ErrorClass::Transient, "transient error: boom"},
      {ErrorClass::BatchTooLarge, "batch too large: boom"},
      {ErrorClass::Account, "account error: boom"},
      {ErrorClass::Fatal, "fatal error: boom"},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(c.cls, "boom").to_string(), c.text);
}

TEST(ModelError, FatalOwnsACopyOfTheMessage) {
  std::string message = "target is not empty";
  Error e = Error::fatal(message);
  message[0] = 'X';
  EXPECT_EQ(e.error_class(), ErrorClass::Fatal);
  EXPECT_EQ(e.message(), "target is not empty");
  EXPECT_EQ(e.to_string(), "fatal error: target is not empty");
  EXPECT_EQ(static_cast<int>(ErrorClass::Fatal), 3);
}

}  // namespace
}  // namespace model
