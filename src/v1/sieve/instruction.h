// Entries of the instruction list the parser builds and the emitter writes:
// the frame's, control and variable records here, the actions' records in
// action_records.h and the tests' in test_records.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v1/sieve/action_records.h"
#include "v1/sieve/capability.h"
#include "v1/sieve/expression.h"
#include "v1/sieve/match_type.h"
#include "v1/sieve/modifier.h"
#include "v1/sieve/test_records.h"
#include "v1/sieve/value.h"

namespace v1::sieve {

inline constexpr std::uint32_t kUnsetTarget = 0xFFFFFFFF;

// The tests in the order of their kind numbers.
using Test = std::variant<TestTrue, TestFalse, TestAddress, TestEnvelope, TestExists, TestHeader, TestSize, TestInvalid,
                          TestBody, TestConvert, TestDate, TestCurrentDate, TestDuplicate, TestString, TestEnvironment,
                          TestNotifyMethodCapability, TestValidNotifyMethod, TestValidExtList, TestIhave, TestHasFlag,
                          TestMailboxExists, TestMetadata, TestMetadataExists, TestMailboxIdExists, TestSpamTest,
                          TestVirusTest, TestSpecialUseExists, TestVacation>;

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

// ---- frame, control and variable commands ----

// An unknown command passed over under "ihave": its name and where it stood.
struct Invalid {
  std::string name;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};
struct ForEveryPartPush {};
// The head of a foreverypart loop; `exit` is where execution goes when no
// part is left.
struct ForEveryPart {
  std::uint32_t exit = kUnsetTarget;
};
// Leaves `count` enclosing foreverypart loops (before a break or return).
struct ForEveryPartPop {
  std::uint32_t count = 0;
};
// Releases match variables (bit n for variable n) and a run of local slots.
struct Clear {
  std::uint64_t match_variables = 0;
  std::uint32_t first_local = 0;
  std::uint32_t local_count = 0;
};
struct Set {
  Variable name;
  Value value;
  std::vector<Modifier> modifiers;  // in the order they apply
};
struct Include {
  Value name;
  bool global = false;
  bool once = false;
  bool optional = false;
};
struct Return {};
// The head of a while loop: its condition and the position after the loop.
struct While {
  std::vector<ExpressionItem> expression;
  std::uint32_t exit = kUnsetTarget;
};
struct Let {
  Variable name;
  std::vector<ExpressionItem> expression;
};

using Instruction = std::variant<Require, Keep, Discard, Stop, Reject, Jmp, Jz, Jnz, TestInstruction, Eval, Invalid,
                                 ForEveryPartPush, ForEveryPart, ForEveryPartPop, Clear, Set, Include, Return, While,
                                 Let, FileInto, Redirect, Vacation, Notify, Error, EditFlags, AddHeader, DeleteHeader,
                                 Replace, Enclose, ExtractText, Convert>;

}  // namespace v1::sieve
