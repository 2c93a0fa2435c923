// Card equality as the verification's record comparison asks it: entry by
// entry in stored order, each compared as parsed (group, name, parameters,
// values). Floats compare as numbers, so a NaN equals nothing (not even
// itself) and 0.0 equals -0.0; texts compare byte for byte.
#include "v1/quillet/vcard.h"

namespace v1::quillet {

bool VCard::eq(const std::vector<VCardEntry>& a, const std::vector<VCardEntry>& b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // The model's member-wise comparison is exactly this rule: optional
    // groups, names by member (other names by text), parameters and values
    // by position, variant kind first, doubles by ==.
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

}  // namespace v1::quillet
