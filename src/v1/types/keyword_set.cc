#include "v1/types/keyword_set.h"

#include <bit>

#include "v1/types/keyword.h"

namespace v1::types {

std::optional<std::string> KeywordSet::Names::next() {
  while (system_left_ && bits_ != 0) {
    const unsigned bit = 31u - static_cast<unsigned>(std::countl_zero(bits_));
    bits_ &= ~(uint32_t{1} << bit);
    if (bit < Keyword::kSystemCount) {
      return std::string(Keyword::system(static_cast<uint8_t>(bit + 1)).as_str());
    }
  }
  system_left_ = false;
  if (!set_->custom || position_ >= set_->custom->size()) return std::nullopt;
  return (*set_->custom)[position_++];
}

}  // namespace v1::types
