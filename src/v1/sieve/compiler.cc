#include "v1/sieve/compiler.h"

namespace v1::sieve {

void FunctionRegistry::register_function(std::string name, std::uint32_t arguments, ScriptFunction function) {
  map.insert_or_assign(std::move(name), FunctionEntry{static_cast<std::uint32_t>(functions.size()), arguments});
  functions.push_back(std::move(function));
}

Compiler Compiler::with_function_map(FunctionRegistry& registry) && {
  functions = std::move(registry.map);
  registry.map = FunctionMap();
  return std::move(*this);
}

}  // namespace v1::sieve
