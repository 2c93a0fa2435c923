// The AddressBook settings beyond their case table
// (tests/fixtures/registry/v1/address_book.toml): the kind number and the
// properties of the validation findings.
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/address_book.h"

namespace v1::registry {
namespace {

using schema::AddressBook;

const ObjectType kKindAddressBook = ObjectType(AddressBook::kKind);

TEST(AddressBookTest, KindIsTheSingletonNumberFive) {
  EXPECT_EQ(kKindAddressBook.id(), 5);
  EXPECT_EQ(kKindAddressBook.flags(), ObjectType::SINGLETON);
}

TEST(AddressBookTest, ValidationFindsEveryViolationInOrder) {
  AddressBook ab{};
  ValidationErrors errors;
  EXPECT_TRUE(Object::from(ab).validate(errors));
  ab.defaultDisplayName = "";
  ab.maxAddressBooks = 0;
  ab.maxContacts = 0;
  ab.maxAddressBooksPerCard = 0;
  EXPECT_FALSE(Object::from(ab).validate(errors));
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], ValidationError::required(Property(24)));
  EXPECT_EQ(errors[1], ValidationError::min_value(Property(27), 1));
  EXPECT_EQ(errors[2], ValidationError::min_value(Property(28), 1));
  EXPECT_EQ(errors[3], ValidationError::min_value(Property(30), 1));
  EXPECT_EQ(errors[1].to_string(), "Property 'maxAddressBooks' is below minimum value of 1");
}

}  // namespace
}  // namespace v1::registry
