// DKIM signatures beyond their case table
// (tests/fixtures/registry/v1/dkim_signature.toml): what depends on the time
// of reading or decoding, stored forms JSON cannot give (repeated instance
// hashes, fewer bits than fields), the three-byte body length, and findings
// for values JSON cannot give.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.h"
#include "support/hex.h"
#include "v1/registry/engine.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/dkim_signature.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::DkimSignature;
using support::hex;

const desc::TypeDesc& sig_type() { return *desc::find_type("DkimSignature"); }

std::vector<std::uint8_t> encode(const DkimSignature& s) {
  auto w = pickle::Writer::for_value();
  engine::encode(sig_type(), &s, w);
  return pickle::compress(w.take());
}

std::optional<DkimSignature> decode_dkim_signature(const std::vector<std::uint8_t>& bytes, types::UTCDateTime now = 77) {
  auto reader = pickle::open(bytes);
  if (!reader || reader->format() != 0) return std::nullopt;
  DkimSignature s;
  if (!engine::decode(sig_type(), &s, *reader, engine::DecodeContext{now})) return std::nullopt;
  return s;
}

std::expected<DkimSignature, std::string> read_dkim_signature(const std::string& text, types::UTCDateTime now = 77) {
  DkimSignature s;
  const engine::ReadContext ctx{now};
  if (auto e = engine::read_json(sig_type(), Json::parse(text), &s, ctx)) return std::unexpected(e->text());
  return s;
}

ValidationErrors findings_dkim_signature(const DkimSignature& s) {
  ValidationErrors out;
  engine::validate(sig_type(), &s, out);
  return out;
}

Property prop_dkim_signature(const char* n) { return Property::parse(n).value(); }

TEST(DkimSignatureTest, MissingExtraAndMalformedStoredFields) {
  // One field and no bits: every field at its default, report true,
  // createdAt the time of decoding.
  DkimSignature defaults;
  defaults.variant = DkimSignature::kDkim1Ed25519Sha256;
  defaults.dkim1Ed25519Sha256.createdAt = 77;
  EXPECT_EQ(decode_dkim_signature(hex("00 01 0A 00 03 01 01")), defaults);

  // Fourteen fields and two bits: report is false whatever bit 2 says, and
  // the optionals past bit 1 are never read.
  auto two_bits = decode_dkim_signature(hex("00 01 5E 00 1D 05 04 01 01 01 0E 00 03 01 01 03 03 6B 00 00 00 00 00 00 00 00 01"));
  ASSERT_TRUE(two_bits);
  EXPECT_FALSE(two_bits->dkim1Ed25519Sha256.report);
  EXPECT_FALSE(two_bits->dkim1Ed25519Sha256.memberTenantId);

  // Two equal instance hashes stay as stored.
  auto twice = decode_dkim_signature(hex("00 09 66 00 13 05 00 01 05 01 01 01 0E 00 03 01 01 0B 03 73 00 F1 53 65 00 00 00 00 01"));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->dkim2MlDsa44.instanceHashes, (std::vector<std::uint16_t>{0, 0}));

  // A thirdPartyHash of index 2 fails only when its bit is set (the case
  // table has the failing form): unset, the record decodes.
  EXPECT_TRUE(decode_dkim_signature(hex("00 01 32 00 11 0F 00 01 01 01 0E 00 03 01 01 05")));
}

TEST(DkimSignatureTest, LongBodyLengthTakesThreeBytes) {
  DkimSignature s;
  s.variant = DkimSignature::kDkim1Ed25519Sha256;
  s.dkim1Ed25519Sha256.headers.assign(1, std::string(20000, 'h'));
  auto w = pickle::Writer::for_value();
  engine::encode(sig_type(), &s, w);
  const auto raw = w.take();
  // 0x01, then a three-byte prefix varint (low bits 100).
  EXPECT_EQ(raw[2] & 0x07, 0x04);
  EXPECT_EQ(decode_dkim_signature(encode(s)), s);
}

TEST(DkimSignatureTest, JsonDefaultsAtTheTimeOfReading) {
  auto only_type = read_dkim_signature(R"({"@type":"Dkim1RsaSha256"})", 1700000000);
  ASSERT_TRUE(only_type) << only_type.error();
  EXPECT_EQ(only_type->variant, DkimSignature::kDkim1RsaSha256);
  const auto& b = only_type->dkim1RsaSha256;
  EXPECT_EQ(b.headers, (std::vector<std::string>{"From", "To", "Date", "Subject", "Message-ID"}));
  EXPECT_TRUE(b.report);
  EXPECT_EQ(b.canonicalization, schema::DkimCanonicalization::relaxed_relaxed);
  EXPECT_EQ(b.stage, schema::DkimRotationStage::active);
  EXPECT_EQ(b.createdAt, 1700000000);
  EXPECT_EQ(findings_dkim_signature(*only_type), (ValidationErrors{ValidationError::required(prop_dkim_signature("secret")),
                                                    ValidationError::required(prop_dkim_signature("domainId")),
                                                    ValidationError::required(prop_dkim_signature("selector"))}));

  const auto json = engine::write_json(sig_type(), &*only_type);
  EXPECT_EQ(json.size(), 15u);
  EXPECT_TRUE(json["thirdPartyHash"].is_null());
  EXPECT_EQ(json["createdAt"], "2023-11-14T22:13:20Z");
}

// As a registered kind: its number, and a default header list (read at the
// current time) that comes back from the JSON form in byte order.
TEST(DkimSignatureTest, RegisteredKind) {
  const ObjectType kind(DkimSignature::kKind);
  ASSERT_EQ(kind, ObjectType(31));
  auto first = json::deserialize_object(kind, Json::parse(R"({"@type":"Dkim1RsaSha256"})"));
  ASSERT_TRUE(first) << first.error().text();
  auto again = json::deserialize_object(kind, first->serialize());
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(again->get<DkimSignature>()->dkim1RsaSha256.headers,
            (std::vector<std::string>{"Date", "From", "Message-ID", "Subject", "To"}));
  EXPECT_EQ(again->serialize(), first->serialize());
}

TEST(DkimSignatureTest, ValidationInFieldOrder) {
  DkimSignature s;
  s.variant = DkimSignature::kDkim1Ed25519Sha256;
  auto& b = s.dkim1Ed25519Sha256;
  b.auid = "";
  b.headers = {"From", "", ""};
  b.privateKey.text.secret = "k";
  b.thirdParty = "";
  b.memberTenantId = ~std::uint64_t{0};
  b.createdAt = 9223372036854775807;
  b.nextTransitionAt = 9223372036854775807;
  const auto found = findings_dkim_signature(s);
  ASSERT_EQ(found.size(), 9u);
  EXPECT_EQ(found[0], ValidationError::required(prop_dkim_signature("auid")));
  EXPECT_EQ(found[1], ValidationError::required(prop_dkim_signature("headers")));
  EXPECT_EQ(found[2], ValidationError::required(prop_dkim_signature("headers")));
  EXPECT_EQ(found[3], ValidationError::required(prop_dkim_signature("thirdParty")));
  EXPECT_EQ(found[4], ValidationError::required(prop_dkim_signature("domainId")));
  EXPECT_EQ(found[5], ValidationError::required(prop_dkim_signature("memberTenantId")));
  EXPECT_EQ(found[6], ValidationError::required(prop_dkim_signature("selector")));
  EXPECT_EQ(found[7].kind, ValidationError::Kind::Invalid);
  EXPECT_EQ(found[7].property, prop_dkim_signature("createdAt"));
  EXPECT_EQ(found[8].property, prop_dkim_signature("nextTransitionAt"));
}

}  // namespace
}  // namespace v1::registry
