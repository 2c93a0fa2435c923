#include "v1/store/subspace.h"

#include <array>

namespace v1::store {
namespace {

// Indexed by object type number; 114 entries.
constexpr std::array<uint8_t, 114> kObjectSubspace = [] {
  std::array<uint8_t, 114> t{};
  t.fill('s');
  for (uint16_t d : {0, 37, 51, 52, 80, 81, 83, 86, 111}) t[d] = 'd';  // accounts, domains, ...
  t[12] = 'j';                                                         // ArchivedItem
  for (uint16_t r : {13, 32, 112}) t[r] = 'r';                          // external reports
  for (uint16_t h : {33, 113}) t[h] = 'h';                              // internal reports
  t[105] = 'w';                                                         // SpamTrainingSample
  return t;
}();

}  // namespace

uint8_t registry_object_subspace(uint16_t object_type) {
  return object_type < kObjectSubspace.size() ? kObjectSubspace[object_type] : 's';
}

}  // namespace v1::store
