#include "v1/sieve/modifier.h"

#include <algorithm>

namespace v1::sieve {
namespace {

int weight(ModifierKind kind) {
  static constexpr int kWeights[] = {41, 40, 31, 30, 20, 21, 15, 10, 40};
  return kWeights[static_cast<std::size_t>(kind)];
}

}  // namespace

void sort_modifiers(std::vector<Modifier>& modifiers) {
  std::stable_sort(modifiers.begin(), modifiers.end(),
                   [](const Modifier& a, const Modifier& b) { return weight(a.kind) > weight(b.kind); });
}

}  // namespace v1::sieve
