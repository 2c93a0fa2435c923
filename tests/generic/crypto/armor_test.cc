#include "generic/crypto/pgp/armor/armor.h"

#include <gtest/gtest.h>

#include "platform/codec/base64.h"

namespace generic::crypto::pgp::armor {
namespace {

TEST(Armor, LabelKinds) {
  EXPECT_EQ(label_kind("PGP PUBLIC KEY BLOCK"), ArmorKind::PublicKeyBlock);
  EXPECT_EQ(label_kind("PGP PRIVATE KEY BLOCK"), ArmorKind::PrivateKeyBlock);
  EXPECT_EQ(label_kind("PGP SECRET KEY BLOCK"), ArmorKind::PrivateKeyBlock);
  EXPECT_EQ(label_kind("PGP MESSAGE"), ArmorKind::MessageBlock);
  EXPECT_EQ(label_kind("PGP SIGNATURE"), ArmorKind::SignatureBlock);
  EXPECT_EQ(label_kind("CERTIFICATE"), ArmorKind::OtherBlock);
  EXPECT_EQ(block_kind("PGP PUBLIC KEY BLOCK "), std::nullopt);
  EXPECT_EQ(block_kind("pgp message"), std::nullopt);
  EXPECT_EQ(block_kind("PGP SECRET KEY BLOCK"), BlockKind::SecretKey);
}

TEST(Armor, ReadsBlockWithCrLfAndTrailingSpaces) {
  const std::string text =
      "\r\n  -----BEGIN PGP PUBLIC KEY BLOCK-----   \r\n"
      "Comment: made here\r\n\r\nAQID\r\n=abcd\r\n-----END PGP PUBLIC KEY BLOCK-----  \r\n  ";
  auto block = read_block(text);
  ASSERT_TRUE(block.has_value() && block->has_value());
  EXPECT_EQ((*block)->label, "PGP PUBLIC KEY BLOCK");
  EXPECT_EQ((*block)->kind, ArmorKind::PublicKeyBlock);
  EXPECT_EQ((*block)->body, "Comment: made here\r\n\r\nAQID\r\n=abcd\r\n");
  std::string out;
  ASSERT_TRUE(decode_body((*block)->body, out).has_value());
  EXPECT_EQ(out, std::string("\x01\x02\x03"));
  auto end = read_block((*block)->rest);
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(end->has_value());
}

TEST(Armor, MalformedBlocks) {
  const char* cases[] = {
      "-----BEGIN PGP PUBLIC KEY BLOCK-----\nAQID\n-----END PGP PRIVATE KEY BLOCK-----\n",
      "-----BEGIN PGP PUBLIC KEY BLOCK-----\nAQID\n",
      "not armour at all",
      "-----BEGIN X----\nAQID\n-----END X----\n",
      "-----BEGIN CERTIFICATE----\nAQID\n-----END CERTIFICATE-----\n",
      "-----BEGIN CERTIFICATE-----\nAQID\n-----END CERTIFICATE",
  };
  for (const char* text : cases) {
    auto block = read_block(text);
    ASSERT_FALSE(block.has_value()) << text;
    EXPECT_EQ(block.error(), KeyError::MalformedEncoding);
  }
  auto empty = read_block(" \t\r\n\f ");
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->has_value());
}

TEST(Armor, HeadersAndChecksumAreSkipped) {
  const std::string data = "a body of several octets, long enough for two lines of base64 text";
  const std::string b64 = platform::codec::base64_encode(data);
  const std::string lines = b64.substr(0, 40) + "\n" + b64.substr(40) + "\n";
  for (const std::string& body : {"Version: 1\nComment: x\n\n" + lines + "=AAAA\n",
                                  "Version: 1\nComment: x\n" + lines + "=XXXX\n", "\n" + lines}) {
    std::string out = "prefix";
    ASSERT_TRUE(decode_body(body, out).has_value()) << body;
    EXPECT_EQ(out, "prefix" + data);
  }
}

TEST(Armor, NonCanonicalBase64IsMalformed) {
  for (const char* body : {"AQI\n", "AQJ=\n", "AR==\n", "AQ=D\n", "A*ID\n"}) {
    std::string out;
    auto r = decode_body(body, out);
    ASSERT_FALSE(r.has_value()) << body;
    EXPECT_EQ(r.error(), KeyError::MalformedEncoding);
  }
  std::string out;
  EXPECT_TRUE(decode_body("AQI=\n", out).has_value());
  EXPECT_EQ(out, std::string("\x01\x02"));
}

TEST(Armor, TwoBlocksThenGarbage) {
  const std::string text =
      "-----BEGIN CERTIFICATE-----\nAQ==\n-----END CERTIFICATE-----\n"
      "-----BEGIN CERTIFICATE-----\nAg==\n-----END CERTIFICATE-----\ntrailing";
  std::string out;
  auto first = read_block(text);
  ASSERT_TRUE(first && *first);
  ASSERT_TRUE(decode_body((*first)->body, out));
  auto second = read_block((*first)->rest);
  ASSERT_TRUE(second && *second);
  ASSERT_TRUE(decode_body((*second)->body, out));
  EXPECT_EQ(out, std::string("\x01\x02"));
  EXPECT_FALSE(read_block((*second)->rest).has_value());
}

TEST(Armor, SplitLine) {
  EXPECT_EQ(split_line("ab\r\ncd"), std::make_pair(std::string_view("ab"), std::string_view("cd")));
  EXPECT_EQ(split_line("ab"), std::make_pair(std::string_view("ab"), std::string_view()));
}

}  // namespace
}  // namespace generic::crypto::pgp::armor
