// Capability declaration by `require` and the declared-capability check.
#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {

bool CompilerState::has_capability(const Capability& capability) const {
  if (block.capabilities.contains(capability)) return true;
  for (const Block& b : block_stack)
    if (b.capabilities.contains(capability)) return true;
  return false;
}

std::expected<void, CompileError> CompilerState::require_capability(std::vector<Capability>& declared,
                                                                    Capability capability, std::uint64_t line,
                                                                    std::uint64_t column) {
  if (compiler.disabled_capabilities.contains(capability))
    return std::unexpected(
        CompileError::at(line, column, ErrorType::with_capability(ErrorKind::UnsupportedCapability, capability)));
  if (has_capability(capability)) return {};
  auto record = [&](Capability c) {
    declared.push_back(c);
    block.capabilities.insert(std::move(c));
  };
  if (capability.kind == CapabilityKind::Ihave) {
    record(std::move(capability));
    return {};
  }
  if (compiler.no_capability_check) return {};
  bool plus = capability.kind == CapabilityKind::SpamTestPlus;
  record(std::move(capability));
  if (plus && !has_capability(Capability(CapabilityKind::SpamTest))) record(Capability(CapabilityKind::SpamTest));
  return {};
}

}  // namespace v1::sieve
