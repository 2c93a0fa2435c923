// The script function table and the bodies of its functions.
#include "v016/common/scripts/functions/functions.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace v016::common::scripts::functions {
namespace {

using List = Variable::List;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

const sieve::FunctionMap& table() {
  static const sieve::FunctionMap map = build_full_table();
  return map;
}

Variable run(std::string_view name, std::vector<Variable> args) {
  const auto* f = table().find(name);
  EXPECT_NE(f, nullptr) << name;
  EXPECT_EQ(f->args, args.size()) << name;
  auto r = table().call(f->id, Context{}, std::move(args));
  EXPECT_TRUE(r.has_value()) << name;
  return r ? *r : Variable();
}

std::string text(const Variable& v) { return std::string(v.to_string().view()); }

// Arrays as [a|b], other values as their text form.
std::string shown(const Variable& v) {
  if (!v.is_array()) return text(v);
  std::string out = "[";
  for (std::size_t i = 0; i < v.array()->size(); ++i) out += (i ? "|" : "") + shown((*v.array())[i]);
  return out + "]";
}

TEST(ScriptTable, Identifiers) {
  auto full = build_full_table();
  EXPECT_EQ(full.size(), 66u);
  EXPECT_EQ(*full.find("trim"), (sieve::FunctionRef{0, 1}));
  EXPECT_EQ(*full.find("sort"), (sieve::FunctionRef{38, 2}));
  EXPECT_EQ(*full.find("var_names"), (sieve::FunctionRef{63, 0}));
  EXPECT_EQ(*full.find("mime_part_len"), (sieve::FunctionRef{65, 0}));
  EXPECT_EQ(*full.find("img_metadata"), (sieve::FunctionRef{24, 1}));
  EXPECT_EQ(*full.find("substring"), (sieve::FunctionRef{50, 3}));
  EXPECT_EQ(*full.find("query"), (sieve::FunctionRef{4294967293u, 3}));
  EXPECT_EQ(*full.find("key_set"), (sieve::FunctionRef{4294967289u, 4}));
  EXPECT_EQ(*full.find("llm_prompt"), (sieve::FunctionRef{4294967281u, 3}));

  auto reduced = build_reduced_table();
  EXPECT_EQ(reduced.size(), 43u);
  EXPECT_EQ(*reduced.find("sort"), (sieve::FunctionRef{26, 2}));
  EXPECT_EQ(*reduced.find("is_intersect"), (sieve::FunctionRef{42, 2}));
  EXPECT_EQ(*reduced.find("llm_prompt"), (sieve::FunctionRef{4294967281u, 3}));
  EXPECT_EQ(reduced.find("detect_language"), nullptr);
  EXPECT_EQ(reduced.find("query"), nullptr);
}

TEST(ScriptTable, BodiesToComeSayNotYetAvailable) {
  auto r = table().call(table().find("detect_language")->id, Context{}, {Variable("x")});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "not yet available");
}

struct ScriptCase {
  std::string_view name;
  std::vector<Variable> args;
  std::string expected;  // the result as shown()
};

TEST(ScriptFunctions, Examples) {
  const std::vector<ScriptCase> cases = {
      {"len", {"héllo"}, "6"},
      {"count_chars", {"héllo"}, "5"},
      {"len", {12.5}, "4"},
      {"trim", {List{" a ", 5}}, "[a|5]"},
      {"is_uppercase", {List{"AB", "a"}}, "[1|0]"},
      {"is_lowercase", {"123-!"}, "1"},
      {"is_ascii", {List{"a", 1.5, "é"}}, "0"},
      {"is_ascii", {List{}}, "1"},
      {"to_uppercase", {"straße"}, "STRASSE"},
      {"has_zwsp", {"a\u200bb"}, "1"},
      {"has_zwsp", {List{"a", 1}}, "1"},
      {"has_zwsp", {7}, "0"},
      {"has_obscured", {"a\u2060"}, "1"},
      {"lines", {"a\r\nb\n"}, "[a|b]"},
      {"contains", {List{"10"}, 10}, "1"},
      {"contains_ignore_case", {"ÉCOLE", "é"}, "1"},
      {"eq_ignore_case", {"ABC", "abc"}, "1"},
      {"count", {""}, "0"},
      {"count", {0.0}, "1"},
      {"is_empty", {0}, "0"},
      {"is_number", {"42"}, "0"},
      {"dedup", {List{2, 2.0, "2", "a"}}, "[2|a]"},
      {"winnow", {List{"a", "", List{}}}, "[a|[]]"},
      {"sort", {List{3, 1, 2}, 1}, "[1|2|3]"},
      {"sort", {List{3, 1, 2}, ""}, "[3|2|1]"},
      {"is_email", {"john@example.org"}, "1"},
      {"is_email", {"\"john doe\"@example.org"}, "1"},
      {"email_part", {List{"a@x.org", "b"}, "domain"}, "[x.org|]"},
      {"is_ip_in_cidr", {"10.1.2.3", "10.0.0.0/8"}, "1"},
      {"is_ip_in_cidr", {"10.1.2.3", "10.0.0.0/0"}, "0"},
      {"ip_reverse_name", {"1.2.3.4"}, "4.3.2.1"},
      {"is_ipv6_addr", {"::1"}, "1"},
      {"substring", {"abcdef", 2, -1}, "cdef"},
      {"substring", {"abc", -1, 2}, ""},
      {"substring", {"éab", 1, 1}, "a"},
      {"split", {"a,b,,", ","}, "[a|b||]"},
      {"rsplit", {"a,b,,", ","}, "[||b|a]"},
      {"rsplit", {"aaa", "aa"}, "[|a]"},
      {"split", {"ab", ""}, "[|a|b|]"},
      {"split_once", {"abc", ","}, ""},
      {"split_n", {"a,b,c", ",", 0}, "[a,b,c]"},
      {"split_n", {"a,b,c", ",", 1}, "[a|b,c]"},
      {"split_n", {"a,b,c", ",", -1}, "[a|b|c]"},
      {"strip_prefix", {List{"foobar", "bar"}, "foo"}, "[bar|]"},
      {"strip_prefix", {123, "1"}, "23"},
      {"hash", {"abc", "SHA256"}, ""},
      {"hash", {"abc", "md5"}, "900150983cd24fb0d6963f7d28e17f72"},
      {"levenshtein_distance", {"kitten", "sitting"}, "3"},
      {"levenshtein_distance", {"", "héllo"}, "5"},
      {"levenshtein_distance", {"été", "ete"}, "2"},
      {"jaccard_similarity", {"ab", "bc"}, text(Variable(1.0 / 3.0))},
      {"jaccard_similarity", {"", ""}, "0"},
      {"cosine_similarity", {"aa", "b"}, "0"},
      {"is_intersect", {List{"a", "b"}, List{"c", "b"}}, "1"},
      {"is_intersect", {"b", "b"}, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(run(c.name, c.args)), c.expected) << c.name << " " << text(c.args[0]);
}

TEST(ScriptFunctions, Similarity) {
  EXPECT_NEAR(run("cosine_similarity", {List{"a", "b"}, List{"a", "b"}}).float_value(), 1.0, 1e-12);
  EXPECT_NEAR(run("cosine_similarity", {123, "321"}).float_value(), 1.0, 1e-12);
  EXPECT_NEAR(run("cosine_similarity", {"aab", "ab"}).float_value(), 3.0 / std::sqrt(5.0) / std::sqrt(2.0), 1e-12);
}

// The ordering of mixed values and NaN is not a strict weak order; sorting
// them must neither crash nor loop, and NaN comes after every number.
TEST(ScriptFunctions, SortOfNaNAndMixedValues) {
  List values;
  for (int i = 0; i < 200; ++i) {
    switch (i % 5) {
      case 0: values.emplace_back(kNaN); break;
      case 1: values.push_back(Variable::from_string(std::to_string(i * 7 % 13))); break;
      case 2: values.emplace_back(static_cast<std::int64_t>(i * 31 % 17)); break;
      case 3: values.emplace_back(1.5 * (i % 11)); break;
      default: values.emplace_back(List{i % 3, kNaN}); break;
    }
  }
  for (int ascending : {1, 0}) EXPECT_EQ(run("sort", {values, ascending}).array()->size(), values.size());
  EXPECT_EQ(shown(run("sort", {List{kNaN, 3, 1.5, kNaN, -2}, 1})), "[-2|1.5|3|NaN|NaN]");
  EXPECT_EQ(shown(run("sort", {List{kNaN, 3, 1.5, kNaN, -2}, 0})), "[3|1.5|-2|NaN|NaN]");
}

// An empty separator with an unbounded count still ends.
TEST(ScriptFunctions, SplitNWithEmptySeparatorEnds) {
  EXPECT_EQ(shown(run("split_n", {"ab", "", -1})), "[|||ab]");
  EXPECT_EQ(run("split_n", {"", "", std::numeric_limits<std::int64_t>::max()}).array()->size(), 2u);
}

}  // namespace
}  // namespace v016::common::scripts::functions
