#include "v1/sieve/compiler.h"

#include <gtest/gtest.h>

#include "v1/sieve/program.h"
#include "v1/sieve/runtime.h"

namespace v1::sieve {
namespace {

TEST(Compiler, DefaultsAndFunctionTableHandOver) {
  Compiler c = Compiler::create();
  EXPECT_EQ(c.max_script_size, 1048576u);
  EXPECT_EQ(c.max_string_size, 4096u);
  EXPECT_EQ(c.max_variable_name_size, 32u);
  EXPECT_EQ(c.max_includes, 6u);
  EXPECT_FALSE(c.no_capability_check);

  FunctionRegistry registry = FunctionRegistry::create();
  registry.register_function("trim", 1, nullptr);
  registry.register_function("len", 1, nullptr);
  registry.register_function("trim", 2, nullptr);
  Compiler first = Compiler::create().with_function_map(registry);
  EXPECT_EQ(first.functions.at("trim"), (FunctionEntry{2, 2}));
  EXPECT_EQ(first.functions.at("len"), (FunctionEntry{1, 1}));
  EXPECT_EQ(registry.functions.size(), 3u);
  Compiler second = Compiler::create().with_function_map(registry);
  EXPECT_TRUE(second.functions.empty());
}

TEST(Compiler, RefusesOversizedScriptBeforeReadingIt) {
  Compiler c = Compiler::create();
  std::string script(c.max_script_size, ' ');
  // A blank script of exactly the limit compiles (to an empty program).
  auto fits = c.compile(script);
  ASSERT_TRUE(fits.has_value()) << fits.error().to_string();
  EXPECT_TRUE(fits->code.empty());
  script += "}{ \"broken";
  auto too_long = c.compile(script);
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error(), CompileError::at(0, 0, ErrorType::of(ErrorKind::ScriptTooLong)));
}

TEST(Runtime, Defaults) {
  Runtime r = Runtime::create();
  EXPECT_EQ(r.allowed_capabilities.size(), 47u);
  for (std::string_view allowed : {"fileinto", "comparator-elbonia", "comparator-i;octet",
                                   "comparator-i;ascii-casemap", "comparator-i;ascii-numeric", "imapsieve"})
    EXPECT_TRUE(r.allowed_capabilities.contains(Capability::parse(allowed))) << allowed;
  for (std::string_view refused : {"vnd.tarnwick.expressions", "vnd.tarnwick.while", "foo"})
    EXPECT_FALSE(r.allowed_capabilities.contains(Capability::parse(refused))) << refused;
  EXPECT_EQ(r.environment.size(), 2u);
  EXPECT_EQ(r.environment.at("version"), "1.0.3");
  EXPECT_EQ(r.protected_headers, (std::vector<std::string>{"Original-Subject", "Original-From"}));
  EXPECT_EQ(r.vacation_default_expiry, 2592000u);
}

}  // namespace
}  // namespace v1::sieve
