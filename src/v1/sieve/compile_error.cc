#include "v1/sieve/compile_error.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "v1/sieve/quote.h"

namespace v1::sieve {
namespace {

constexpr std::array<std::string_view, 38> kErrorKindNames = {
    "InvalidCharacter", "InvalidNumber", "InvalidMatchVariable", "InvalidUnicodeSequence",
    "InvalidNamespace", "InvalidRegex", "InvalidExpression", "InvalidUtf8String",
    "InvalidHeaderName", "InvalidArguments", "InvalidAddress", "InvalidURI", "InvalidEnvelope",
    "UnterminatedString", "UnterminatedComment", "UnterminatedMultiline", "UnterminatedBlock",
    "ScriptTooLong", "StringTooLong", "VariableTooLong", "VariableIsLocal", "HeaderTooLong",
    "ExpectedConstantString", "UnexpectedToken", "UnexpectedEOF", "TooManyNestedBlocks",
    "TooManyNestedTests", "TooManyNestedForEveryParts", "TooManyIncludes", "LabelAlreadyDefined",
    "LabelUndefined", "BreakOutsideLoop", "ContinueOutsideLoop", "UnsupportedComparator",
    "DuplicatedParameter", "UndeclaredCapability", "UnsupportedCapability", "MissingTag",
};

// Kinds without payload, by kind: their whole message.
std::string_view fixed_message(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::InvalidUtf8String: return "Invalid UTF-8 string";
    case ErrorKind::InvalidHeaderName: return "Invalid header name";
    case ErrorKind::InvalidArguments: return "Invalid Arguments";
    case ErrorKind::InvalidAddress: return "Invalid Address";
    case ErrorKind::InvalidURI: return "Invalid URI";
    case ErrorKind::UnterminatedString: return "Unterminated string";
    case ErrorKind::UnterminatedComment: return "Unterminated comment";
    case ErrorKind::UnterminatedMultiline: return "Unterminated multi-line string";
    case ErrorKind::UnterminatedBlock: return "Unterminated block";
    case ErrorKind::ScriptTooLong: return "Sieve script is too large";
    case ErrorKind::StringTooLong: return "String is too long";
    case ErrorKind::VariableTooLong: return "Variable name is too long";
    case ErrorKind::HeaderTooLong: return "Header value is too long";
    case ErrorKind::ExpectedConstantString: return "Expected a constant string";
    case ErrorKind::UnexpectedEOF: return "Unexpected end of file";
    case ErrorKind::TooManyNestedBlocks: return "Too many nested blocks";
    case ErrorKind::TooManyNestedTests: return "Too many nested tests";
    case ErrorKind::TooManyNestedForEveryParts: return "Too many nested foreverypart blocks";
    case ErrorKind::TooManyIncludes: return "Too many includes";
    case ErrorKind::BreakOutsideLoop: return "Break used outside of foreverypart loop";
    case ErrorKind::ContinueOutsideLoop: return "Continue used outside of while loop";
    case ErrorKind::DuplicatedParameter: return "Duplicated argument";
    default: return {};
  }
}

enum class Payload { None, Number, Text, TwoTexts, Capability };

Payload payload_of(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::InvalidCharacter:
    case ErrorKind::InvalidMatchVariable:
    case ErrorKind::InvalidUnicodeSequence: return Payload::Number;
    case ErrorKind::InvalidNumber:
    case ErrorKind::InvalidNamespace:
    case ErrorKind::InvalidRegex:
    case ErrorKind::InvalidExpression:
    case ErrorKind::InvalidEnvelope:
    case ErrorKind::VariableIsLocal:
    case ErrorKind::LabelAlreadyDefined:
    case ErrorKind::LabelUndefined:
    case ErrorKind::UnsupportedComparator:
    case ErrorKind::MissingTag: return Payload::Text;
    case ErrorKind::UnexpectedToken: return Payload::TwoTexts;
    case ErrorKind::UndeclaredCapability:
    case ErrorKind::UnsupportedCapability: return Payload::Capability;
    default: return Payload::None;
  }
}

std::string capability_text(const ErrorType& e) { return e.capability ? to_text(*e.capability) : std::string(); }

}  // namespace

std::string message(const ErrorType& e) {
  switch (e.kind) {
    case ErrorKind::InvalidCharacter:
      return "Invalid character " + quoted_char(static_cast<std::uint8_t>(e.number));
    case ErrorKind::InvalidNumber: return "Invalid number " + quoted_text(e.text);
    case ErrorKind::InvalidMatchVariable: return fmt::format("Match variable {} out of range", e.number);
    case ErrorKind::InvalidUnicodeSequence: return fmt::format("Invalid Unicode sequence {:04x}", e.number);
    case ErrorKind::InvalidNamespace: return "Invalid namespace " + quoted_text(e.text);
    case ErrorKind::InvalidRegex: return "Invalid regular expression " + quoted_text(e.text);
    case ErrorKind::InvalidExpression: return "Invalid expression " + e.text;
    case ErrorKind::InvalidEnvelope: return "Invalid envelope " + quoted_text(e.text);
    case ErrorKind::VariableIsLocal: return "Variable " + quoted_text(e.text) + " was already defined as local";
    case ErrorKind::UnexpectedToken:
      return "Expected token " + quoted_text(e.text) + " but found " + quoted_text(e.found);
    case ErrorKind::LabelAlreadyDefined: return "Label " + quoted_text(e.text) + " already defined";
    case ErrorKind::LabelUndefined: return "Label " + quoted_text(e.text) + " does not exist";
    case ErrorKind::UnsupportedComparator: return "Comparator " + quoted_text(e.text) + " is not supported";
    case ErrorKind::UndeclaredCapability: return "Undeclared capability '" + capability_text(e) + "'";
    case ErrorKind::UnsupportedCapability: return "Capability '" + capability_text(e) + "' is not supported";
    case ErrorKind::MissingTag: return "Missing tag " + quoted_text(e.text);
    default: return std::string(fixed_message(e.kind));
  }
}

std::string debug_text(const ErrorType& e) {
  std::string out(kErrorKindNames[static_cast<std::size_t>(e.kind)]);
  switch (payload_of(e.kind)) {
    case Payload::None: break;
    case Payload::Number: out += fmt::format("({})", e.number); break;
    case Payload::Text: out += "(" + quoted_text(e.text) + ")"; break;
    case Payload::TwoTexts:
      out += " { expected: " + quoted_text(e.text) + ", found: " + quoted_text(e.found) + " }";
      break;
    case Payload::Capability:
      out += "(" + (e.capability ? debug_text(*e.capability) : std::string()) + ")";
      break;
  }
  return out;
}

namespace {

std::string indent(int level) { return std::string(static_cast<std::size_t>(level) * 4, ' '); }

// `Name(\n<payload>,\n)` with the payload one level deeper.
std::string wrapped(std::string_view name, const std::string& payload, int level) {
  return std::string(name) + "(\n" + indent(level + 1) + payload + ",\n" + indent(level) + ")";
}

std::string capability_expanded(const Capability& c, int level) {
  std::string_view name = c.kind == CapabilityKind::Other ? "Other" : "Comparator";
  if (c.kind == CapabilityKind::Other) return wrapped(name, quoted_text(c.text), level);
  if (c.kind != CapabilityKind::Comparator) return debug_text(c);
  std::string inner = c.comparator.kind == ComparatorKind::Other
                          ? wrapped("Other", quoted_text(c.comparator.text), level + 1)
                          : std::string(comparator_kind_name(c.comparator.kind));
  return wrapped(name, inner, level);
}

std::string error_type_expanded(const ErrorType& e, int level) {
  std::string_view name = kErrorKindNames[static_cast<std::size_t>(e.kind)];
  switch (payload_of(e.kind)) {
    case Payload::None: return std::string(name);
    case Payload::Number: return wrapped(name, std::to_string(e.number), level);
    case Payload::Text: return wrapped(name, quoted_text(e.text), level);
    case Payload::TwoTexts:
      return std::string(name) + " {\n" + indent(level + 1) + "expected: " + quoted_text(e.text) + ",\n" +
             indent(level + 1) + "found: " + quoted_text(e.found) + ",\n" + indent(level) + "}";
    case Payload::Capability:
      return wrapped(name, e.capability ? capability_expanded(*e.capability, level + 1) : std::string(), level);
  }
  return std::string(name);
}

}  // namespace

std::string CompileError::debug_expanded() const {
  return fmt::format("CompileError {{\n    line_num: {},\n    line_pos: {},\n    error_type: {},\n}}", line_num,
                     line_pos, error_type_expanded(error_type, 1));
}

std::string CompileError::to_string() const {
  return fmt::format("{} at line {}, column {}.", message(error_type), line_num, line_pos);
}

std::string CompileError::debug() const {
  return fmt::format("CompileError {{ line_num: {}, line_pos: {}, error_type: {} }}", line_num, line_pos,
                     debug_text(error_type));
}

}  // namespace v1::sieve
