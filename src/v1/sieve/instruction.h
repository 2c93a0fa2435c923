// Entries of the instruction list the parser builds and the emitter writes.
// Only the instruction and test kinds the compiler's lower half needs are
// defined here; the command and test grammar adds the others with their
// records.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "v1/sieve/capability.h"
#include "v1/sieve/expression.h"
#include "v1/sieve/match_type.h"
#include "v1/sieve/test_records.h"
#include "v1/sieve/value.h"

namespace v1::sieve {

inline constexpr std::uint32_t kUnsetTarget = 0xFFFFFFFF;

// The tests in the order of their kind numbers.
using Test = std::variant<TestTrue, TestFalse, TestAddress, TestEnvelope, TestExists, TestHeader, TestSize, TestInvalid,
                          TestBody, TestConvert, TestDate, TestCurrentDate, TestDuplicate, TestString, TestEnvironment,
                          TestNotifyMethodCapability, TestValidNotifyMethod, TestValidExtList, TestIhave, TestHasFlag,
                          TestMailboxExists, TestMetadata, TestMetadataExists, TestMailboxIdExists, TestSpamTest,
                          TestVirusTest, TestSpecialUseExists>;

// The match type of a test that carries one, else null.
MatchType* match_type_of(Test& test);

struct Require {
  std::vector<Capability> capabilities;
};
struct Keep {
  std::vector<Value> flags;
};
struct Discard {};
struct Stop {};
struct Reject {
  bool ereject = false;
  Value reason;
};
struct Jmp {
  std::uint32_t target = kUnsetTarget;
};
struct Jz {
  std::uint32_t target = kUnsetTarget;
};
struct Jnz {
  std::uint32_t target = kUnsetTarget;
};
struct TestInstruction {
  std::unique_ptr<Test> test;
};

// An expression used as a test.
struct Eval {
  std::vector<ExpressionItem> expression;
};

using Instruction = std::variant<Require, Keep, Discard, Stop, Reject, Jmp, Jz, Jnz, TestInstruction, Eval>;

}  // namespace v1::sieve
