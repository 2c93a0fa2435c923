#include "v1/sieve/runtime_value.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace v1::sieve {
namespace {

using V = RuntimeValue;

TEST(ScriptValueText, NumbersAndArrays) {
  struct Case {
    V value;
    std::string_view text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {V::integer(0), "0"},
      {V::integer(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {V::floating(3.0), "3"},
      {V::floating(100.0), "100"},
      {V::floating(-3.0), "-3"},
      {V::floating(0.1), "0.1"},
      {V::floating(1e21), "1000000000000000000000"},
      {V::floating(1.5e-7), "0.00000015"},
      {V::floating(-0.0), "-0"},
      {V::floating(nan), "NaN"},
      {V::floating(inf), "inf"},
      {V::floating(-inf), "-inf"},
      {V::array({V::text("a"), V::text(""), V::text("b")}), "a\r\n\r\nb"},
      {V::array({V::text(""), V::text("a")}), "a"},
      {V::array({V::text("a"), V::text("")}), "a\r\n"},
      {V::array({V::text("a"), V::array({}), V::text("b")}), "a\r\n\r\nb"},
      {V::array({V::array({}), V::text("a")}), "a"},
      {V::array({}), ""},
      {V::array({V::integer(5), V::floating(2.5)}), "5\r\n2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.to_text().view(), c.text);
}

TEST(ScriptValueText, StringIsBorrowed) {
  V v = V::text("hello");
  ScriptText t = v.to_text();
  EXPECT_TRUE(t.is_borrowed());
  EXPECT_EQ(t.view().data(), v.text_value().data());
}

TEST(RuntimeValueConversion, ToInteger) {
  struct Case {
    V value;
    std::int64_t expected;
  };
  const Case cases[] = {
      {V::text("42"), 42},
      {V::text("+7"), 7},
      {V::text("1.5"), 0},
      {V::text(" 7"), 0},
      {V::text("-"), 0},
      {V::text("-9223372036854775808"), std::numeric_limits<std::int64_t>::min()},
      {V::text("9223372036854775808"), 0},
      {V::floating(1e300), std::numeric_limits<std::int64_t>::max()},
      {V::floating(-1e300), std::numeric_limits<std::int64_t>::min()},
      {V::floating(-2.9), -2},
      {V::floating(std::nan("")), 0},
      {V::array({V::integer(3)}), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(to_integer(c.value), c.expected) << c.value.to_text().view();
}

TEST(RuntimeValueConversion, ToNumberAndToArray) {
  V f = to_number(V::text("2.5"));
  ASSERT_EQ(f.kind(), V::Kind::Float);
  EXPECT_EQ(f.float_value(), 2.5);
  struct Case {
    V value;
    std::int64_t expected;
  };
  const Case integers[] = {{V::text("10"), 10}, {V::text("abc"), 0}, {V::text(""), 0},
                           {V::array({}), 1}, {V::array({V::integer(1)}), 0}};
  for (const auto& c : integers) {
    V n = to_number(c.value);
    ASSERT_EQ(n.kind(), V::Kind::Integer);
    EXPECT_EQ(n.integer_value(), c.expected);
  }
  V arr = V::array({V::integer(1), V::integer(2)});
  ListView whole = to_array(arr);
  EXPECT_EQ(whole.items().data(), arr.array_value().data());
  EXPECT_TRUE(to_array(V::text("")).items().empty());
  std::string backing = "x";
  ListView one = to_array(V::borrowed_text(backing));
  ASSERT_EQ(one.items().size(), 1u);
  EXPECT_TRUE(one.items()[0].is_borrowed_text());
}

TEST(RuntimeValueOrdering, EqualsAndCompare) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(equals(V::text("10"), V::integer(10)));
  EXPECT_TRUE(equals(V::text("10.0"), V::integer(10)));
  EXPECT_FALSE(equals(V::text("10"), V::text("10.0")));
  EXPECT_FALSE(equals(V::floating(nan), V::floating(nan)));
  EXPECT_TRUE(equals(V::array({}), V::array({})));
  EXPECT_FALSE(equals(V::array({}), V::text("")));

  struct Case {
    V a, b;
    std::partial_ordering expected;
  };
  const Case cases[] = {
      {V::text("9"), V::integer(10), std::partial_ordering::less},
      {V::text("9"), V::text("10"), std::partial_ordering::greater},
      {V::text("ab"), V::text("abc"), std::partial_ordering::less},
      {V::integer(1), V::array({}), std::partial_ordering::less},
      {V::array({}), V::text("x"), std::partial_ordering::greater},
      {V::text("x"), V::array({}), std::partial_ordering::less},
      {V::floating(nan), V::integer(1), std::partial_ordering::unordered},
      {V::integer(2), V::floating(1.5), std::partial_ordering::greater},
      {V::array({V::integer(1)}), V::array({V::integer(1), V::integer(0)}), std::partial_ordering::less},
      {V::array({V::integer(2)}), V::array({V::integer(1), V::integer(0)}), std::partial_ordering::greater},
  };
  for (const auto& c : cases) EXPECT_EQ(compare(c.a, c.b), c.expected) << c.a.to_text().view();
}

}  // namespace
}  // namespace v1::sieve
