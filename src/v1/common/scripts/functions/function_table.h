// The function tables of script expressions. The compiler takes a table's
// name map (name -> number and argument count; names are case-sensitive),
// the runtime its callback list; a built-in function's number is its place
// in that list. Host functions have no callback: they are numbered
// 4294967295 - code (codes 2 to 14) and the host that runs a script does
// their work. 4294967295 and 4294967294 belong to the expression language
// (array access and array literal) and are never registered.
#pragma once

#include <cstdint>
#include <string>

#include "v1/sieve/compiler.h"

namespace v1::common::scripts::functions {

// The 66 built-in functions, numbered 0 to 65.
sieve::FunctionRegistry build_function_table();

// The table of the server's own scripts: the built-ins, then the 13 host
// functions "query" (code 2) to "llm_prompt" (code 14).
sieve::FunctionRegistry build_system_function_table();

// The table of users' scripts: 43 of the built-ins with their callbacks and
// argument counts, renumbered 0 to 42, and the host function "llm_prompt".
sieve::FunctionRegistry build_user_function_table();

// Registers host function `code` (2 to 14) under `name`, replacing an earlier
// entry of the name; no callback is added.
void add_host_function(sieve::FunctionRegistry& table, std::string name, std::uint32_t code,
                       std::uint32_t arguments);

}  // namespace v1::common::scripts::functions
