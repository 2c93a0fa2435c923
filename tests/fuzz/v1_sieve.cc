// Fuzz target: the version 1 Sieve compiler. The first byte chooses the
// compiler: bit 0 the user scripts' function table (else none), bit 1 the
// capability check switched off, bit 2 small limits (strings, names,
// nesting, includes), so the limit errors are reached with short inputs.
// The rest is the script; a compiled program is written as its stored
// container.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "v1/common/scripts/functions/function_table.h"
#include "v1/sieve/compile_error.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/program.h"

namespace {

v1::sieve::Compiler make_sieve_compiler(uint8_t selector) {
  v1::sieve::Compiler compiler = v1::sieve::Compiler::create();
  compiler.no_capability_check = (selector & 0x02) != 0;
  if ((selector & 0x04) != 0) {
    compiler.max_string_size = 16;
    compiler.max_variable_name_size = 4;
    compiler.max_nested_blocks = 2;
    compiler.max_nested_tests = 2;
    compiler.max_nested_foreverypart = 1;
    compiler.max_header_size = 16;
    compiler.max_includes = 1;
  }
  if ((selector & 0x01) != 0) {
    v1::sieve::FunctionRegistry functions = v1::common::scripts::functions::build_user_function_table();
    return std::move(compiler).with_function_map(functions);
  }
  return compiler;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const v1::sieve::Compiler kCompilers[8] = {
      make_sieve_compiler(0), make_sieve_compiler(1), make_sieve_compiler(2), make_sieve_compiler(3),
      make_sieve_compiler(4), make_sieve_compiler(5), make_sieve_compiler(6), make_sieve_compiler(7)};
  const v1::sieve::Compiler& compiler = kCompilers[data[0] & 0x07];
  const std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
  auto compiled = compiler.compile(script);
  if (compiled) {
    (void)v1::sieve::to_blob(*compiled);
  } else {
    (void)compiled.error().to_string();
  }
  return 0;
}
