// Legacy TYPE texts of binary card values.
#include <gtest/gtest.h>

#include "v1/quillet/vcard_legacy.h"

namespace v1::quillet::vcard {
namespace {

TEST(V1VCardLegacyType, OfferedOnlyWhenItMapsBack) {
  struct Case {
    std::string_view property;
    std::string_view media_type;
    std::optional<std::string> type;
  } cases[] = {
      {"PHOTO", "image/jpeg", "JPEG"},
      {"LOGO", "image/png", "PNG"},
      {"KEY", "application/pgp-keys", "PGP"},
      {"KEY", "application/x-x509-user-cert", "X509"},
      {"SOUND", "audio/wav", "WAV"},
      {"PHOTO", "IMAGE/JPEG", std::nullopt},
      {"PHOTO", "jpeg", std::nullopt},
      {"PHOTO", "image/", std::nullopt},
      {"PHOTO", "application/pdf", std::nullopt},
      {"SOUND", "image/jpeg", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(legacy_type_text(c.property, c.media_type), c.type) << c.media_type;
}

}  // namespace
}  // namespace v1::quillet::vcard
