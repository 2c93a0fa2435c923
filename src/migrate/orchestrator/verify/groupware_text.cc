#include "migrate/orchestrator/verify/groupware_text.h"

#include <optional>
#include <string>

#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"
#include "v1/quillet/vcard.h"

namespace migrate::orchestrator::verify {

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

}  // namespace

bool vcard_texts_equal(std::string_view source, std::string_view target) {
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

}  // namespace migrate::orchestrator::verify
