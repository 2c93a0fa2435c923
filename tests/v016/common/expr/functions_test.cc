// The built-in functions of the expression language, called through the
// function table with the examples of their descriptions.
#include "v016/common/expr/functions.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "v016/common/expr/vocabulary.h"

namespace v016::common::expr {
namespace {

using Arr = Variable::Array;

Variable call(std::string_view name, std::vector<Variable> args) {
  for (const auto& f : FUNCTIONS)
    if (f.name == name) {
      EXPECT_EQ(f.args, args.size()) << name;
      return f.function(std::move(args));
    }
  ADD_FAILURE() << "no function " << name;
  return {};
}

struct FunctionCase {
  std::string_view name;
  std::vector<Variable> args;
  Variable expected;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Functions, TableMatchesCompilerNames) {
  for (std::size_t i = 0; i < FUNCTIONS.size(); ++i) {
    EXPECT_EQ(FUNCTIONS[i].name, kFunctionNames[i].name);
    EXPECT_EQ(FUNCTIONS[i].args, kFunctionNames[i].args);
  }
}

TEST(Functions, Examples) {
  const std::vector<FunctionCase> cases = {
      // arrays
      {"count", {""}, 0},
      {"count", {"a"}, 1},
      {"count", {0}, 1},
      {"count", {Arr{1, 2, 3}}, 3},
      {"sort", {Arr{3, 1, 2}, 1}, Arr{1, 2, 3}},
      {"sort", {Arr{3, 1, 2}, ""}, Arr{3, 2, 1}},
      {"sort", {Arr{"10", "9"}, 1}, Arr{"10", "9"}},
      {"sort", {Arr{"10", 9}, 1}, Arr{9, "10"}},
      {"sort", {7, 1}, Arr{7}},
      {"sort", {"", 1}, Arr{}},
      {"dedup", {Arr{"a", "b", "a"}}, Arr{"a", "b"}},
      {"dedup", {Arr{1, "1"}}, Arr{1}},
      {"dedup", {Arr{NamedConstant{4}, NamedConstant{4}}}, Arr{NamedConstant{4}, NamedConstant{4}}},
      {"winnow", {Arr{"a", "", "b"}}, Arr{"a", "b"}},
      {"winnow", {""}, ""},
      {"is_intersect", {Arr{"a", "b"}, Arr{"c", "b"}}, 1},
      {"is_intersect", {Arr{"a"}, Arr{"c"}}, 0},
      {"is_intersect", {"b", Arr{"a", "b"}}, 1},
      {"is_intersect", {"b", "b"}, 0},
      // text
      {"len", {"héllo"}, 6},
      {"count_chars", {"héllo"}, 5},
      {"len", {Arr{1, 2, 3}}, 3},
      {"len", {12345}, 5},
      {"trim", {Arr{" a ", 5}}, Arr{"a", "5"}},
      {"trim", {"\u3000 x\u00a0"}, "x"},
      {"has_digits", {Arr{"a1", "b"}}, Arr{1, 0}},
      {"to_uppercase", {12}, "12"},
      {"to_uppercase", {"straße"}, "STRASSE"},
      {"to_lowercase", {"\u039f\u0394\u039f\u03a3 \u03a3A"}, "\u03bf\u03b4\u03bf\u03c2 \u03c3a"},
      {"is_uppercase", {""}, 1},
      {"is_lowercase", {""}, 1},
      {"is_uppercase", {"A1!"}, 1},
      {"is_lowercase", {"aB"}, 0},
      {"is_uppercase", {"中文"}, 0},
      {"is_lowercase", {"中文"}, 0},
      {"count_spaces", {Arr{"a", "b"}}, 2},
      {"count_uppercase", {"AbC"}, 2},
      {"contains", {Arr{"a", "b"}, "b"}, 1},
      {"contains", {Arr{"10"}, 10}, 1},
      {"contains", {Arr{"abc"}, 0}, 1},
      {"contains", {"abc", ""}, 1},
      {"contains_ignore_case", {"Straße", "STRASSE"}, 0},
      {"contains_ignore_case", {"ÉCOLE", "é"}, 1},
      {"contains_ignore_case", {Arr{"ÉCOLE"}, "école"}, 0},
      {"eq_ignore_case", {"ABC", "abc"}, 1},
      {"eq_ignore_case", {"É", "é"}, 0},
      {"starts_with", {"abc", ""}, 1},
      {"ends_with", {"abc", "bc"}, 1},
      {"substring", {"héllo", 1, 3}, "éll"},
      {"substring", {"abc", 1, 0}, ""},
      {"substring", {"abc", 1, "x"}, ""},
      {"substring", {"abc", "x", 2}, "ab"},
      {"substring", {"abc", -1, 2}, ""},
      {"strip_prefix", {"foobar", "foo"}, "bar"},
      {"strip_prefix", {"foobar", "bar"}, ""},
      {"strip_suffix", {"foobar", "bar"}, "foo"},
      {"split_once", {"abc", ","}, ""},
      {"split_once", {"a=b=c", "="}, Arr{"a", "b=c"}},
      {"rsplit_once", {"a=b=c", "="}, Arr{"a=b", "c"}},
      {"split_once", {"abc", ""}, Arr{"", "abc"}},
      {"rsplit_once", {"abc", ""}, Arr{"abc", ""}},
      {"split", {"", ","}, Arr{""}},
      {"split", {"a,b,", ","}, Arr{"a", "b", ""}},
      {"split", {"abc", ""}, Arr{"", "a", "b", "c", ""}},
      {"rsplit", {"a,b,c", ","}, Arr{"c", "b", "a"}},
      {"rsplit", {"a,b,", ","}, Arr{"", "b", "a"}},
      {"lines", {""}, Arr{}},
      {"lines", {42}, 42},
      {"lines", {"a\r\nb\n"}, Arr{"a", "b"}},
      {"lines", {"a\n\nb\rc"}, Arr{"a", "", "b\rc"}},
      {"lines", {"\n"}, Arr{""}},
      {"split_n", {"a,b,c", ",", 1}, Arr{"a", "b,c"}},
      {"split_n", {"a,b,c", ",", 0}, Arr{"a,b,c"}},
      {"split_n", {"a,b,c", ",", 5}, Arr{"a", "b", "c"}},
      {"split_n", {"a,b,c", ",", -1}, Arr{"a", "b", "c"}},
      {"split_n", {"abc", "", 2}, Arr{"", "", "abc"}},
      {"split_words", {"Hello big world"}, Arr{"Hello", "big", "world"}},
      {"split_words", {"Hello, world!"}, Arr{}},
      {"split_words", {"abc 123 x_y"}, Arr{"abc", "123"}},
      {"hash", {"abc", "SHA256"}, ""},
      {"hash", {"abc", "md5"}, "900150983cd24fb0d6963f7d28e17f72"},
      {"hash", {"", "sha1"}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"hash", {Arr{"a", "b"}, "md5"}, call("hash", {"a\r\nb", "md5"})},
      // e-mail, network, conditions
      {"is_email", {"john@example.org"}, 1},
      {"is_email", {"john@example"}, 0},
      {"is_email", {"john.@example.org"}, 1},
      {"is_email", {".john@example.org"}, 0},
      {"is_email", {"john@.example.org"}, 0},
      {"is_email", {"jo..hn@example.org"}, 0},
      {"is_email", {"john@example.org."}, 1},
      {"is_email", {"jo@hn@example.org"}, 0},
      {"is_email", {"\"john doe\"@example.org"}, 1},
      {"is_email", {"\"\"@example.org"}, 0},
      {"is_email", {"\"john@example.org"}, 0},
      {"is_email", {""}, 0},
      {"is_email", {Arr{"a@b.c", "d@e.f"}}, 0},
      {"email_part", {"a@b@example.org", "local"}, "a@b"},
      {"email_part", {"john @ example.org", "domain"}, "example.org"},
      {"email_part", {"john @ example.org", "local"}, "john"},
      {"email_part", {"nobody", "local"}, ""},
      {"email_part", {"a@x.org", "Domain"}, ""},
      {"email_part", {Arr{"a@x.org", "b@y.org"}, "domain"}, Arr{"x.org", "y.org"}},
      {"is_empty", {0}, 0},
      {"is_empty", {""}, 1},
      {"is_empty", {Arr{}}, 1},
      {"is_number", {"42"}, 0},
      {"is_number", {4.2}, 1},
      {"bit_and", {"x", 3}, 0},
      {"bit_and", {-1, 255}, 255},
      {"bit_and", {5.9, 3}, 1},
      {"bit_and", {"12", 10}, 8},
      {"is_ipv4_addr", {"192.168.001.1"}, 0},
      {"is_ip_addr", {" 10.0.0.1"}, 0},
      {"is_ipv6_addr", {"::ffff:10.0.0.1"}, 1},
      {"is_ipv6_addr", {"10.0.0.1"}, 0},
      {"is_ip_in_cidr", {"10.1.2.3", "10.0.0.0/8"}, 1},
      {"is_ip_in_cidr", {"10.1.2.3", "10.0.0.0/0"}, 0},
      {"is_ip_in_cidr", {"::ffff:10.1.2.3", "10.0.0.0/8"}, 1},
      {"is_ip_in_cidr", {"10.1.2.3", "10.1.2.3"}, 1},
      {"is_ip_in_cidr", {"10.1.2.4", "10.1.2.3"}, 0},
      {"is_ip_in_cidr", {"host", "10.0.0.0/8"}, 0},
      {"ip_reverse_name", {"10.0.0.1"}, "1.0.0.10"},
      {"ip_reverse_name", {"example"}, ""},
      {"if_then", {"", 1, 2}, 2},
      {"if_then", {"0", 1, 2}, 1},
      {"if_then", {0.0, 1, 2}, 2},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    EXPECT_EQ(call(c.name, std::move(args)).as_text().view(), c.expected.as_text().view()) << c.name;
    args = c.args;
    EXPECT_TRUE(call(c.name, std::move(args)) == c.expected) << c.name << " " << c.args[0].as_text().view();
  }
}

TEST(Functions, IpReverseNameOfIpv6) {
  std::string expected = "1";
  for (int i = 0; i < 31; ++i) expected += ".0";
  EXPECT_EQ(call("ip_reverse_name", {"::1"}), Variable(expected));
}

TEST(Functions, PiecesOfAViewStayViews) {
  std::string owner = "a,b";
  Variable r = call("split", {Variable::view(owner), ","});
  ASSERT_TRUE(r.is_array());
  EXPECT_TRUE((*r.array())[0].is_view());
  EXPECT_FALSE((*call("split", {Variable(owner), ","}).array())[0].is_view());
}

// The ordering of mixed values is not a strict weak order; sorting them
// must neither crash nor loop, and NaN comes after every number.
TEST(Functions, SortOfNaNAndMixedValues) {
  Arr values;
  for (int i = 0; i < 200; ++i) {
    switch (i % 5) {
      case 0: values.emplace_back(kNaN); break;
      case 1: values.emplace_back(std::to_string(i * 7 % 13)); break;
      case 2: values.emplace_back(static_cast<std::int64_t>(i * 31 % 17)); break;
      case 3: values.emplace_back(1.5 * (i % 11)); break;
      default: values.emplace_back(Arr{i % 3, kNaN}); break;
    }
  }
  for (int ascending : {1, 0}) {
    Variable sorted = call("sort", {values, ascending});
    ASSERT_EQ(sorted.array()->size(), values.size());
  }
  Variable numbers = call("sort", {Arr{kNaN, 3, 1.5, kNaN, -2}, 1});
  EXPECT_EQ(numbers.as_text().view(), "-2\r\n1.5\r\n3\r\nNaN\r\nNaN");
  numbers = call("sort", {Arr{kNaN, 3, 1.5, kNaN, -2}, 0});
  EXPECT_EQ(numbers.as_text().view(), "3\r\n1.5\r\n-2\r\nNaN\r\nNaN");
}

// An empty separator with an unbounded count still ends: at most one piece
// per character plus the rest.
TEST(Functions, SplitNWithEmptySeparatorEnds) {
  Variable r = call("split_n", {"abc", "", -1});
  EXPECT_EQ(r, Variable(Arr{"", "", "", "", "abc"}));
  r = call("split_n", {"", "", std::numeric_limits<std::int64_t>::max()});
  EXPECT_EQ(r, Variable(Arr{"", ""}));
}

}  // namespace
}  // namespace v016::common::expr
