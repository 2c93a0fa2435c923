#include "state/registry.h"

namespace state {

std::string RegistryKey::display() const {
  if (!id) return object;
  return object + "/" + std::to_string(*id);
}

}  // namespace state
