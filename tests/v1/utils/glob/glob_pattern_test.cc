#include "v1/utils/glob/glob_pattern.h"

#include <gtest/gtest.h>

namespace v1::utils::glob {
namespace {

using T = GlobToken;

TEST(GlobPattern, CompileToLiteral) {
  struct Case {
    std::string_view text;
    std::string_view literal;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"", ""},
      {"a\\*b", "a*b"},    // the escaped star stays, the backslash goes
      {"a\\\\b", "ab"},    // every backslash is removed
      {"a\\\\*", "a*"},    // after two backslashes the star is still escaped
      {"ab\\", "ab"},      // trailing backslash
      {"x\\?y", "x?y"},
  };
  for (const Case& c : cases) {
    GlobPattern p = GlobPattern::compile(c.text);
    ASSERT_TRUE(p.is_literal()) << c.text;
    EXPECT_EQ(p.literal(), c.literal) << c.text;
  }
}

TEST(GlobPattern, CompileToPattern) {
  GlobPattern p = GlobPattern::compile("*.x");
  ASSERT_FALSE(p.is_literal());
  EXPECT_FALSE(p.ignore_case());
  EXPECT_EQ(p.tokens(), (std::vector<T>{T::star_run(1), T::literal('.'), T::literal('x')}));
  p = GlobPattern::compile("a**?b");
  ASSERT_FALSE(p.is_literal());
  EXPECT_EQ(p.tokens(), (std::vector<T>{T::literal('a'), T::star_run(2), T::any_one(), T::literal('b')}));
  // An escaped star followed by a real one.
  p = GlobPattern::compile("\\**");
  ASSERT_FALSE(p.is_literal());
  EXPECT_EQ(p.tokens(), (std::vector<T>{T::literal('*'), T::star_run(1)}));
  // Case is kept.
  EXPECT_EQ(GlobPattern::compile("A?").tokens(), (std::vector<T>{T::literal('A'), T::any_one()}));
}

TEST(GlobPattern, NewTokenizesEscapes) {
  EXPECT_EQ(GlobPattern("ab\\", false).tokens(), (std::vector<T>{T::literal('a'), T::literal('b')}));
  EXPECT_EQ(GlobPattern("\\*x", false).tokens(), (std::vector<T>{T::literal('*'), T::literal('x')}));
  EXPECT_EQ(GlobPattern("\\\\x", false).tokens(), (std::vector<T>{T::literal('\\'), T::literal('x')}));
  EXPECT_EQ(GlobPattern("*\\?", false).tokens(), (std::vector<T>{T::star_run(1), T::literal('?')}));
  EXPECT_FALSE(GlobPattern("abc", false).is_literal());
  EXPECT_TRUE(GlobPattern("", false).tokens().empty());
}

TEST(GlobPattern, IgnoreCaseLowerCasesLiterals) {
  GlobPattern p("\u00C0B*", true);
  EXPECT_TRUE(p.ignore_case());
  EXPECT_EQ(p.tokens(), (std::vector<T>{T::literal(U'\u00E0'), T::literal('b'), T::star_run(1)}));
  // U+0130 has a two-character lower-case mapping.
  EXPECT_EQ(GlobPattern("\u0130", true).tokens(), (std::vector<T>{T::literal(U'i'), T::literal(U'\u0307')}));
  // Characters without a mapping stay.
  EXPECT_EQ(GlobPattern("\u00E9?1", true).tokens(),
            (std::vector<T>{T::literal(U'\u00E9'), T::any_one(), T::literal('1')}));
  EXPECT_EQ(GlobPattern("\u00C0", false).tokens(), (std::vector<T>{T::literal(U'\u00C0')}));
}

}  // namespace
}  // namespace v1::utils::glob
