#include "generic/crypto/pgp/signature/subpackets.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace generic::crypto::pgp::signature {
namespace {

using support::hex;

struct Parsed {
  SignatureSubpackets record;
  std::expected<std::optional<Bytes>, Error> result;
};

std::expected<std::optional<Bytes>, Error> hashed(SignatureSubpackets& record, const std::vector<std::uint8_t>& area) {
  return parse_hashed_subpackets(record, Bytes(area.data(), area.size()));
}

std::expected<std::optional<Bytes>, Error> unhashed(SignatureSubpackets& record,
                                                   const std::vector<std::uint8_t>& area) {
  return parse_unhashed_subpackets(record, Bytes(area.data(), area.size()));
}

TEST(Subpackets, AreaFraming) {
  struct Case {
    const char* area;
    bool ok;
  };
  const Case cases[] = {
      {"", true},
      {"00", false},              // length 0
      {"FF 00 00 00", false},     // four-octet length cut short
      {"FF 00 00 00 02 1B 01", true},
      {"C0", false},              // two-octet length without its second octet
      {"C0 00 1B", false},        // 192 octets announced, one there
      {"05 02 00 00 00 01 00", false},  // creation time of a 5-octet body is below
  };
  for (const Case& c : cases) {
    SignatureSubpackets record;
    EXPECT_EQ(hashed(record, hex(c.area)).has_value(), c.ok) << c.area;
  }
  SignatureSubpackets record;
  auto r = hashed(record, hex("06 02 00 00 00 01 00"));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), Error::Malformed);
}

TEST(Subpackets, HashedFields) {
  SignatureSubpackets s;
  const auto area = hex(
      "05 02 00 00 00 09"     // creation 9
      "05 03 00 00 00 00"     // signature expiration 0: absent
      "05 09 00 00 01 00"     // key expiration 256
      "04 0B 09 07 02"        // preferred ciphers AES-256, AES-128
      "02 19 01"              // primary user id
      "03 1B 0C 00"           // key flags
      "02 1E 09"              // features
      "09 10 01 02 03 04 05 06 07 08"  // issuer key id
      "02 94 00"              // critical notation: unknown critical
  );
  ASSERT_TRUE(hashed(s, area).has_value());
  EXPECT_EQ(s.creation_time, 9u);
  EXPECT_FALSE(s.signature_expiration.has_value());
  EXPECT_EQ(s.key_expiration, 256u);
  EXPECT_EQ(s.preferred_symmetric, 5);
  EXPECT_TRUE(s.primary_user_id);
  EXPECT_EQ(s.key_flags, 0x0C);
  EXPECT_EQ(s.features, 0x09);
  ASSERT_TRUE(s.issuer_key_id.has_value());
  EXPECT_EQ((*s.issuer_key_id)[7], 8);
  EXPECT_TRUE(s.unknown_critical);
}

TEST(Subpackets, Criticality) {
  struct Case {
    const char* area;
    bool unknown_critical;
  };
  const Case cases[] = {{"02 94 00", true}, {"02 9A 00", false}, {"02 14 00", false}, {"02 80 00", true}};
  for (const Case& c : cases) {
    SignatureSubpackets s;
    ASSERT_TRUE(hashed(s, hex(c.area)).has_value());
    EXPECT_EQ(s.unknown_critical, c.unknown_critical) << c.area;
  }
  SignatureSubpackets s;
  ASSERT_TRUE(unhashed(s, hex("02 94 00")).has_value());
  EXPECT_FALSE(s.unknown_critical);
}

TEST(Subpackets, PreferredAead) {
  SignatureSubpackets s;
  ASSERT_TRUE(hashed(s, hex("0B 27 09 02 09 02 07 03 0A 02 08 01")).has_value());
  ASSERT_TRUE(s.preferred_aead.has_value());
  ASSERT_EQ(s.preferred_aead->count, 2);
  EXPECT_EQ(s.preferred_aead->pairs[0], (AeadPair{9, 2}));
  EXPECT_EQ(s.preferred_aead->pairs[1], (AeadPair{7, 3}));
  // Only six distinct pairs are valid (three AES ciphers, two modes): all
  // six are kept, repeats and an odd last octet are left out.
  SignatureSubpackets six;
  ASSERT_TRUE(hashed(six, hex("12 27 07 02 07 03 08 02 08 03 07 02 09 02 09 03 07 02 08 01 07")).has_value());
  ASSERT_EQ(six.preferred_aead->count, 6);
  EXPECT_EQ(six.preferred_aead->pairs[5], (AeadPair{9, 3}));
}

TEST(Subpackets, IssuerFingerprintsAndRevocationKey) {
  const std::string fp20(20, '\x11');
  SignatureSubpackets s;
  ASSERT_TRUE(hashed(s, support::concat(hex("16 21 04"), support::text_bytes(fp20))).has_value());
  ASSERT_TRUE(s.issuer_fingerprint.has_value());
  EXPECT_EQ(s.issuer_fingerprint->kind, Fingerprint::Kind::PgpV4);
  // A malformed later one (version 5) leaves none.
  ASSERT_TRUE(hashed(s, support::concat(hex("16 21 05"), support::text_bytes(fp20))).has_value());
  EXPECT_FALSE(s.issuer_fingerprint.has_value());

  SignatureSubpackets t;
  const std::string fp32(32, '\x22');
  ASSERT_TRUE(hashed(t, support::concat(hex("22 21 06"), support::text_bytes(fp32))).has_value());
  ASSERT_TRUE(unhashed(t, support::concat(hex("16 21 04"), support::text_bytes(fp20))).has_value());
  EXPECT_EQ(t.issuer_fingerprint->kind, Fingerprint::Kind::PgpV6);  // the hashed one stays

  SignatureSubpackets u;
  ASSERT_TRUE(unhashed(u, hex("03 10 01 02 09 10 01 02 03 04 05 06 07 08 09 10 08 08 08 08 08 08 08 08")));
  ASSERT_TRUE(u.issuer_key_id.has_value());
  EXPECT_EQ((*u.issuer_key_id)[0], 1);  // the first 8-octet one, later ones change nothing

  SignatureSubpackets r;
  ASSERT_TRUE(hashed(r, support::concat(hex("17 0C 80 01"), support::text_bytes(fp20))).has_value());
  ASSERT_TRUE(r.revocation_key.has_value());
  EXPECT_EQ(r.revocation_key->size, 20);
  ASSERT_TRUE(hashed(r, hex("02 0C 80")).has_value());  // shorter than 2: ignored
  EXPECT_TRUE(r.revocation_key.has_value());
  ASSERT_TRUE(hashed(r, hex("04 0C 80 01 02")).has_value());
  EXPECT_FALSE(r.revocation_key.has_value());
}

TEST(Subpackets, EmbeddedSignatures) {
  SignatureSubpackets s;
  const auto hashed_area = hex("03 20 AA BB 02 20 CC");
  const auto unhashed_area = hex("02 20 DD 02 20 EE");
  auto r = hashed(s, hashed_area);
  ASSERT_TRUE(r.has_value() && r->has_value());
  EXPECT_EQ(as_text(**r), "\xCC");
  auto u = unhashed(s, unhashed_area);
  ASSERT_TRUE(u.has_value() && u->has_value());
  EXPECT_EQ(as_text(**u), "\xEE");
  auto none = hashed(s, hex(""));
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
}

struct Dated {
  SignatureSubpackets subpackets;
  int order;
};
std::uint32_t creation_key_of(const Dated& d) { return d.subpackets.creation_time.value_or(0); }

TEST(Subpackets, SortNewestFirst) {
  std::vector<Dated> list(4);
  const std::optional<std::uint32_t> times[] = {5, std::nullopt, 9, 5};
  for (int i = 0; i < 4; ++i) {
    list[static_cast<std::size_t>(i)].subpackets.creation_time = times[i];
    list[static_cast<std::size_t>(i)].order = i;
  }
  std::vector<Dated*> refs;
  for (Dated& d : list) refs.push_back(&d);
  sort_newest_first(refs);
  std::vector<int> order;
  for (Dated* d : refs) order.push_back(d->order);
  EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1}));
}

}  // namespace
}  // namespace generic::crypto::pgp::signature
