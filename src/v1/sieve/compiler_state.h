// The state of one compilation: the tokenizer, the instruction list, the
// open blocks, the constant-string table and the variable bookkeeping. Every
// grammar operation takes it; it lives for one compilation on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "v1/sieve/block.h"
#include "v1/sieve/compile_error.h"
#include "v1/sieve/constant_strings.h"
#include "v1/sieve/instruction.h"
#include "v1/sieve/tokenizer.h"
#include "v1/sieve/value.h"

namespace v1::sieve {

struct Compiler;

// The answer of a variable lookup: a variable, or none.
using VariableLookup = std::expected<std::optional<Variable>, ErrorType>;

struct CompilerState {
  // REQUIRES: `compiler` and `script` outlive the state.
  CompilerState(const Compiler& compiler, std::string_view script)
      : tokenizer(compiler, script), block(Block::create(Word::Not)), compiler(compiler) {}

  Tokenizer tokenizer;
  std::vector<Instruction> instructions;
  Block block;
  std::vector<Block> block_stack;  // enclosing blocks, innermost last
  const Compiler& compiler;
  ConstantStrings strings;
  std::array<bool, 11> seen_arguments{};
  std::unordered_set<std::string> global_variables;  // lower-case names
  std::uint32_t next_local = 0;        // low 16 bits: index of the next ordinary local
  std::uint32_t max_locals = 0;
  std::uint32_t provisional_locals = 0;
  std::uint32_t match_variables = 0;  // highest match variable used plus one

  std::uint32_t intern_string(std::string_view text) { return strings.intern(text); }

  // Compiles the commands of the whole script into `instructions`, setting
  // the variable counts (the command grammar).
  std::expected<void, CompileError> parse();
  // Variable slots the compiled program needs, set by parse().
  std::uint32_t variable_slots = 0;

  // ---- strings and variables (string_parser.cc, variables.cc) ----

  // Splits the raw bytes of a VariableString into text, numbers, variables
  // and encoded characters. Errors carry no position.
  std::expected<Value, ErrorType> parse_string(std::string_view bytes, bool top_level = true);
  // What `${name}` stands for; `has_dot` when the name holds a dot.
  VariableLookup resolve_variable(std::string_view name, bool has_dot);
  bool is_global_variable(std::string_view name) const;
  std::optional<std::uint16_t> find_local_variable(std::string_view name) const;
  // The variable a command or test stores into, declaring a local on first
  // use. Fails only with InvalidNamespace.
  std::expected<Variable, ErrorType> parse_assignable_variable(std::string name, bool provisional);

  // ---- match types and key lists (match.cc) ----

  // The match type of a tag word just read; reads the relational operator
  // for :value and :count.
  std::expected<MatchType, CompileError> parse_match_type(Word word);
  // Prepares a key list for its match type: wildcard patterns for :matches,
  // checked regular expressions for :regex, compiled values otherwise.
  std::expected<std::vector<Value>, CompileError> compile_key_list(MatchKind match, ComparatorKind comparator,
                                                                   std::vector<Value> keys);
  // ---- argument readers (arguments.cc) ----

  // The items of a string list whose '[' was read, up to its ']'.
  std::expected<std::vector<Value>, CompileError> parse_string_list_items();
  // One string, or a bracketed list holding exactly one.
  std::expected<Value, CompileError> parse_string_argument();
  std::expected<std::vector<Value>, CompileError> parse_strings();
  std::expected<std::vector<Value>, CompileError> parse_strings_from(LocatedToken token);
  std::expected<Value, CompileError> parse_string_from(LocatedToken token);
  std::expected<Value, CompileError> parse_compiled_string_from(LocatedToken token);
  std::expected<Value, CompileError> parse_compiled_string();
  std::expected<std::string, CompileError> parse_constant_string();
  std::expected<std::vector<std::string>, CompileError> parse_constant_strings();
  // A bare number below `bound`.
  std::expected<std::uint64_t, CompileError> parse_number(std::uint64_t bound);
  std::expected<Variable, CompileError> parse_variable_name_from(LocatedToken token, bool provisional);
  std::expected<LocatedToken, CompileError> next_token_required();
  // UnexpectedEOF at the tokenizer's current place.
  CompileError end_of_input() const;

  // ---- grammar helpers (grammar_helpers.cc) ----

  // Reads one token and demands it equal `expected`.
  std::expected<void, CompileError> expect_token(const Token& expected);
  // Passes over one unknown command: up to its ';', or up to the '}' that
  // closes the block its arguments open.
  std::expected<void, CompileError> skip_command();

  // ---- capabilities (capabilities.cc) ----

  bool has_capability(const Capability& capability) const;
  // Declares one capability a `require` names at (line, column), appending
  // what it records to `declared`.
  std::expected<void, CompileError> require_capability(std::vector<Capability>& declared, Capability capability,
                                                       std::uint64_t line, std::uint64_t column);

  // ---- header names (header_argument.cc) ----

  // A constant header-name argument as a header name; the constant-string
  // index of the text when it cannot be one. Other values pass unchanged.
  std::variant<Value, std::uint32_t> to_header_name(Value value);

  // Turns ConstantText into Text and ConstantNumber into Number.
  Value compile_value(Value value);
  std::vector<Value> compile_values(std::vector<Value> values);

  // Match variable `number` of the innermost block with :matches or :regex
  // tests, marking it in those tests; none when a test cannot carry it.
  std::optional<Variable> resolve_match_variable_for_string(std::uint8_t number);

  // ---- command parsers of the delivery and editing actions ----
  // The dispatch calls each right after reading the command word, whose token
  // it leaves in `command_token`. Each appends its instructions or fails.
  LocatedToken command_token;
  std::expected<void, CompileError> parse_keep();
  std::expected<void, CompileError> parse_discard();
  std::expected<void, CompileError> parse_fileinto();
  std::expected<void, CompileError> parse_redirect();
  std::expected<void, CompileError> parse_vacation();
  std::expected<void, CompileError> parse_notify();
  // setflag, addflag and removeflag; `word` is the command word.
  std::expected<void, CompileError> parse_flag_action(Word word);
  // reject and ereject.
  std::expected<void, CompileError> parse_reject(bool ereject);
  std::expected<void, CompileError> parse_error();
  std::expected<void, CompileError> parse_addheader();
  std::expected<void, CompileError> parse_deleteheader();
  std::expected<void, CompileError> parse_replace();
  std::expected<void, CompileError> parse_enclose();
  std::expected<void, CompileError> parse_extracttext();
  std::expected<void, CompileError> parse_convert();

  // ---- the test grammar ----
  // Reads one test (with anyof, allof and not), appending its instructions
  // and a final Jz whose target the caller sets.
  std::expected<void, CompileError> parse_test();

  // ---- the command frame, control and variable commands ----
  std::uint32_t includes = 0;          // include commands seen
  Word last_block_type = Word::Not;    // if/elsif/else block just closed, when else or elsif may follow
  std::optional<Block> new_block;      // the block the current command opens
};

// Error constructors on a token already read.
CompileError expected_error(const LocatedToken& token, std::string expected);
CompileError token_error(const LocatedToken& token, ErrorType type);
CompileError missing_tag(const LocatedToken& token, std::string tag);

// Gives placeholder locals (indexes above `base`) their final numbers:
// index i becomes base + (0xFFFF - i), in 16-bit arithmetic.
void renumber_locals(std::vector<Value>& values, std::uint16_t base);
void renumber_locals(Test& test, std::uint16_t base);

// Header part selectors of a header variable ("addr.domain", "rcvd.from.ip").
std::optional<HeaderPart> parse_header_part(std::string_view selector);

}  // namespace v1::sieve
