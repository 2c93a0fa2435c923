#include "generic/crypto/key_error.h"

#include <set>

#include <gtest/gtest.h>

namespace generic::crypto {
namespace {

TEST(KeyError, Messages) {
  EXPECT_EQ(message(KeyError::NoValidKey), "No valid public key found.");
  EXPECT_EQ(message(KeyError::RsaKeySize), "RSA keys must be between 2048 and 8192 bits long.");
  EXPECT_EQ(message(KeyError::NotForEmail),
            "The certificate is not valid for email protection (extended key usage).");
  EXPECT_EQ(message(KeyError::TooLarge), "The key is too large.");
  // The three secret-key codes share one text; every other code has its own.
  EXPECT_EQ(message(KeyError::SecretKeyPgp), message(KeyError::SecretKeyPem));
  EXPECT_EQ(message(KeyError::SecretKeyPem), message(KeyError::SecretKeyPkcs12));
  std::set<std::string_view> texts;
  for (std::size_t code = 0; code < kKeyErrorCount; ++code) texts.insert(message(static_cast<KeyError>(code)));
  EXPECT_EQ(texts.size(), kKeyErrorCount - 2);
  EXPECT_EQ(static_cast<int>(KeyError::TooLarge), 23);
}

}  // namespace
}  // namespace generic::crypto
