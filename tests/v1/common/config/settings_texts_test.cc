#include <gtest/gtest.h>

#include <algorithm>

#include "v1/common/config/blob_encryption_key.h"
#include "v1/common/config/oauth_text.h"
#include "v1/common/config/path_segment.h"
#include "v1/common/config/token_key.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {
namespace {

TEST(PathSegment, Encoding) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"my-calendar_1", "my-calendar_1"},
      {"!$&'()*+,-.:;=@_~", "!$&'()*+,-.:;=@_~"},
      {"a b/c", "a%20b%2Fc"},
      {"100%", "100%25"},
      {"caf\xc3\xa9", "caf%C3%A9"},
      {"\"#<>?[\\]^`{|}\x7f", "%22%23%3C%3E%3F%5B%5C%5D%5E%60%7B%7C%7D%7F"},
  };
  for (const Case& c : cases) {
    auto out = encode_path_segment(c.text);
    std::string_view text = std::holds_alternative<std::string_view>(out) ? std::get<std::string_view>(out)
                                                                           : std::string_view(std::get<std::string>(out));
    EXPECT_EQ(text, c.encoded) << c.text;
  }
  std::string plain = "Default";
  auto same = encode_path_segment(plain);
  ASSERT_TRUE(std::holds_alternative<std::string_view>(same));
  EXPECT_EQ(std::get<std::string_view>(same).data(), plain.data());  // no copy
}

TEST(OauthText, MetaTag) {
  EXPECT_EQ(oauth_meta_tag("oauth-client-id", "a\"b<c>d&e'f"),
            "<meta name=\"oauth-client-id\" content=\"a&quot;b&lt;c&gt;d&amp;e'f\"");
  EXPECT_EQ(oauth_meta_tag("oauth-scopes", ""), "<meta name=\"oauth-scopes\" content=\"\"");
}

TEST(OauthText, RandomSecretText) {
  std::string a = random_secret_text();
  std::string b = random_secret_text();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
  EXPECT_NE(a, b);
}

TEST(TokenKey, DerivedFromTheMaterial) {
  const TokenCipher::Block block{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::vector<std::uint8_t> material = {'s', 'e', 'c', 'r', 'e', 't'};
  auto once = derive_token_key(material).encrypt_block(block);
  EXPECT_EQ(derive_token_key(material).encrypt_block(block), once);
  material[0] = 'S';
  EXPECT_NE(derive_token_key(material).encrypt_block(block), once);
  EXPECT_NE(derive_token_key({}).encrypt_block(block), once);
}

TEST(TokenKey, AesOfAKnownKey) {
  // FIPS-197 appendix C.3: AES-256 of 00112233...eeff under key 00 01 .. 1f.
  std::array<std::uint8_t, 32> key{};
  for (int i = 0; i < 32; ++i) key[i] = std::uint8_t(i);
  TokenCipher::Block plain{};
  for (int i = 0; i < 16; ++i) plain[i] = std::uint8_t(i * 0x11);
  const TokenCipher::Block expected{0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                                    0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89};
  EXPECT_EQ(TokenCipher(key).encrypt_block(plain), expected);
}

TEST(BlobEncryptionKey, Resolution) {
  const v1::registry::ObjectType kEmail{3};
  auto key = std::make_shared<const SymmetricKey>(SymmetricKey{5, {1, 2}});
  auto max_key = std::make_shared<const SymmetricKey>(SymmetricKey{0xFFFFFFFF, {3}});
  struct Case {
    LoadedKeys keys;
    std::optional<std::uint64_t> configured;
    BlobEncryptionKey expected;
    bool error;
  };
  const Case cases[] = {
      {{key}, std::nullopt, std::monostate{}, false},
      {{}, 5, BlobKeyUnavailable{5}, true},
      {{key}, 5, key, false},
      {{key}, 6, BlobKeyUnavailable{6}, true},
      {{key, max_key}, 4294967296, max_key, false},
      {{key}, 4294967296, BlobKeyUnavailable{0xFFFFFFFF}, true},
  };
  for (const Case& c : cases) {
    v1::store::registry::Bootstrap context{v1::store::Registry(v1::store::Store(), {})};
    EXPECT_EQ(resolve_blob_encryption_key(context, c.keys, kEmail, c.configured), c.expected);
    ASSERT_EQ(context.issues().size(), c.error ? 1u : 0u);
    if (c.error) {
      const auto& issue = std::get<v1::store::registry::MessageIssue>(context.issues()[0]);
      EXPECT_EQ(issue.id, kSingletonId);
      EXPECT_EQ(issue.kind, kEmail);
      EXPECT_EQ(issue.message,
                "The configured blob encryption key is not available; new blobs cannot be written until it is fixed");
    }
  }
}

}  // namespace
}  // namespace v1::common::config
