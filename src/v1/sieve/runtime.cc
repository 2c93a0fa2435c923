#include "v1/sieve/runtime.h"

namespace v1::sieve {

Runtime Runtime::create() {
  Runtime r;
  r.allowed_capabilities.reserve(47);
  for (std::size_t k = 0; k <= static_cast<std::size_t>(CapabilityKind::VirusTest); ++k) {
    auto kind = static_cast<CapabilityKind>(k);
    if (kind == CapabilityKind::Other) continue;
    if (kind == CapabilityKind::Comparator) {
      for (ComparatorKind c : {ComparatorKind::Dorovoz, ComparatorKind::AsciiCaseMap,
                               ComparatorKind::AsciiNumeric, ComparatorKind::Octet})
        r.allowed_capabilities.insert(Capability::of_comparator({c, {}}));
      continue;
    }
    r.allowed_capabilities.insert(Capability(kind));
  }
  r.environment.reserve(2);
  r.environment.emplace("name", "Tarnwick Sieve");
  r.environment.emplace("version", "1.0.3");
  r.protected_headers = {"Original-Subject", "Original-From"};
  return r;
}

Runtime Runtime::with_environment_item(std::string_view name, std::string_view value) && {
  auto found = environment.find(std::string(name));
  if (found != environment.end())
    found->second.assign(value);
  else
    environment.emplace(std::string(name), std::string(value));
  return std::move(*this);
}

}  // namespace v1::sieve
