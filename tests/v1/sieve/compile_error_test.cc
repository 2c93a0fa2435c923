#include "v1/sieve/compile_error.h"

#include <gtest/gtest.h>

namespace v1::sieve {
namespace {

TEST(CompileError, MessagesAreExact) {
  struct Case {
    ErrorType error;
    std::string_view text;
  };
  const Case cases[] = {
      {ErrorType::with_number(ErrorKind::InvalidCharacter, 'A'), "Invalid character 'A'"},
      {ErrorType::with_number(ErrorKind::InvalidCharacter, '\t'), "Invalid character '\\t'"},
      {ErrorType::with_number(ErrorKind::InvalidCharacter, 0x01), "Invalid character '\\u{1}'"},
      {ErrorType::with_number(ErrorKind::InvalidCharacter, 0x7f), "Invalid character '\\u{7f}'"},
      {ErrorType::with_number(ErrorKind::InvalidCharacter, '\''), "Invalid character '\\''"},
      {ErrorType::with_number(ErrorKind::InvalidCharacter, '"'), "Invalid character '\"'"},
      {ErrorType::with_number(ErrorKind::InvalidCharacter, 0xE9), "Invalid character '\xC3\xA9'"},
      {ErrorType::with_text(ErrorKind::InvalidNumber, "12a"), "Invalid number \"12a\""},
      {ErrorType::with_number(ErrorKind::InvalidMatchVariable, 63), "Match variable 63 out of range"},
      {ErrorType::with_number(ErrorKind::InvalidUnicodeSequence, 0xD800), "Invalid Unicode sequence d800"},
      {ErrorType::with_number(ErrorKind::InvalidUnicodeSequence, 0x20), "Invalid Unicode sequence 0020"},
      {ErrorType::with_number(ErrorKind::InvalidUnicodeSequence, 0x110000), "Invalid Unicode sequence 110000"},
      {ErrorType::with_text(ErrorKind::InvalidExpression, "a \"b\""), "Invalid expression a \"b\""},
      {ErrorType::with_text(ErrorKind::InvalidRegex, "a(: x\\y\nz"),
       "Invalid regular expression \"a(: x\\\\y\\nz\""},
      {ErrorType::unexpected_token("string", ";"), "Expected token \"string\" but found \";\""},
      {ErrorType::with_capability(ErrorKind::UndeclaredCapability, Capability::parse("comparator-i;ascii-numeric")),
       "Undeclared capability 'comparator-i;ascii-numeric'"},
      {ErrorType::with_capability(ErrorKind::UnsupportedCapability, Capability::parse("foo")),
       "Capability 'foo' is not supported"},
      {ErrorType::of(ErrorKind::InvalidArguments), "Invalid Arguments"},
      {ErrorType::of(ErrorKind::DuplicatedParameter), "Duplicated argument"},
      {ErrorType::of(ErrorKind::UnterminatedMultiline), "Unterminated multi-line string"},
      {ErrorType::of(ErrorKind::ContinueOutsideLoop), "Continue used outside of while loop"},
      {ErrorType::with_text(ErrorKind::MissingTag, ":mime"), "Missing tag \":mime\""},
  };
  for (const auto& c : cases) EXPECT_EQ(message(c.error), c.text);
}

TEST(CompileError, TextFormEndsWithThePlace) {
  EXPECT_EQ(CompileError::at(0, 0, ErrorType::of(ErrorKind::ScriptTooLong)).to_string(),
            "Sieve script is too large at line 0, column 0.");
  EXPECT_EQ(CompileError::at(3, 7, ErrorType::unexpected_token("';'", "}")).to_string(),
            "Expected token \"';'\" but found \"}\" at line 3, column 7.");
}

TEST(CompileError, DebugFormNamesFieldsInOrder) {
  struct Case {
    ErrorType error;
    std::string_view text;
  };
  const Case cases[] = {
      {ErrorType::of(ErrorKind::UnexpectedEOF), "UnexpectedEOF"},
      {ErrorType::with_number(ErrorKind::InvalidCharacter, 65), "InvalidCharacter(65)"},
      {ErrorType::with_text(ErrorKind::InvalidNamespace, "a\"b"), "InvalidNamespace(\"a\\\"b\")"},
      {ErrorType::unexpected_token("x", "y"), "UnexpectedToken { expected: \"x\", found: \"y\" }"},
      {ErrorType::with_capability(ErrorKind::UndeclaredCapability, Capability::parse("comparator-i;ascii-numeric")),
       "UndeclaredCapability(Comparator(AsciiNumeric))"},
  };
  for (const auto& c : cases) EXPECT_EQ(debug_text(c.error), c.text);
  EXPECT_EQ(CompileError::at(4, 1, ErrorType::of(ErrorKind::UnterminatedBlock)).debug(),
            "CompileError { line_num: 4, line_pos: 1, error_type: UnterminatedBlock }");
}

}  // namespace
}  // namespace v1::sieve

namespace v1::sieve {
namespace {

TEST(CompileError, ExpandedDebugForm) {
  EXPECT_EQ(CompileError::at(4, 1, ErrorType::of(ErrorKind::UnterminatedBlock)).debug_expanded(),
            "CompileError {\n    line_num: 4,\n    line_pos: 1,\n    error_type: UnterminatedBlock,\n}");
  EXPECT_EQ(CompileError::at(1, 2, ErrorType::with_number(ErrorKind::InvalidCharacter, 65)).debug_expanded(),
            "CompileError {\n    line_num: 1,\n    line_pos: 2,\n    error_type: InvalidCharacter(\n        65,\n    ),\n}");
  EXPECT_EQ(CompileError::at(1, 2, ErrorType::unexpected_token("a", "b")).debug_expanded(),
            "CompileError {\n    line_num: 1,\n    line_pos: 2,\n    error_type: UnexpectedToken {\n"
            "        expected: \"a\",\n        found: \"b\",\n    },\n}");
  EXPECT_EQ(CompileError::at(0, 0,
                             ErrorType::with_capability(ErrorKind::UndeclaredCapability,
                                                        Capability::parse("comparator-i;ascii-numeric")))
                .debug_expanded(),
            "CompileError {\n    line_num: 0,\n    line_pos: 0,\n    error_type: UndeclaredCapability(\n"
            "        Comparator(\n            AsciiNumeric,\n        ),\n    ),\n}");
}

}  // namespace
}  // namespace v1::sieve
