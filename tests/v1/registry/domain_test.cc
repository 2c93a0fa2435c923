// Domains beyond their case table (tests/fixtures/registry/v1/domain.toml):
// stored values with fewer fields (which take the time of decoding), values
// JSON cannot give (empty aliases and names), long bodies, index entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/hex.h"
#include "v1/registry/engine.h"
#include "v1/registry/object.h"
#include "v1/registry/schema/domain.h"
#include "v1/registry/types/text_forms.h"

namespace v1::registry {
namespace {

using schema::Domain;
using support::hex;

std::optional<Domain> decode_domain(const std::vector<std::uint8_t>& bytes) {
  auto o = pickle::decode_object(ObjectType(Domain::kKind), bytes);
  if (!o) return std::nullopt;
  return *o->get<Domain>();
}

std::vector<std::string> domain_findings(const Domain& d) {
  ValidationErrors errors;
  Object::from(d).validate(errors);
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.to_string());
  return out;
}

TEST(DomainTest, ShortRecordsTakeTheDefaultsAndTheTimeOfDecoding) {
  const auto before = engine::now_seconds();
  // No field at all: the default domain.
  auto empty = decode_domain(hex("00 0A 00 01 01"));
  // Name and aliases only: enable stays true although bit 0 is clear.
  auto two = decode_domain(hex("00 1E 00 05 13 00 00 03 64 01"));
  // Three fields and no bits: enable reads false.
  auto three = decode_domain(hex("00 16 00 07 01 03 64 01"));
  const auto after = engine::now_seconds();
  ASSERT_TRUE(empty && two && three);

  auto expected = *Object::make(ObjectType(Domain::kKind))->get<Domain>();
  EXPECT_GE(empty->createdAt, before);
  EXPECT_LE(empty->createdAt, after);
  expected.createdAt = empty->createdAt;
  EXPECT_EQ(*empty, expected);
  EXPECT_EQ(empty->reportAddressUri, "mailto:postmaster");

  EXPECT_EQ(two->name, "d");
  EXPECT_TRUE(two->enable);
  EXPECT_GE(two->createdAt, before);
  EXPECT_FALSE(three->enable);
  EXPECT_EQ(three->reportAddressUri, "mailto:postmaster");
}

TEST(DomainTest, EmptyAliasesAndNamesAreReportedInOrder) {
  Domain d{};
  d.name = "example.org";
  d.createdAt = 1714550400;
  d.aliases = {"", "b"};
  d.dnsManagement.variant = schema::DnsManagement::kAutomatic;
  d.dnsManagement.automatic.dnsServerId = 2;
  d.dnsManagement.automatic.publishRecords.clear();
  EXPECT_EQ(domain_findings(d), (std::vector<std::string>{"Property 'aliases' is required",
                                                          "Property 'publishRecords' is below minimum length of 1"}));

  // An automatic certificate body stored without fields has no provider.
  auto cert = decode_domain(hex("00 4A 00 0F 01 03 64 01 80 F6 31 66 00 00 00 00 03 0A 00 01 01"));
  ASSERT_TRUE(cert);
  EXPECT_EQ(cert->certificateManagement.automatic.acmeProviderId, ~std::uint64_t{0});
  cert->certificateManagement.automatic.subjectAlternativeNames = {"mx", ""};
  EXPECT_EQ(domain_findings(*cert), (std::vector<std::string>{"Property 'acmeProviderId' is required",
                                                              "Property 'subjectAlternativeNames' is required"}));

  d = {};
  d.name = "d";
  d.createdAt = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(domain_findings(d), (std::vector<std::string>{"Invalid value '" + types::format_datetime(d.createdAt) +
                                                           "' for property 'createdAt'"}));
}

TEST(DomainTest, ALongBodyTakesTheLongLengthAndStillDecodes) {
  Domain d{};
  d.name = "example.org";
  d.createdAt = 1714550400;
  for (int i = 0; i < 200; ++i) d.aliases.push_back(std::string(100, 'a') + std::to_string(i));
  const auto stored = Object::from(d).encode();
  auto back = decode_domain(stored);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);
}

TEST(DomainTest, IndexEntriesOfNamesAliasesAndReferences) {
  Domain d{};
  d.name = "example.org";
  d.aliases = {"mail.example.net"};
  d.description = "Main site";
  d.certificateManagement.variant = schema::CertificateManagement::kAutomatic;
  d.certificateManagement.automatic.acmeProviderId = 3;
  d.dnsManagement.variant = schema::DnsManagement::kAutomatic;
  d.dnsManagement.automatic.dnsServerId = 4;
  d.memberTenantId = 5;
  d.directoryId = 6;
  auto object = std::make_unique<Object>(Object::from(d));
  IndexKeySet keys;
  object->index_keys(keys);
  const auto prop = [](const char* name) { return Property::parse(name).value(); };
  const auto kind = [](const char* name) { return ObjectType::parse(name).value(); };
  for (const IndexEntry& e : {
           IndexEntry::primary_key(prop("name"), IndexValue::text("example.org")),
           IndexEntry::primary_key(prop("aliases"), IndexValue::text("mail.example.net")),
           IndexEntry::indexed(prop("text"), IndexValue::text("example")),
           IndexEntry::indexed(prop("text"), IndexValue::text("org")),
           IndexEntry::indexed(prop("text"), IndexValue::text("mail")),
           IndexEntry::indexed(prop("text"), IndexValue::text("net")),
           IndexEntry::indexed(prop("text"), IndexValue::text("main")),
           IndexEntry::indexed(prop("text"), IndexValue::text("site")),
           IndexEntry::foreign_key(kind("AcmeProvider"), 3),
           IndexEntry::foreign_key(kind("DnsServer"), 4),
           IndexEntry::foreign_key(kind("Tenant"), 5),
           IndexEntry::indexed(prop("memberTenantId"), IndexValue::u64(5)),
           IndexEntry::foreign_key(kind("Directory"), 6),
       })
    EXPECT_TRUE(keys.contains(e));
  EXPECT_EQ(keys.size(), 13u);
}

}  // namespace
}  // namespace v1::registry
