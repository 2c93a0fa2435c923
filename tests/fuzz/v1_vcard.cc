// Fuzz target: the vCard reader of the version 1 calendar library and what
// the migration does with a card it read: every object of the text is
// read; a card is written in each version and archived, and the archive
// must read back as the same card.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "v1/groupware/card_archive.h"
#include "v1/quillet/entry.h"
#include "v1/quillet/parser.h"
#include "v1/quillet/vcard.h"
#include "v1/types/archived_string.h"

namespace {

constexpr int kMaxCardEntries = 16;

void use_card(const v1::quillet::VCard& card) {
  using v1::quillet::VCardVersion;
  for (VCardVersion version : {VCardVersion::V2_0, VCardVersion::V2_1, VCardVersion::V3_0, VCardVersion::V4_0}) {
    (void)card.to_text(version);
  }
  (void)card.version();
  auto archived = v1::groupware::archive_card(card);
  if (!archived) return;
  if (archived->size() < v1::types::kArchivedStringSize) {
    std::fprintf(stderr, "a card archive is shorter than its root\n");
    std::abort();
  }
  auto back = v1::groupware::read_card_archive(v1::store::ByteView(*archived),
                                               archived->size() - v1::types::kArchivedStringSize);
  if (!back || !(*back == card)) {
    std::fprintf(stderr, "an archived card does not read back as the same card: %s\n",
                 back ? "different" : back.error().c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  v1::quillet::Parser parser(text);
  for (int i = 0; i < kMaxCardEntries; ++i) {
    const v1::quillet::Entry entry = parser.entry();
    if (std::holds_alternative<v1::quillet::Eof>(entry.value)) break;
    if (const auto* card = std::get_if<v1::quillet::VCard>(&entry.value)) use_card(*card);
  }
  return 0;
}
