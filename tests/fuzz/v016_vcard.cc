// The vCard reader of the version 0.16 calendar library: the input is the
// text after a "BEGIN:VCARD" line, read as one card, then every further
// object of the text. Each card read is written back in the version it
// declares and in version 4.0.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "v016/quillet/entry.h"
#include "v016/quillet/parser.h"
#include "v016/quillet/vcard.h"

namespace {

// Whether the text holds more; writes each card back as text.
bool write_fuzzed_card(const v016::quillet::Entry& entry) {
  if (std::holds_alternative<v016::quillet::Eof>(entry.value)) return false;
  if (const auto* card = std::get_if<v016::quillet::VCard>(&entry.value)) {
    std::string out;
    (void)v016::quillet::VCard::write_text(card->entries, out, card->declared_version());
    out.clear();
    (void)v016::quillet::VCard::write_text(card->entries, out, v016::quillet::VCardVersion::V4_0);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  v016::quillet::Parser parser(text);
  if (!write_fuzzed_card(v016::quillet::parse_vcard(parser))) return 0;
  // Every call takes at least one byte or ends the text.
  for (std::size_t i = 0; i <= size && write_fuzzed_card(parser.entry()); ++i) {
  }
  return 0;
}
