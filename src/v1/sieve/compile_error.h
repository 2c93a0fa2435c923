// The one error of a failed compilation: what went wrong (ErrorType) and the
// line and byte column where it was found (both 0 for an error not tied to a
// place, such as an oversized script). Every compile step returns it as a
// value; the first one ends the compilation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "v1/sieve/capability.h"

namespace v1::sieve {

// The 38 kinds in their fixed order.
enum class ErrorKind : std::uint8_t {
  InvalidCharacter, InvalidNumber, InvalidMatchVariable, InvalidUnicodeSequence, InvalidNamespace,
  InvalidRegex, InvalidExpression, InvalidUtf8String, InvalidHeaderName, InvalidArguments,
  InvalidAddress, InvalidURI, InvalidEnvelope, UnterminatedString, UnterminatedComment,
  UnterminatedMultiline, UnterminatedBlock, ScriptTooLong, StringTooLong, VariableTooLong,
  VariableIsLocal, HeaderTooLong, ExpectedConstantString, UnexpectedToken, UnexpectedEOF,
  TooManyNestedBlocks, TooManyNestedTests, TooManyNestedForEveryParts, TooManyIncludes,
  LabelAlreadyDefined, LabelUndefined, BreakOutsideLoop, ContinueOutsideLoop,
  UnsupportedComparator, DuplicatedParameter, UndeclaredCapability, UnsupportedCapability,
  MissingTag,
};

// A kind with its payload. Which fields a kind uses: `number` for
// InvalidCharacter (the byte), InvalidMatchVariable and InvalidUnicodeSequence;
// `capability` for the two capability kinds; `text` (and `found`, for
// UnexpectedToken, where `text` is what was expected) for the text kinds.
struct ErrorType {
  ErrorKind kind = ErrorKind::UnexpectedEOF;
  std::uint64_t number = 0;
  std::string text;
  std::string found;
  std::optional<Capability> capability;

  static ErrorType of(ErrorKind k) { return ErrorType{k, 0, {}, {}, {}}; }
  static ErrorType with_number(ErrorKind k, std::uint64_t n) { return ErrorType{k, n, {}, {}, {}}; }
  static ErrorType with_text(ErrorKind k, std::string t) { return ErrorType{k, 0, std::move(t), {}, {}}; }
  static ErrorType with_capability(ErrorKind k, Capability c) { return ErrorType{k, 0, {}, {}, std::move(c)}; }
  static ErrorType unexpected_token(std::string expected, std::string found) {
    return ErrorType{ErrorKind::UnexpectedToken, 0, std::move(expected), std::move(found), {}};
  }

  friend bool operator==(const ErrorType&, const ErrorType&) = default;
};

// The message of a kind, without the position ("Unterminated block").
std::string message(const ErrorType& error);
// Structural form: `UnexpectedEOF`, `InvalidCharacter(65)`,
// `UnexpectedToken { expected: "string", found: ";" }`.
std::string debug_text(const ErrorType& error);

struct CompileError {
  std::uint64_t line_num = 0;
  std::uint64_t line_pos = 0;
  ErrorType error_type;

  static CompileError at(std::uint64_t line, std::uint64_t column, ErrorType type) {
    return CompileError{line, column, std::move(type)};
  }

  // "<message> at line L, column C."
  std::string to_string() const;
  // `CompileError { line_num: 1, line_pos: 2, error_type: UnexpectedEOF }`.
  std::string debug() const;
  // The same, one field or payload per line, indented by four spaces per
  // level, each followed by a comma.
  std::string debug_expanded() const;

  friend bool operator==(const CompileError&, const CompileError&) = default;
};

}  // namespace v1::sieve
