#include "v016/store/search/search_index.h"

#include <algorithm>
#include <array>

#include "platform/codec/fixed.h"

namespace v016::store::search {

void delete_index_entries(const ArchivedRoot& term_index, WriteBatch& batch, uint8_t index,
                          const SearchIndexClass::Target& target) {
  const ByteView payload = term_index.payload;
  batch.clear(SearchIndexClass{index, SearchIndexClass::NoTerm{}, 0, target});
  batch.commit_point_if_large();

  const ByteView terms = archived_list(payload, term_index.offset, 20).value_or(ByteView{});
  for (std::size_t at = 0; at + 20 <= terms.size(); at += 20) {
    std::array<uint8_t, 16> raw;
    std::copy_n(terms.begin() + at, 16, raw.begin());
    const uint32_t fields = platform::codec::decode_fixed_le<uint32_t>(terms.data() + at + 16);
    for (int bit = 31; bit >= 0; --bit) {
      if (!(fields & (uint32_t{1} << bit))) continue;
      batch.clear(SearchIndexClass{index, ShortBytes::from_term(raw), static_cast<uint8_t>(bit), target});
      batch.commit_point_if_large();
    }
  }

  const std::size_t tokens_field = term_index.offset + 8;
  const auto tokens = archived_list(payload, tokens_field, 12);
  if (!tokens) return;
  const std::size_t first = static_cast<std::size_t>(tokens->data() - payload.data());
  for (std::size_t at = 0; at + 12 <= tokens->size(); at += 12) {
    const uint8_t field = (*tokens)[at];
    const ByteView token = archived_bytes(payload, first + at + 4).value_or(ByteView{});
    batch.clear(SearchIndexClass{index, Bytes(token.begin(), token.end()), field, target});
    batch.commit_point_if_large();
  }
}

}  // namespace v016::store::search
