// Script functions over lists, addresses and similarity.
#include <algorithm>
#include <cmath>

#include "v016/common/expr/functions.h"
#include "v016/common/scripts/functions/functions.h"
#include "v016/common/scripts/functions/shapes.h"

namespace v016::common::scripts::functions {

namespace {

// The ordering of a sort. Variable::compare is not a strict weak order over
// mixed texts and numbers (texts compare bytewise with texts, numerically
// with numbers) nor with NaN, and std::sort needs one. This order agrees
// with Variable::compare wherever that is consistent: numbers and texts
// first, arrays after them (element by element); numbers by value with NaN
// after every number; texts bytewise, but when the list mixes texts and
// numbers a text takes its numeric value and ties keep numbers first.
class ScriptSortOrder {
 public:
  explicit ScriptSortOrder(bool mixed) : mixed_(mixed) {}

  int compare(const Variable& a, const Variable& b) const {
    if (a.is_array() != b.is_array()) return a.is_array() ? 1 : -1;
    if (a.is_array()) {
      const auto& x = *a.array();
      const auto& y = *b.array();
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (int c = compare(x[i], y[i]); c != 0) return c;
      return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    if (a.is_string() && b.is_string() && !mixed_) {
      int c = a.string()->compare(*b.string());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    double x = numeric(a), y = numeric(b);
    bool xn = std::isnan(x), yn = std::isnan(y);
    if (xn != yn) return xn ? 1 : -1;
    if (!xn && x != y) return x < y ? -1 : 1;
    int ka = kind(a), kb = kind(b);
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka == 0) return a.integer() < b.integer() ? -1 : a.integer() > b.integer() ? 1 : 0;
    if (ka == 2) {
      int c = a.string()->compare(*b.string());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    return 0;
  }

  // Descending: reversed, except that NaN stays after every number.
  bool descending_before(const Variable& a, const Variable& b) const {
    if (!a.is_array() && !b.is_array()) {
      bool an = nan_key(a), bn = nan_key(b);
      if (an != bn) return bn;
    }
    return compare(b, a) < 0;
  }

 private:
  static double numeric(const Variable& v) {
    Variable n = v.to_number();
    return n.is_integer() ? static_cast<double>(n.integer()) : n.float_value();
  }
  static int kind(const Variable& v) { return v.is_integer() ? 0 : v.is_float() ? 1 : 2; }
  bool nan_key(const Variable& v) const {
    if (v.is_float()) return std::isnan(v.float_value());
    return mixed_ && v.is_string() && std::isnan(numeric(v));
  }

  bool mixed_;
};

// The element multiset of a similarity argument: an Array's elements, or
// the characters of the text form as one-character Strings.
Variable::List multiset(const Variable& v) {
  if (v.is_array()) return *v.array();
  auto text = v.to_string();
  std::string_view s = text.view();
  Variable::List out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    expr::functions::text::next_char(s, i);
    out.push_back(Variable::from_str(s.substr(start, i - start)));
  }
  return out;
}

// Distinct keys with their counts (by Variable::equals).
std::vector<std::pair<Variable, std::uint64_t>> key_counts(const Variable::List& list) {
  std::vector<std::pair<Variable, std::uint64_t>> out;
  for (const auto& e : list) {
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& k) { return Variable::equals(k.first, e); });
    if (it == out.end()) out.emplace_back(e, 1);
    else ++it->second;
  }
  return out;
}

std::uint64_t count_of(const std::vector<std::pair<Variable, std::uint64_t>>& keys, const Variable& v) {
  for (const auto& k : keys)
    if (Variable::equals(k.first, v)) return k.second;
  return 0;
}

expr::Variable as_expr_text(std::string_view s) { return expr::Variable::view(s); }

bool expr_true(const expr::Variable& v) { return v.to_bool(); }

}  // namespace

Variable fn_count(const Context&, std::vector<Variable> args) {
  const Variable& v = args[0];
  if (v.is_array()) return static_cast<std::int64_t>(v.array()->size());
  if (v.is_string()) return std::int64_t{v.string()->empty() ? 0 : 1};
  return std::int64_t{1};
}

Variable fn_is_empty(const Context&, std::vector<Variable> args) {
  const Variable& v = args[0];
  if (v.is_string()) return Variable::boolean(v.string()->empty());
  if (v.is_array()) return Variable::boolean(v.array()->empty());
  return Variable::boolean(false);
}

Variable fn_is_number(const Context&, std::vector<Variable> args) {
  return Variable::boolean(args[0].is_integer() || args[0].is_float());
}

Variable fn_dedup(const Context&, std::vector<Variable> args) {
  Variable::List kept;
  for (const auto& e : *args[0].to_array())
    if (std::none_of(kept.begin(), kept.end(), [&](const Variable& k) { return Variable::equals(k, e); }))
      kept.push_back(e);
  return kept;
}

Variable fn_winnow(const Context&, std::vector<Variable> args) {
  const Variable& v = args[0];
  if (!v.is_array()) return v;
  Variable::List out;
  for (const auto& e : *v.array())
    if (!(e.is_string() && e.string()->empty())) out.push_back(e);
  return out;
}

Variable fn_sort(const Context&, std::vector<Variable> args) {
  const Variable& order = args[1];
  bool ascending = order.is_string()   ? !order.string()->empty()
                   : order.is_array()  ? !order.array()->empty()
                   : order.is_integer() ? order.integer() != 0
                                        : order.float_value() != 0.0;
  Variable::List list = *args[0].to_array();
  bool texts = std::any_of(list.begin(), list.end(), [](const Variable& v) { return v.is_string(); });
  bool numbers = std::any_of(list.begin(), list.end(), [](const Variable& v) { return v.is_integer() || v.is_float(); });
  ScriptSortOrder sort_order(texts && numbers);
  std::sort(list.begin(), list.end(), [&](const Variable& a, const Variable& b) {
    return ascending ? sort_order.compare(a, b) < 0 : sort_order.descending_before(a, b);
  });
  return list;
}

Variable fn_is_intersect(const Context&, std::vector<Variable> args) {
  const Variable& a = args[0];
  const Variable& b = args[1];
  auto has = [](const Variable::List& list, const Variable& x) {
    return std::any_of(list.begin(), list.end(), [&](const Variable& e) { return Variable::equals(e, x); });
  };
  if (a.is_array() && b.is_array())
    return Variable::boolean(
        std::any_of(a.array()->begin(), a.array()->end(), [&](const Variable& x) { return has(*b.array(), x); }));
  if (a.is_array()) return Variable::boolean(has(*a.array(), b));
  if (b.is_array()) return Variable::boolean(has(*b.array(), a));
  return Variable::boolean(false);
}

Variable fn_cosine_similarity(const Context&, std::vector<Variable> args) {
  auto a = key_counts(multiset(args[0]));
  auto b = key_counts(multiset(args[1]));
  std::uint64_t dot = 0, ma = 0, mb = 0;
  for (const auto& [k, n] : a) {
    dot += n * count_of(b, k);
    ma += n * n;
  }
  for (const auto& [k, n] : b) mb += n * n;
  if (ma == 0 || mb == 0) return 0.0;
  return static_cast<double>(dot) / std::sqrt(static_cast<double>(ma)) / std::sqrt(static_cast<double>(mb));
}

Variable fn_jaccard_similarity(const Context&, std::vector<Variable> args) {
  auto a = key_counts(multiset(args[0]));
  auto b = key_counts(multiset(args[1]));
  std::uint64_t common = 0;
  for (const auto& k : a)
    if (count_of(b, k.first) > 0) ++common;
  std::uint64_t all = a.size() + b.size() - common;
  if (all == 0) return 0.0;
  return static_cast<double>(common) / static_cast<double>(all);
}

Variable fn_levenshtein_distance(const Context&, std::vector<Variable> args) {
  auto ta = args[0].to_string();
  auto tb = args[1].to_string();
  std::string_view a = ta.view(), b = tb.view();
  if (a == b) return std::int64_t{0};
  std::vector<char32_t> x, y;
  for (std::size_t i = 0; i < a.size();) x.push_back(expr::functions::text::next_char(a, i));
  for (std::size_t i = 0; i < b.size();) y.push_back(expr::functions::text::next_char(b, i));
  if (x.empty()) return static_cast<std::int64_t>(y.size());
  if (y.empty()) return static_cast<std::int64_t>(x.size());
  std::vector<std::size_t> row(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) row[i] = i + 1;
  std::size_t result = 0;
  for (std::size_t j = 0; j < y.size(); ++j) {
    std::size_t diagonal = j;  // the row's value before this character
    std::size_t left = j + 1;
    for (std::size_t i = 0; i < x.size(); ++i) {
      std::size_t substitution = diagonal + (x[i] == y[j] ? 0 : 1);
      diagonal = row[i];
      left = std::min({substitution, row[i] + 1, left + 1});
      row[i] = left;
    }
    result = left;
  }
  return static_cast<std::int64_t>(result);
}

Variable fn_is_email(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  return Variable::boolean(expr_true(expr::functions::email::is_email({as_expr_text(text)})));
}

Variable fn_email_part(const Context&, std::vector<Variable> args) {
  std::string part(args[1].to_string().view());
  return map_text(args[0], [&](std::string_view s) {
    auto r = expr::functions::email::email_part({as_expr_text(s), as_expr_text(part)});
    return Variable::from_string(std::move(r).to_text());
  });
}

Variable fn_is_ip_addr(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  return Variable::boolean(expr_true(expr::functions::misc::is_ip_addr({as_expr_text(text)})));
}

Variable fn_is_ipv4_addr(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  return Variable::boolean(expr_true(expr::functions::misc::is_ipv4_addr({as_expr_text(text)})));
}

Variable fn_is_ipv6_addr(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  return Variable::boolean(expr_true(expr::functions::misc::is_ipv6_addr({as_expr_text(text)})));
}

Variable fn_ip_reverse_name(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  return Variable::from_string(expr::functions::misc::ip_reverse_name({as_expr_text(text)}).to_text());
}

Variable fn_is_ip_in_cidr(const Context&, std::vector<Variable> args) {
  auto addr = args[0].to_string();
  auto net = args[1].to_string();
  return Variable::boolean(expr_true(expr::functions::misc::is_ip_in_cidr({as_expr_text(addr), as_expr_text(net)})));
}

}  // namespace v016::common::scripts::functions
