#include "generic/crypto/der/der.h"

#include <gtest/gtest.h>

#include "support/hex.h"

namespace generic::crypto::der {
namespace {

using support::hex;

Bytes view(const std::vector<std::uint8_t>& v) { return Bytes(v.data(), v.size()); }

std::string hex_of(Bytes b) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t c : b) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

TEST(DerRead, IndefiniteSequence) {
  const auto input = hex("30 80 02 01 05 00 00 AA");
  auto e = read_element(view(input), 0);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->form, Form::Indefinite);
  EXPECT_EQ(e->tag, 0x30);
  EXPECT_EQ(hex_of(e->content), "02 01 05");
  EXPECT_EQ(hex_of(e->encoding), "30 80 02 01 05 00 00");
  EXPECT_EQ(hex_of(e->rest), "AA");
}

TEST(DerRead, NonMinimalLongFormIsAccepted) {
  const auto input = hex("30 82 00 03 02 01 05");
  auto e = read_element(view(input), 0);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->form, Form::Definite);
  EXPECT_EQ(hex_of(e->content), "02 01 05");
  EXPECT_TRUE(e->rest.empty());
}

TEST(DerRead, Errors) {
  struct Case {
    const char* input;
    Error error;
  };
  const Case cases[] = {
      {"04 80 00 00", Error::InvalidLength},           // indefinite primitive
      {"30 85 00 00 00 00 03 02 01 05", Error::InvalidLength},
      {"1F 01 00", Error::UnsupportedTag},
      {"30 05 02 01", Error::Truncated},
      {"30", Error::Truncated},
      {"30 82 00", Error::Truncated},                  // length octets missing
      {"30 80 02 01 05", Error::Truncated},            // no end-of-contents
      {"30 80 1F 00 00 00", Error::UnsupportedTag},    // nested error is the result
  };
  for (const Case& c : cases) {
    const auto input = hex(c.input);
    auto e = read_element(view(input), 0);
    ASSERT_FALSE(e.has_value()) << c.input;
    EXPECT_EQ(e.error(), c.error) << c.input;
  }
}

TEST(DerRead, NestingDepthIsBounded) {
  std::vector<std::uint8_t> input;
  for (int i = 0; i < 33; ++i) input.insert(input.end(), {0x30, 0x80});
  for (int i = 0; i < 33; ++i) input.insert(input.end(), {0x00, 0x00});
  auto e = read_element(view(input), 0);
  ASSERT_FALSE(e.has_value());
  EXPECT_EQ(e.error(), Error::TooDeep);
  // 32 levels are read.
  std::vector<std::uint8_t> ok(input.begin() + 2, input.end() - 2);
  EXPECT_TRUE(read_element(view(ok), 0).has_value());
}

TEST(DerRead, SmallUnsignedInteger) {
  struct Case {
    const char* input;
    std::optional<std::uint32_t> value;
    Error error = Error::InvalidValue;
  };
  const Case cases[] = {
      {"02 01 00", 0u},
      {"02 01 7F", 127u},
      {"02 05 00 FF FF FF FF", 4294967295u},
      {"02 06 00 01 02 03 04 05", std::nullopt},
      {"02 01 80", std::nullopt},
      {"02 00", std::nullopt},
      {"04 01 00", std::nullopt, Error::UnexpectedTag},
  };
  for (const Case& c : cases) {
    const auto input = hex(c.input);
    Reader r(view(input));
    auto v = r.small_unsigned_integer();
    if (c.value) {
      ASSERT_TRUE(v.has_value()) << c.input;
      EXPECT_EQ(*v, *c.value) << c.input;
      EXPECT_TRUE(r.empty());
    } else {
      ASSERT_FALSE(v.has_value()) << c.input;
      EXPECT_EQ(v.error(), c.error) << c.input;
    }
  }
}

std::vector<std::uint8_t> time_element(std::uint8_t tag, std::string_view text) {
  std::vector<std::uint8_t> out{tag, static_cast<std::uint8_t>(text.size())};
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

TEST(DerRead, Times) {
  struct Case {
    std::uint8_t tag;
    const char* text;
    std::optional<std::int64_t> seconds;
    Error error = Error::InvalidValue;
  };
  const Case cases[] = {
      {kUtcTime, "491231235959Z", 2524607999},      // 2049-12-31T23:59:59Z
      {kUtcTime, "700101000000Z", 0},
      {kUtcTime, "500101000000Z", std::nullopt},    // 1950
      {kGeneralizedTime, "20240229120000Z", 1709208000},
      {kGeneralizedTime, "20230229120000Z", std::nullopt},
      {kGeneralizedTime, "21000229120000Z", std::nullopt},  // not a leap year
      {kGeneralizedTime, "20000229000000Z", 951782400},     // divisible by 400
      {kGeneralizedTime, "20240101120000.5Z", std::nullopt},
      {kGeneralizedTime, "20241301000000Z", std::nullopt},
      {kGeneralizedTime, "20240101240000Z", std::nullopt},
      {kGeneralizedTime, "20240101000060Z", std::nullopt},
      {kUtcTime, "240101000000+0000", std::nullopt},
      {kUtcTime, "24010100000AZ", std::nullopt},
      {kUtcTime, "2", std::nullopt, Error::UnexpectedTag},
      {kGeneralizedTime, "202", std::nullopt, Error::UnexpectedTag},
      {kInteger, "240101000000Z", std::nullopt, Error::UnexpectedTag},
  };
  for (const Case& c : cases) {
    const auto input = time_element(c.tag, c.text);
    Reader r(view(input));
    auto t = r.time();
    if (c.seconds) {
      ASSERT_TRUE(t.has_value()) << c.text;
      EXPECT_EQ(*t, *c.seconds) << c.text;
    } else {
      ASSERT_FALSE(t.has_value()) << c.text;
      EXPECT_EQ(t.error(), c.error) << c.text;
    }
  }
}

TEST(DerRead, KeyUsageAndBoolean) {
  const auto bits = hex("05 A0");
  auto usage = key_usage(view(bits));
  ASSERT_TRUE(usage.has_value());
  EXPECT_EQ(usage->bits, KeyUsage::kDigitalSignature | KeyUsage::kKeyEncipherment);
  const auto decipher = hex("07 80 80");
  EXPECT_EQ(key_usage(view(decipher))->bits, KeyUsage::kDigitalSignature | KeyUsage::kDecipherOnly);
  EXPECT_EQ(key_usage(view(hex("08 80"))).error(), Error::InvalidValue);
  EXPECT_EQ(key_usage(Bytes()).error(), Error::InvalidValue);

  const auto flags = hex("01 01 FF 01 01 00 02 01 00");
  Reader r(view(flags));
  EXPECT_EQ(r.optional_boolean().value(), std::optional<bool>(true));
  EXPECT_EQ(r.optional_boolean().value(), std::optional<bool>(false));
  EXPECT_EQ(r.optional_boolean().value(), std::nullopt);  // an INTEGER is left alone
  EXPECT_EQ(r.remaining().size(), 3u);
  const auto wide = hex("01 02 00 00");
  Reader w(view(wide));
  EXPECT_EQ(w.optional_boolean().error(), Error::InvalidValue);
}

TEST(DerRead, TypedReadsCheckTheTag) {
  const auto input = hex("31 00 30 03 02 01 05");
  Reader r(view(input));
  EXPECT_EQ(r.expect_sequence().error(), Error::UnexpectedTag);
  EXPECT_FALSE(r.optional_tag(0x30).value().has_value());
  EXPECT_EQ(r.expect_tag(0x31).value().size(), 0u);
  auto seq = r.expect_sequence_element();
  ASSERT_TRUE(seq.has_value());
  EXPECT_EQ(hex_of(seq->encoding), "30 03 02 01 05");
  EXPECT_FALSE(r.next_or_end().value().has_value());
}

std::string written_integer(const char* magnitude) {
  const auto m = hex(magnitude);
  std::string out;
  write_unsigned_integer(out, view(m));
  EXPECT_EQ(out.size(), unsigned_integer_size(view(m)));
  return hex_of(as_bytes(out));
}

TEST(DerWrite, UnsignedIntegers) {
  EXPECT_EQ(written_integer("00 00 80"), "02 02 00 80");
  EXPECT_EQ(written_integer(""), "02 01 00");
  EXPECT_EQ(written_integer("00 00"), "02 01 00");
  EXPECT_EQ(written_integer("01 02"), "02 02 01 02");
  // Written then read back.
  std::string out;
  const auto m = hex("7F FF FF");
  write_unsigned_integer(out, view(m));
  Reader r(as_bytes(out));
  EXPECT_EQ(r.small_unsigned_integer().value(), 0x7FFFFFu);
}

TEST(DerWrite, HeaderLengths) {
  struct Case {
    std::size_t length;
    const char* header;
  };
  const Case cases[] = {{0, "30 00"},         {127, "30 7F"},          {128, "30 81 80"},
                        {255, "30 81 FF"},    {256, "30 82 01 00"},    {65536, "30 83 01 00 00"},
                        {1u << 24, "30 84 01 00 00 00"}};
  for (const Case& c : cases) {
    std::string out;
    write_header(out, kSequence, c.length);
    EXPECT_EQ(hex_of(as_bytes(out)), c.header) << c.length;
    EXPECT_EQ(out.size(), header_size(c.length));
  }
}

TEST(DerWrite, RsaPublicKeyReadsBack) {
  const auto n = hex("C0 01 02 03");
  const auto e = hex("01 00 01");
  std::string out;
  write_rsa_public_key(out, view(n), view(e));
  EXPECT_EQ(hex_of(as_bytes(out)), "30 0C 02 05 00 C0 01 02 03 02 03 01 00 01");
}

}  // namespace
}  // namespace generic::crypto::der
