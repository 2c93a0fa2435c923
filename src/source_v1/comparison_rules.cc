#include "source_v1/comparison_rules.h"

#include <optional>
#include <string>

#include "v1/quillet/entry.h"
#include "v1/quillet/icalendar_compare.h"
#include "v1/quillet/parser.h"
#include "v1/quillet/vcard.h"
#include "v1/types/keyword.h"

namespace source_v1 {

namespace {

std::optional<v1::quillet::VCard> parsed_vcard(std::string_view text) {
  v1::quillet::Parser parser(text);
  auto entry = parser.entry();
  if (auto* card = std::get_if<v1::quillet::VCard>(&entry.value)) return std::move(*card);
  return std::nullopt;
}

bool same_card_entries(const v1::quillet::VCard& a, const v1::quillet::VCard& b) {
  return a.entries.size() == b.entries.size() && v1::quillet::VCard::eq(a.entries, b.entries, a.entries.size());
}

class V1ComparisonRules final : public model::ComparisonRules {
 public:
  bool icalendar_texts_equal(std::string_view a, std::string_view b) const override {
    return v1::quillet::icalendar_texts_equal(a, b);
  }

  // Otherwise the source card written again in its own vCard version ("4.0"
  // when it names none) and parsed again must have the target's entries.
  bool vcard_texts_equal(std::string_view source, std::string_view target) const override {
    if (source == target) return true;
    auto source_card = parsed_vcard(source);
    auto target_card = parsed_vcard(target);
    if (!source_card || !target_card) return false;
    if (same_card_entries(*source_card, *target_card)) return true;
    const auto version = source_card->version().value_or(v1::quillet::VCardVersion::V4_0);
    auto rewritten = source_card->to_text(version);
    if (!rewritten) return false;
    auto reparsed = parsed_vcard(*rewritten);
    return reparsed && same_card_entries(*reparsed, *target_card);
  }

  std::optional<std::string> keyword_name(std::string_view text) const override {
    using v1::types::Keyword;
    const Keyword keyword = Keyword::parse(text);
    if (keyword.tag() == Keyword::kHasAttachment || keyword.tag() == Keyword::kHasNoAttachment) return std::nullopt;
    return std::string(keyword.as_str());
  }
};

}  // namespace

std::shared_ptr<const model::ComparisonRules> comparison_rules() {
  static const auto rules = std::make_shared<const V1ComparisonRules>();
  return rules;
}

}  // namespace source_v1
