// The AddressBook settings: JSON form, stored bytes (both ways), validation.
#include <gtest/gtest.h>

#include "../../v016/registry/hex.h"
#include "platform/json/json.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/address_book.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::AddressBook;
using v016::registry::testing::concat;
using v016::registry::testing::hex;
using v016::registry::testing::text_bytes;

const ObjectType kKind = ObjectType(AddressBook::kKind);

std::vector<std::uint8_t> default_bytes() {
  auto b = concat(hex("00 B2 00 11 09 07 2B"), text_bytes("Tarnwick Address Book"));
  b = concat(b, hex("0F"));
  b = concat(b, text_bytes("default"));
  return concat(b, hex("04 00 40 EA 03 01 15 08 00 00 02"));
}

std::expected<AddressBook, ReadError> read(const Json& json) {
  auto o = json::deserialize_object(kKind, json);
  if (!o) return std::unexpected(o.error());
  return *o->get<AddressBook>();
}

std::optional<AddressBook> decode(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(kKind, bytes);
  if (!o) return std::nullopt;
  return *o->get<AddressBook>();
}

TEST(AddressBookTest, KindIsTheSingletonNumberFive) {
  EXPECT_EQ(kKind.id(), 5);
  EXPECT_EQ(kKind.flags(), ObjectType::SINGLETON);
}

TEST(AddressBookTest, DefaultObjectEncodesToItsFortySevenBytes) {
  const AddressBook d{};
  EXPECT_EQ(d.defaultDisplayName, "Tarnwick Address Book");
  EXPECT_EQ(d.maxAddressBooks, 250u);
  EXPECT_FALSE(d.maxContacts);
  const auto bytes = Object::from(d).encode();
  EXPECT_EQ(bytes.size(), 47u);
  EXPECT_EQ(bytes, default_bytes());
  EXPECT_EQ(decode(default_bytes()), d);
}

TEST(AddressBookTest, EmptyObjectAndEmptyArrayReadAsTheDefault) {
  EXPECT_EQ(read(Json::object()), AddressBook{});
  EXPECT_EQ(read(Json::array()), AddressBook{});
  EXPECT_EQ(read(Json::parse(R"({"@type": "AddressBook", "id": "b"})")), AddressBook{});
}

TEST(AddressBookTest, NullLeavesAnOptionalUnsetAndIsWrittenBack) {
  auto ab = read(Json::parse(R"({"maxAddressBooks": null})"));
  ASSERT_TRUE(ab);
  EXPECT_FALSE(ab->maxAddressBooks);
  const Json out = Object::from(*ab).serialize();
  EXPECT_TRUE(out["maxAddressBooks"].is_null());
}

TEST(AddressBookTest, WriterEmitsEveryKeyInByteOrder) {
  const Json out = Object::from(AddressBook{}).serialize();
  EXPECT_EQ(out.dump(),
            R"({"defaultDisplayName":"Tarnwick Address Book","defaultHrefName":"default","maxAddressBooks":250,)"
            R"("maxAddressBooksPerCard":10,"maxContacts":null,"maxMediaSize":2097152,"maxVCardSize":524288,)"
            R"("vCardVersion":"v4"})");
}

TEST(AddressBookTest, ReaderErrors) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"vCardVersion": "V4"})", "unknown variant `V4`, there are no variants"},
      {R"({"vCardVersion": null})", "invalid type: null, expected a string"},
      {R"({"maxVCardSize": null})", "invalid type: null, expected u64"},
      {R"({"maxVCardSize": -1})", "invalid value: integer `-1`, expected u64"},
      {R"({"maxVCardSize": 1.5})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"defaultDisplayName": 3})", "invalid type: integer `3`, expected a string"},
      {R"([null, null, 1, 1, 1, "v4", 1, 1, 1])", "invalid length 9, expected fewer elements in array"},
      {R"("x")", "invalid type: string \"x\", expected struct AddressBook"},
  };
  for (const auto& c : cases) {
    auto r = read(Json::parse(c.json));
    ASSERT_FALSE(r) << c.json;
    EXPECT_EQ(r.error().text(), c.message) << c.json;
  }
}

TEST(AddressBookTest, ReaderAcceptsTheEdgeValues) {
  auto ab = read(Json::parse(R"({"defaultDisplayName": "", "maxVCardSize": 0, "vCardVersion": "v3"})"));
  ASSERT_TRUE(ab);
  EXPECT_EQ(ab->defaultDisplayName, "");
  EXPECT_EQ(ab->maxVCardSize, 0u);
  EXPECT_EQ(ab->vCardVersion, schema::VCardVersion::v3);
  auto one = read(Json::parse(R"(["Books"])"));
  ASSERT_TRUE(one);
  AddressBook expected{};
  expected.defaultDisplayName = "Books";
  EXPECT_EQ(*one, expected);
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

TEST(AddressBookTest, StoredValuesWithFewerOrMoreFields) {
  // Eight fields, no flag bits: every optional field is unset.
  auto no_bits = decode(hex("00 2E 00 11 01 04 00 40 01 15 08 00 00 02"));
  ASSERT_TRUE(no_bits);
  EXPECT_FALSE(no_bits->defaultDisplayName);
  EXPECT_FALSE(no_bits->defaultHrefName);
  EXPECT_FALSE(no_bits->maxAddressBooks);
  EXPECT_EQ(no_bits->maxMediaSize, 2097152u);
  // Three fields: the rest take the defaults, maxAddressBooks 250.
  auto three = decode(hex("00 0E 00 07 01 07"));
  ASSERT_TRUE(three);
  EXPECT_FALSE(three->defaultDisplayName);
  EXPECT_EQ(three->maxVCardSize, 3u);
  EXPECT_EQ(three->maxAddressBooks, 250u);
  EXPECT_FALSE(three->maxContacts);
  // A ninth field after maxMediaSize is skipped.
  auto nine = decode(hex("00 32 00 13 01 04 00 40 01 15 08 00 00 02 07"));
  ASSERT_TRUE(nine);
  EXPECT_EQ(nine->maxMediaSize, 2097152u);
}

TEST(AddressBookTest, CorruptStoredValues) {
  EXPECT_FALSE(decode(hex("00 2E 00 11 01 04 00 40 05 15 08 00 00 02")));  // vCardVersion 2
  EXPECT_FALSE(decode(hex("00 0E 00 11 01 03 FF")));                        // text not UTF-8
  EXPECT_FALSE(decode(hex("00 02 00")));                                    // length 0
  EXPECT_FALSE(decode(hex("01 06 00 01 01 03")));                           // format marker 1
}

}  // namespace
}  // namespace v1::registry
