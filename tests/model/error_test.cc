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

TEST(ModelError, AccountErrorsWithFixedWording) {
  struct Case {
    Error error;
    std::string text;
  };
  const Case cases[] = {
      {Error::account("vanished row 7 of collection 251 has the wrong shape"),
       "account error: vanished row 7 of collection 251 has the wrong shape"},
      {Error::invalid_v1_data("collection email has no records"),
       "account error: invalid v1 data: collection email has no records"},
      {Error::invalid_v016_data("collection mailbox has no records"),
       "account error: invalid v0.16 data: collection mailbox has no records"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.error.error_class(), ErrorClass::Account);
    EXPECT_EQ(c.error.to_string(), c.text);
  }
}

}  // namespace
}  // namespace model
