// DKIM signatures: the stored form of both bodies (the fixed example both
// ways, missing, extra and malformed fields), the JSON form with its
// defaults and errors, and the validator's findings in order.
#include <gtest/gtest.h>

#include <string>

#include "../../v016/registry/hex.h"
#include "platform/json/json.h"
#include "v1/registry/engine.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/dkim_signature.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using schema::DkimSignature;
using v016::registry::testing::hex;

const desc::TypeDesc& sig_type() { return *desc::find_type("DkimSignature"); }

std::vector<std::uint8_t> encode(const DkimSignature& s) {
  auto w = pickle::Writer::for_value();
  engine::encode(sig_type(), &s, w);
  return pickle::compress(w.take());
}

std::optional<DkimSignature> decode(const std::vector<std::uint8_t>& bytes, types::UTCDateTime now = 77) {
  auto reader = pickle::open(bytes);
  if (!reader || reader->format() != 0) return std::nullopt;
  DkimSignature s;
  if (!engine::decode(sig_type(), &s, *reader, engine::DecodeContext{now})) return std::nullopt;
  return s;
}

std::expected<DkimSignature, std::string> read(const std::string& text, types::UTCDateTime now = 77) {
  DkimSignature s;
  const engine::ReadContext ctx{now};
  if (auto e = engine::read_json(sig_type(), Json::parse(text), &s, ctx)) return std::unexpected(e->text());
  return s;
}

ValidationErrors findings(const DkimSignature& s) {
  ValidationErrors out;
  engine::validate(sig_type(), &s, out);
  return out;
}

Property prop(const char* n) { return Property::parse(n).value(); }

const char* const kExample = "00 09 62 00 13 05 00 01 03 01 01 0E 00 03 01 01 0B 03 73 00 F1 53 65 00 00 00 00 01";

DkimSignature example() {
  DkimSignature s;
  s.variant = DkimSignature::kDkim2MlDsa44;
  s.dkim2MlDsa44.domainId = 5;
  s.dkim2MlDsa44.selector = "s";
  s.dkim2MlDsa44.createdAt = 1700000000;
  return s;
}

TEST(DkimSignatureTest, StoredExampleBothWays) {
  EXPECT_EQ(encode(example()), hex(kExample));
  EXPECT_EQ(decode(hex(kExample)), example());
}

TEST(DkimSignatureTest, StoredVersion1BodyLayout) {
  DkimSignature s;
  s.variant = DkimSignature::kDkim1RsaSha256;
  auto& b = s.dkim1RsaSha256;
  b.auid = "a";
  b.headers = {"From"};
  b.report = false;
  b.thirdPartyHash = schema::DkimHash::sha1;
  b.domainId = 1;
  b.selector = "k";
  b.createdAt = 1;
  b.stage = schema::DkimRotationStage::retired;
  // variant 1, length, 14 fields, 7 bits, bitmap 0x11 (auid, thirdPartyHash).
  const auto bytes = hex("00 03 7E 00 1D 0F 11 03 61 01 03 09 46 72 6F 6D 01 0E 00 03 01 01 03 03 03 6B 01 00 00 00 00 00 00 00 07");
  EXPECT_EQ(encode(s), bytes);
  EXPECT_EQ(decode(bytes), s);
}

TEST(DkimSignatureTest, MissingExtraAndMalformedStoredFields) {
  // One field and no bits: every field at its default, report true,
  // createdAt the time of decoding.
  DkimSignature defaults;
  defaults.variant = DkimSignature::kDkim1Ed25519Sha256;
  defaults.dkim1Ed25519Sha256.createdAt = 77;
  EXPECT_EQ(decode(hex("00 01 0A 00 03 01 01")), defaults);

  // Fourteen fields and two bits: report is false whatever bit 2 says, and
  // the optionals past bit 1 are never read.
  auto two_bits = decode(hex("00 01 5E 00 1D 05 04 01 01 01 0E 00 03 01 01 03 03 6B 00 00 00 00 00 00 00 00 01"));
  ASSERT_TRUE(two_bits);
  EXPECT_FALSE(two_bits->dkim1Ed25519Sha256.report);
  EXPECT_FALSE(two_bits->dkim1Ed25519Sha256.memberTenantId);

  // Surplus stored fields after the known ones are skipped.
  auto extra = hex(kExample);
  extra[4] = 0x29;  // 20 fields
  extra[2] = 0x6A;  // body length 26
  extra.push_back(0x01);
  extra.push_back(0x01);
  EXPECT_EQ(decode(extra), example());

  // Two equal instance hashes stay as stored.
  auto twice = decode(hex("00 09 66 00 13 05 00 01 05 01 01 01 0E 00 03 01 01 0B 03 73 00 F1 53 65 00 00 00 00 01"));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->dkim2MlDsa44.instanceHashes, (std::vector<std::uint16_t>{0, 0}));

  const char* const corrupt[] = {
      "00 0B 62 00 13 05 00 01 03 01 01 0E 00 03 01 01 0B 03 73 00 F1 53 65 00 00 00 00 01",  // variant 5
      "00 09 02 00",                                                                      // body length 0
      "00 09 66 00 13 05 00 01 03 01 01 0E 00 03 01 01 0B 03 73 00 F1 53 65 00 00 00 00 01",  // past the input
      "00 09 62 00 13 05 00 03 03 01 01 0E 00 03 01 01 0B 03 73 00 F1 53 65 00 00 00 00 01",  // flag index 1
      "00 09 62 00 13 05 00 01 03 05 01 0E 00 03 01 01 0B 03 73 00 F1 53 65 00 00 00 00 01",  // hash index 2
      "00 09 62 00 13 05 00 01 03 01 01 0E 00 03 01 01 0B 03 73 00 F1 53 65 00 00 00 00 09",  // stage index 4
      "00 09 62 00 13 05 00 01 03 01 01 0E 00 03 01 01 0B 03 FF 00 F1 53 65 00 00 00 00 01",  // not UTF-8
  };
  for (const char* c : corrupt) EXPECT_FALSE(decode(hex(c))) << c;
  // A thirdPartyHash of index 2 fails only when its bit is set.
  EXPECT_FALSE(decode(hex("00 01 32 00 11 0F 10 01 01 01 0E 00 03 01 01 05")));
  EXPECT_TRUE(decode(hex("00 01 32 00 11 0F 00 01 01 01 0E 00 03 01 01 05")));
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
  EXPECT_EQ(decode(encode(s)), s);
}

TEST(DkimSignatureTest, JsonDefaultsAndRoundTrip) {
  auto only_type = read(R"({"@type":"Dkim1RsaSha256"})", 1700000000);
  ASSERT_TRUE(only_type) << only_type.error();
  EXPECT_EQ(only_type->variant, DkimSignature::kDkim1RsaSha256);
  const auto& b = only_type->dkim1RsaSha256;
  EXPECT_EQ(b.headers, (std::vector<std::string>{"From", "To", "Date", "Subject", "Message-ID"}));
  EXPECT_TRUE(b.report);
  EXPECT_EQ(b.canonicalization, schema::DkimCanonicalization::relaxed_relaxed);
  EXPECT_EQ(b.stage, schema::DkimRotationStage::active);
  EXPECT_EQ(b.createdAt, 1700000000);
  EXPECT_EQ(findings(*only_type), (ValidationErrors{ValidationError::required(prop("secret")),
                                                    ValidationError::required(prop("domainId")),
                                                    ValidationError::required(prop("selector"))}));

  const auto json = engine::write_json(sig_type(), &*only_type);
  EXPECT_EQ(json.size(), 15u);
  EXPECT_TRUE(json["thirdPartyHash"].is_null());
  EXPECT_EQ(json["createdAt"], "2023-11-14T22:13:20Z");
  const DkimSignature v2 = example();
  EXPECT_EQ(engine::write_json(sig_type(), &v2).size(), 10u);

  auto ml = read(R"({"@type":"Dkim2MlDsa44","headers":{"x":true},"canonicalization":"?","publicKey":"p",
      "flags":{"feedback":true,"other":false},"instanceHashes":{"sha512":true},"domainId":"f","selector":"s",
      "privateKey":{"@type":2,"filePath":"/k"},"createdAt":"2023-11-14T22:13:20Z"})");
  ASSERT_TRUE(ml) << ml.error();
  EXPECT_EQ(ml->dkim2MlDsa44.flags, std::vector<std::uint16_t>{0});
  EXPECT_EQ(ml->dkim2MlDsa44.instanceHashes, std::vector<std::uint16_t>{1});
  EXPECT_EQ(ml->dkim2MlDsa44.privateKey.variant, schema::SecretText::kFile);
  EXPECT_EQ(read(engine::write_json(sig_type(), &*ml).dump()), *ml);

  auto headers = read(R"({"@type":"Dkim1Ed25519Sha256","headers":{" Subject ":true,"Subject":true,"X":false},
      "expire":86400000,"thirdPartyHash":null})");
  ASSERT_TRUE(headers) << headers.error();
  EXPECT_EQ(headers->dkim1Ed25519Sha256.headers, std::vector<std::string>{"Subject"});
  EXPECT_EQ(headers->dkim1Ed25519Sha256.expire, types::Duration::from_millis(86400000));
  auto empty = read(R"({"@type":"Dkim1Ed25519Sha256","headers":{}})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->dkim1Ed25519Sha256.headers.empty());
}

// As a registered kind: the stored example by kind number, and a default
// header list that comes back from the JSON form in byte order.
TEST(DkimSignatureTest, RegisteredKind) {
  const ObjectType kind(DkimSignature::kKind);
  ASSERT_EQ(kind, ObjectType(31));
  auto stored = pickle::decode_object(kind, hex(kExample));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored->get<DkimSignature>(), example());
  EXPECT_EQ(Object::from(example()).encode(), hex(kExample));

  auto first = json::deserialize_object(kind, Json::parse(R"({"@type":"Dkim1RsaSha256"})"));
  ASSERT_TRUE(first) << first.error().text();
  auto again = json::deserialize_object(kind, first->serialize());
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(again->get<DkimSignature>()->dkim1RsaSha256.headers,
            (std::vector<std::string>{"Date", "From", "Message-ID", "Subject", "To"}));
  EXPECT_EQ(again->serialize(), first->serialize());
}

TEST(DkimSignatureTest, JsonErrors) {
  const std::string names =
      "expected one of `Dkim1Ed25519Sha256`, `Dkim1RsaSha256`, `Dkim2Ed25519Sha256`, `Dkim2RsaSha256`, `Dkim2MlDsa44`";
  const struct {
    std::string json, error;
  } cases[] = {
      {R"({"@type":"dkim1rsasha256"})", "unknown variant `dkim1rsasha256`, " + names},
      {R"({"@type":1})", "invalid type: integer `1`, expected variant identifier"},
      {R"({"selector":"s"})", "missing field `@type`"},
      {R"("Dkim1RsaSha256")", "invalid type: string \"Dkim1RsaSha256\", expected internally tagged enum DkimSignature"},
      {R"({"@type":"Dkim1RsaSha256","headers":{"  ":true}})", "invalid map key:   "},
      {R"({"@type":"Dkim2RsaSha256","flags":{"other":true}})", "invalid map key: other"},
      {R"({"@type":"Dkim2RsaSha256","instanceHashes":{"md5":true}})", "invalid map key: md5"},
      {R"({"@type":"Dkim1RsaSha256","expire":-1})", "invalid Duration"},
      {R"({"@type":"Dkim1RsaSha256","expire":1.5})", "invalid Duration"},
      {R"({"@type":"Dkim1RsaSha256","expire":"1"})", "invalid Duration"},
      {R"({"@type":"Dkim1RsaSha256","report":null})", "invalid type: null, expected a boolean"},
      {R"({"@type":"Dkim1RsaSha256","domainId":""})", "invalid JMAP ID"},
      {R"({"@type":"Dkim1RsaSha256","domainId":"qaaaaaaaaaaaa"})", "invalid JMAP ID"},
      {R"({"@type":"Dkim1RsaSha256","createdAt":"yesterday"})", "invalid DateTime"},
      {R"({"@type":"Dkim1RsaSha256","privateKey":{"@type":3}})", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
  };
  for (const auto& c : cases) {
    auto r = read(c.json);
    EXPECT_EQ(r ? std::string("(read)") : r.error(), c.error) << c.json;
  }
  auto upper = read(R"({"@type":"Dkim1RsaSha256","thirdPartyHash":"SHA256"})");
  ASSERT_FALSE(upper);
  EXPECT_EQ(upper.error(), "unknown variant `SHA256`, expected `sha256` or `sha1`");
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
  const auto found = findings(s);
  ASSERT_EQ(found.size(), 9u);
  EXPECT_EQ(found[0], ValidationError::required(prop("auid")));
  EXPECT_EQ(found[1], ValidationError::required(prop("headers")));
  EXPECT_EQ(found[2], ValidationError::required(prop("headers")));
  EXPECT_EQ(found[3], ValidationError::required(prop("thirdParty")));
  EXPECT_EQ(found[4], ValidationError::required(prop("domainId")));
  EXPECT_EQ(found[5], ValidationError::required(prop("memberTenantId")));
  EXPECT_EQ(found[6], ValidationError::required(prop("selector")));
  EXPECT_EQ(found[7].kind, ValidationError::Kind::Invalid);
  EXPECT_EQ(found[7].property, prop("createdAt"));
  EXPECT_EQ(found[8].property, prop("nextTransitionAt"));

  DkimSignature v2 = example();
  v2.dkim2MlDsa44.instanceHashes.clear();
  v2.dkim2MlDsa44.privateKey.text.secret = "k";
  EXPECT_EQ(findings(v2), (ValidationErrors{ValidationError::min_length(prop("instanceHashes"), 1)}));
}

}  // namespace
}  // namespace v1::registry
