#include <algorithm>
#include <cmath>
#include <tuple>

#include "v016/common/expr/functions.h"

namespace v016::common::expr::functions::array {

namespace {

// A value taken as a list: the empty text is the empty list, any other
// non-array value a list of one.
Variable::Array as_list(Variable v) {
  if (auto* a = v.array()) return std::move(*a);
  if (v.is_text() && v.text().empty()) return {};
  Variable::Array out;
  out.push_back(std::move(v));
  return out;
}

bool is_number(const Variable& v) { return v.is_integer() || v.is_float(); }

// The ordering of values in a sort. It follows Variable::compare where that
// is consistent, and is a total order everywhere, as std::sort needs:
// constants first (by number), then numbers and texts, then arrays
// (element by element). Numbers compare by value with NaN after every
// number; texts compare bytewise, but when the list mixes texts and numbers
// a text takes its numeric value and ties keep numbers first.
class SortOrder {
 public:
  explicit SortOrder(bool mixed) : mixed_(mixed) {}

  int compare(const Variable& a, const Variable& b) const {
    int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 0) return three_way(std::get<NamedConstant>(a.value).id, std::get<NamedConstant>(b.value).id);
    if (ra == 2) {
      const auto& x = *a.array();
      const auto& y = *b.array();
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (int c = compare(x[i], y[i]); c != 0) return c;
      return three_way(x.size(), y.size());
    }
    if (a.is_text() && b.is_text() && !mixed_) return three_way(a.text().compare(b.text()), 0);
    return three_way_keys(a, b);
  }

  // Whether `v` is ordered as NaN: in either direction after every number
  // (and, in a mixed list, every text with a numeric value).
  bool nan_key(const Variable& v) const {
    if (rank(v) != 1) return false;
    if (v.is_float()) return std::isnan(std::get<double>(v.value));
    return mixed_ && v.is_text() && std::isnan(numeric(v));
  }

  // In descending order: reversed, except that NaN stays last.
  bool descending_before(const Variable& a, const Variable& b) const {
    if (rank(a) == 1 && rank(b) == 1) {
      bool an = nan_key(a), bn = nan_key(b);
      if (an != bn) return bn;
    }
    return compare(b, a) < 0;
  }

 private:
  static double numeric(const Variable& v) {
    auto n = v.to_number();
    return n.index() == 0 ? static_cast<double>(std::get<0>(n)) : std::get<1>(n);
  }

  template <class T>
  static int three_way(const T& x, const T& y) {
    return x < y ? -1 : y < x ? 1 : 0;
  }

  static int rank(const Variable& v) { return v.is_constant() ? 0 : v.is_array() ? 2 : 1; }

  // Key (NaN flag, numeric value, kind, exact integer or text bytes).
  static int three_way_keys(const Variable& a, const Variable& b) {
    double x = numeric(a), y = numeric(b);
    bool xn = std::isnan(x), yn = std::isnan(y);
    if (xn != yn) return xn ? 1 : -1;
    if (!xn && x != y) return x < y ? -1 : 1;
    int ka = a.is_integer() ? 0 : a.is_float() ? 1 : 2;
    int kb = b.is_integer() ? 0 : b.is_float() ? 1 : 2;
    if (ka != kb) return ka < kb ? -1 : 1;
    if (ka == 0) return three_way(std::get<std::int64_t>(a.value), std::get<std::int64_t>(b.value));
    if (ka == 2) return three_way(a.text().compare(b.text()), 0);
    return 0;
  }

  bool mixed_;
};

}  // namespace

Variable count(std::vector<Variable> args) {
  const Variable& v = args[0];
  if (const auto* a = v.array()) return static_cast<std::int64_t>(a->size());
  if (v.is_text()) return std::int64_t{v.text().empty() ? 0 : 1};
  return std::int64_t{1};
}

Variable sort(std::vector<Variable> args) {
  bool ascending = args[1].to_bool();
  Variable::Array list = as_list(std::move(args[0]));
  bool texts = std::any_of(list.begin(), list.end(), [](const Variable& v) { return v.is_text(); });
  bool numbers = std::any_of(list.begin(), list.end(), is_number);
  SortOrder order(texts && numbers);
  std::sort(list.begin(), list.end(), [&](const Variable& a, const Variable& b) {
    return ascending ? order.compare(a, b) < 0 : order.descending_before(a, b);
  });
  return list;
}

Variable dedup(std::vector<Variable> args) {
  Variable::Array list = as_list(std::move(args[0]));
  Variable::Array kept;
  for (auto& v : list) {
    if (std::none_of(kept.begin(), kept.end(), [&](const Variable& k) { return Variable::eq(k, v); }))
      kept.push_back(std::move(v));
  }
  return kept;
}

Variable winnow(std::vector<Variable> args) {
  Variable& v = args[0];
  if (auto* a = v.array())
    std::erase_if(*a, [](const Variable& e) { return e.is_text() && e.text().empty(); });
  return std::move(v);
}

Variable is_intersect(std::vector<Variable> args) {
  const auto* a = args[0].array();
  const auto* b = args[1].array();
  auto has = [](const Variable::Array& arr, const Variable& x) {
    return std::any_of(arr.begin(), arr.end(), [&](const Variable& e) { return Variable::eq(e, x); });
  };
  if (a && b) return Variable::boolean(std::any_of(a->begin(), a->end(), [&](const Variable& x) { return has(*b, x); }));
  if (a) return Variable::boolean(has(*a, args[1]));
  if (b) return Variable::boolean(has(*b, args[0]));
  return Variable::boolean(false);
}

}  // namespace v016::common::expr::functions::array
