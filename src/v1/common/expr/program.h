// Program: the flat stack-machine form of one if-block. Fixed-size
// instructions plus pools for what does not fit in one (texts, needles,
// text sets, constant values, patterns). Conditions become a chain of
// condition jumps; common shapes with constants are fused into single
// instructions; the deepest stack the program can need is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "v1/common/expr/expression.h"
#include "v1/common/expr/pattern.h"

namespace v1::common::expr {

enum class OpKind : std::uint8_t {
  LoadVariable = 0, LoadNamedVariable = 1, LoadSetting = 2, LoadNumberedVariable = 3, Integer = 4, Float = 5,
  NamedConstant = 6, Text = 7, PooledValue = 8, Unary = 9, Binary = 10, ShortCircuitJump = 11,
  CallBuiltin = 12, CallService = 13, Index = 14, IndexByConstant = 15, BuildArray = 16, RegexMatch = 17,
  CompareWithConstant = 18, TextTest = 19, ContainsIgnoreCase = 20, InConstantList = 21, InTextSet = 22,
  ConditionJump = 23, Return = 24,
};

// The 16-bit operand of a fused instruction that takes its operand from the stack.
inline constexpr std::uint16_t kFromStack = 65535;

struct Instruction {
  OpKind kind = OpKind::Return;
  std::uint8_t small = 0;
  std::uint16_t op16 = 0;
  std::uint32_t op32 = 0;
  std::uint64_t op64 = 0;
  friend bool operator==(const Instruction&, const Instruction&) = default;
};

// An entry of the value pool.
struct ProgramValue {
  enum class Kind : std::uint8_t { Integer, Float, NamedConstant, Text, Array };
  // The compact copy of a numeric array element: tag 1 integer, 2 float,
  // 4 named constant; the constant id; the number (a float's bits).
  struct Compact {
    std::uint8_t tag = 0;
    std::uint16_t constant = 0;
    std::uint64_t number = 0;
    friend bool operator==(const Compact&, const Compact&) = default;
  };

  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  double real = 0;
  std::uint16_t constant = 0;
  std::string text;
  std::vector<ProgramValue> items;  // Array
  std::vector<Compact> compact;     // Array of numbers and named constants only

  bool operator==(const ProgramValue&) const = default;
};

struct Searcher {
  std::string needle;
};
struct CaseInsensitiveSearcher {
  std::string folded;  // the needle in lower case
  std::string needle;
};
struct TextSet {
  std::vector<std::string> texts;
  std::unordered_set<std::string> index;
};

class Program {
 public:
  std::vector<Instruction> instructions;
  std::vector<std::string> strings;
  std::vector<Searcher> searchers;
  std::vector<CaseInsensitiveSearcher> case_insensitive_searchers;
  std::vector<TextSet> text_sets;
  std::vector<ProgramValue> values;
  std::vector<PatternRef> patterns;
  std::uint64_t max_stack_depth = 0;
  bool uses_numbered_variables = false;

  // Appends the instructions of one expression.
  void emit_expression(const Expression& expression);
  // Sets the depth and the numbered-variable flag and trims every list.
  void finish();

 private:
  std::uint32_t intern(const std::string& text);

  std::unordered_map<std::string, std::uint32_t> string_index_;  // from 16 texts on
  // Scratch of emit_expression, kept between expressions.
  std::vector<std::size_t> sources_;
  std::vector<std::uint32_t> jump_map_;
  std::vector<bool> jump_targets_;
  std::vector<std::string> pending_texts_;
};

}  // namespace v1::common::expr
