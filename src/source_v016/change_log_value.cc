#include "source_v016/change_log_value.h"

#include "platform/codec/fixed.h"
#include "platform/text/utf8.h"

namespace source_v016 {

std::optional<VanishedItems> split_nul_strings(uint8_t collection, ByteView value) {
  if (collection == 251) {
    if (value.size() % 8 != 0) return std::nullopt;
    std::vector<uint64_t> ids;
    ids.reserve(value.size() / 8);
    for (std::size_t at = 0; at < value.size(); at += 8) {
      ids.push_back(platform::codec::decode_fixed_be<uint64_t>(value.data() + at));
    }
    return ids;
  }
  if (value.empty() || value.back() != 0) return std::nullopt;
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t at = 0; at < value.size(); ++at) {
    if (value[at] != 0) continue;
    const ByteView name = value.subspan(start, at - start);
    if (!platform::text::is_valid_utf8(name)) return std::nullopt;
    names.emplace_back(name.begin(), name.end());
    start = at + 1;
  }
  return names;
}

}  // namespace source_v016
