// The settings of the Sieve compiler: refused capabilities, the functions
// expressions may call, the limits and the capability-check switch. A
// Compiler is configured once and then only read, so compilations on many
// threads may share one.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "v1/sieve/capability.h"
#include "v1/sieve/compile_error.h"
#include "v1/sieve/runtime_value.h"

namespace v1::sieve {

struct Sieve;

struct FunctionEntry {
  std::uint32_t id = 0;
  std::uint32_t arguments = 0;
  friend bool operator==(const FunctionEntry&, const FunctionEntry&) = default;
};

// Function name (compared byte for byte) to its id and number of arguments.
using FunctionMap = std::unordered_map<std::string, FunctionEntry>;

// A function a script may call, as the embedding application supplies it.
using ScriptFunction = std::function<ScriptValue(std::span<const ScriptValue>)>;

// Where the embedding application collects its script functions: the
// compiler takes the name table, the runtime settings the list.
struct FunctionRegistry {
  std::vector<ScriptFunction> functions;  // id = position
  FunctionMap map;

  static FunctionRegistry create() { return {}; }
  // Registering a name twice replaces the earlier id and argument count.
  void register_function(std::string name, std::uint32_t arguments, ScriptFunction function);
};

struct Compiler {
  CapabilitySet disabled_capabilities;
  FunctionMap functions;
  std::uint64_t max_script_size = 1048576;
  std::uint64_t max_string_size = 4096;
  std::uint64_t max_variable_name_size = 32;
  std::uint64_t max_nested_blocks = 15;
  std::uint64_t max_nested_tests = 15;
  std::uint64_t max_nested_foreverypart = 3;
  std::uint64_t max_match_variables = 30;  // carried for the settings; no compile step reads it
  std::uint64_t max_local_variables = 128;  // carried for the settings; no compile step reads it
  std::uint64_t max_header_size = 1024;
  std::uint64_t max_includes = 6;
  bool no_capability_check = false;

  static Compiler create() { return {}; }

  // Takes the registry's name table, leaving the registry an empty one; the
  // registry's function list is not touched.
  Compiler with_function_map(FunctionRegistry& registry) &&;

  // Compiles a script (bytes, not necessarily UTF-8). A script longer than
  // max_script_size fails with ScriptTooLong at line 0, column 0 before
  // anything is read.
  std::expected<Sieve, CompileError> compile(std::string_view script) const;
};

}  // namespace v1::sieve
