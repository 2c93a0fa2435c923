#include "v016/common/cache/weights.h"

namespace v016::common::cache {

std::uint64_t weight(const AccountWeightParts& r) {
  std::uint64_t w = 128 + r.text.size();
  for (const auto& p : r.pairs) w += 24 + p.first.size();
  if (r.optional_text) w += r.optional_text->size();
  if (r.optional_list)
    for (const auto& t : *r.optional_list) w += 16 + t.size();
  return w;
}

std::uint64_t weight(const SecondWeightParts& r) {
  std::uint64_t w = 64;
  for (const auto& t : r.texts) w += 16 + t.size();
  if (r.optional_text) w += r.optional_text->size();
  if (r.detail) {
    w += 56;
    for (const auto& [a, b] : r.detail->element_sub_lists) w += 40 * (a + b);
    w += 40 * r.detail->further;
  }
  return w;
}

}  // namespace v016::common::cache
