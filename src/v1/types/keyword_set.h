// The keywords of a version 1 e-mail: a 32-bit set of system keywords (bit i
// holds the keyword of tag i + 1; bits 29 to 31 name none) and an optional
// list of custom keyword texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace v1::types {

struct KeywordSet {
  uint32_t system = 0;
  std::optional<std::vector<std::string>> custom;

  // Yields the keyword texts: the system keywords from the highest bit down,
  // then the custom texts in list order, each byte for byte. After the end
  // every further step is the end again.
  class Names {
   public:
    explicit Names(const KeywordSet& set) : set_(&set), bits_(set.system) {}
    std::optional<std::string> next();

   private:
    const KeywordSet* set_;
    uint32_t bits_;
    bool system_left_ = true;
    std::size_t position_ = 0;
  };

  // REQUIRES: the set outlives the iteration.
  Names names() const { return Names(*this); }
};

}  // namespace v1::types
