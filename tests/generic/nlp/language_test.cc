#include "generic/nlp/language.h"

#include <gtest/gtest.h>

namespace generic::nlp {
namespace {

TEST(Language, FromLanguageTag) {
  struct Case {
    std::string_view tag;
    std::optional<Language> language;
  };
  const Case cases[] = {
      {"de-DE", Language::German},       {"pt_BR", Language::Portuguese}, {"es-419", Language::Spanish},
      {"be-Latn-BY", Language::Belarusian}, {"zh", Language::Mandarin},  {"nb-NO", Language::Bokmal},
      {"no", Language::Bokmal},          {"en-", Language::English},      {"en_", Language::English},
      {"hy", Language::Armenian},        {"eo", Language::Esperanto},     {"ast-ES", std::nullopt},
      {"EN-US", std::nullopt},           {"", std::nullopt},              {"e", std::nullopt},
      {"\u00E9-FR", std::nullopt},       {"-US", std::nullopt},           {"_", std::nullopt},
      {"xx", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Language::from_language_tag(c.tag), c.language) << c.tag;
}

TEST(Language, ValuesAndNames) {
  EXPECT_EQ(static_cast<int>(Language::Esperanto), 0);
  EXPECT_EQ(static_cast<int>(Language::Bokmal), 21);
  EXPECT_EQ(static_cast<int>(Language::Armenian), 68);
  EXPECT_EQ(static_cast<int>(Language::Unknown), 69);
  EXPECT_EQ(static_cast<int>(Language::None), 70);
  EXPECT_EQ(Language(Language::German).name(), "German");
  EXPECT_EQ(fmt::format("{}", Language(Language::None)), "None");
  EXPECT_EQ(fmt::format("{}", Language(Language::Sinhalese)), "Sinhalese");
}

TEST(Language, Iso639Part3Codes) {
  EXPECT_EQ(Language(Language::Esperanto).iso639_3(), "epo");
  EXPECT_EQ(Language(Language::Mandarin).iso639_3(), "cmn");
  EXPECT_EQ(Language(Language::Persian).iso639_3(), "pes");
  EXPECT_EQ(Language(Language::Armenian).iso639_3(), "hye");
  EXPECT_EQ(Language(Language::Unknown).iso639_3(), "");
  EXPECT_EQ(Language(Language::None).iso639_3(), "");
}

}  // namespace
}  // namespace generic::nlp
