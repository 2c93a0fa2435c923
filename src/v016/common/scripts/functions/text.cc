// Script functions over text: trimming, case, tests, counts, lines,
// comparisons, splitting and digests.
#include <algorithm>

#include "platform/text/ascii.h"
#include "v016/common/expr/functions.h"
#include "v016/common/scripts/functions/functions.h"
#include "v016/common/scripts/functions/shapes.h"

namespace v016::common::scripts::functions {

namespace ut = expr::functions::text;

namespace {

std::string_view trim_start_view(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t j = start;
    if (!ut::is_white_space(ut::next_char(s, j))) break;
    start = j;
  }
  return s.substr(start);
}

std::string_view trim_end_view(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t j = end;
    if (!ut::is_white_space(ut::prev_char(s, j))) break;
    end = j;
  }
  return s.substr(0, end);
}

template <class P>
std::int64_t count_chars_where(std::string_view s, P pred) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < s.size();)
    if (pred(ut::next_char(s, i))) ++n;
  return n;
}

bool all_cased(std::string_view s, bool upper) {
  return count_chars_where(s, [&](char32_t c) {
           return ut::is_alphabetic(c) && !(upper ? ut::is_upper(c) : ut::is_lower(c));
         }) == 0;
}

// Whether the value holds one of `chars`: numbers never, an Array when any
// element is not a String or holds one.
template <class P>
Variable holds_char(const Variable& v, P pred) {
  auto text_holds = [&](std::string_view s) { return count_chars_where(s, pred) > 0; };
  if (v.is_string()) return Variable::boolean(text_holds(*v.string()));
  if (v.is_array())
    return Variable::boolean(std::any_of(v.array()->begin(), v.array()->end(), [&](const Variable& e) {
      return !e.is_string() || text_holds(*e.string());
    }));
  return Variable::boolean(false);
}

std::uint64_t unsigned_reading(const Variable& v) {
  if (v.is_integer()) return static_cast<std::uint64_t>(v.integer());
  if (v.is_float()) {
    double d = v.float_value();
    if (!(d > 0)) return 0;
    if (d >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(d);
  }
  if (v.is_string()) {
    std::string_view s = *v.string();
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return 0;
    std::uint64_t n = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return 0;
      if (n > (UINT64_MAX - static_cast<std::uint64_t>(c - '0')) / 10) return 0;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
  }
  return 0;
}

Variable::List pieces_of_chars(std::string_view s) {
  Variable::List out{Variable::from_str("")};
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    ut::next_char(s, i);
    out.push_back(Variable::from_str(s.substr(start, i - start)));
  }
  out.push_back(Variable::from_str(""));
  return out;
}

}  // namespace

Variable fn_trim(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) { return Variable::from_str(ut::trim_unicode_white_space(s)); });
}
Variable fn_trim_start(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) { return Variable::from_str(trim_start_view(s)); });
}
Variable fn_trim_end(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) { return Variable::from_str(trim_end_view(s)); });
}

Variable fn_len(const Context&, std::vector<Variable> args) {
  const Variable& v = args[0];
  if (v.is_string()) return static_cast<std::int64_t>(v.string()->size());
  if (v.is_array()) return static_cast<std::int64_t>(v.array()->size());
  return static_cast<std::int64_t>(v.to_string().view().size());
}

Variable fn_is_ascii(const Context&, std::vector<Variable> args) {
  auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  const Variable& v = args[0];
  if (v.is_string()) return Variable::boolean(ascii(*v.string()));
  if (v.is_array())
    return Variable::boolean(std::all_of(v.array()->begin(), v.array()->end(), [&](const Variable& e) {
      return !e.is_string() || ascii(*e.string());
    }));
  return Variable::boolean(true);
}

Variable fn_to_lowercase(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) { return Variable::from_string(ut::case_map(s, false)); });
}
Variable fn_to_uppercase(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) { return Variable::from_string(ut::case_map(s, true)); });
}
Variable fn_is_uppercase(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) { return Variable::boolean(all_cased(s, true)); });
}
Variable fn_is_lowercase(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) { return Variable::boolean(all_cased(s, false)); });
}
Variable fn_has_digits(const Context&, std::vector<Variable> args) {
  return map_text(args[0], [](std::string_view s) {
    return Variable::boolean(std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }));
  });
}

Variable fn_count_spaces(const Context&, std::vector<Variable> args) {
  return count_chars_where(args[0].to_string(), ut::is_white_space);
}
Variable fn_count_uppercase(const Context&, std::vector<Variable> args) {
  return count_chars_where(args[0].to_string(), ut::is_upper);
}
Variable fn_count_lowercase(const Context&, std::vector<Variable> args) {
  return count_chars_where(args[0].to_string(), ut::is_lower);
}
Variable fn_count_chars(const Context&, std::vector<Variable> args) {
  return static_cast<std::int64_t>(ut::char_count(args[0].to_string()));
}

Variable fn_lines(const Context&, std::vector<Variable> args) {
  const Variable& v = args[0];
  if (!v.is_string()) return v;
  std::string_view s = *v.string();
  Variable::List out;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      out.push_back(Variable::from_str(s.substr(start)));
      break;
    }
    std::string_view line = s.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(Variable::from_str(line));
    start = nl + 1;
  }
  return out;
}

Variable fn_has_zwsp(const Context&, std::vector<Variable> args) {
  return holds_char(args[0], [](char32_t c) {
    return c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF || c == 0xAD;
  });
}

Variable fn_has_obscured(const Context&, std::vector<Variable> args) {
  return holds_char(args[0], [](char32_t c) {
    return (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) ||
           c == 0xFEFF;
  });
}

Variable fn_eq_ignore_case(const Context&, std::vector<Variable> args) {
  return Variable::boolean(platform::text::equal_ignoring_ascii_case(args[0].to_string(), args[1].to_string()));
}

Variable fn_contains(const Context&, std::vector<Variable> args) {
  const Variable& a = args[0];
  if (a.is_array())
    return Variable::boolean(std::any_of(a.array()->begin(), a.array()->end(),
                                         [&](const Variable& e) { return Variable::equals(e, args[1]); }));
  return Variable::boolean(a.to_string().view().find(args[1].to_string().view()) != std::string_view::npos);
}

Variable fn_contains_ignore_case(const Context&, std::vector<Variable> args) {
  const Variable& a = args[0];
  auto needle = args[1].to_string();
  if (a.is_string())
    return Variable::boolean(ut::case_map(*a.string(), false).find(ut::case_map(needle, false)) != std::string::npos);
  if (a.is_array())
    return Variable::boolean(std::any_of(a.array()->begin(), a.array()->end(), [&](const Variable& e) {
      return e.is_string() && platform::text::equal_ignoring_ascii_case(*e.string(), needle);
    }));
  return Variable::boolean(a.to_string().view().find(needle.view()) != std::string_view::npos);
}

Variable fn_starts_with(const Context&, std::vector<Variable> args) {
  return Variable::boolean(args[0].to_string().view().starts_with(args[1].to_string().view()));
}
Variable fn_ends_with(const Context&, std::vector<Variable> args) {
  return Variable::boolean(args[0].to_string().view().ends_with(args[1].to_string().view()));
}

Variable fn_substring(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  std::string_view s = text.view();
  std::uint64_t from = unsigned_reading(args[1]);
  std::uint64_t count = unsigned_reading(args[2]);
  if (count == 0) return Variable::from_str("");
  std::size_t i = 0;
  for (std::uint64_t n = 0; n < from && i < s.size(); ++n) ut::next_char(s, i);
  std::size_t start = i;
  for (std::uint64_t n = 0; n < count && i < s.size(); ++n) ut::next_char(s, i);
  return Variable::from_str(s.substr(start, i - start));
}

Variable fn_split(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  auto sep_text = args[1].to_string();
  std::string_view s = text.view(), sep = sep_text.view();
  if (sep.empty()) return pieces_of_chars(s);
  Variable::List out;
  std::size_t start = 0;
  for (std::size_t at; (at = s.find(sep, start)) != std::string_view::npos; start = at + sep.size())
    out.push_back(Variable::from_str(s.substr(start, at - start)));
  out.push_back(Variable::from_str(s.substr(start)));
  return out;
}

Variable fn_rsplit(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  auto sep_text = args[1].to_string();
  std::string_view s = text.view(), sep = sep_text.view();
  if (sep.empty()) {
    auto out = pieces_of_chars(s);
    std::reverse(out.begin(), out.end());
    return out;
  }
  Variable::List out;
  std::size_t end = s.size();
  while (end >= sep.size()) {
    std::size_t at = s.substr(0, end).rfind(sep);
    if (at == std::string_view::npos) break;
    out.push_back(Variable::from_str(s.substr(at + sep.size(), end - at - sep.size())));
    end = at;
  }
  out.push_back(Variable::from_str(s.substr(0, end)));
  return out;
}

Variable fn_split_once(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  auto sep = args[1].to_string();
  std::string_view s = text.view();
  std::size_t at = s.find(sep.view());
  if (at == std::string_view::npos) return Variable::from_str("");
  return Variable::List{Variable::from_str(s.substr(0, at)), Variable::from_str(s.substr(at + sep.view().size()))};
}

Variable fn_rsplit_once(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  auto sep = args[1].to_string();
  std::string_view s = text.view();
  std::size_t at = s.rfind(sep.view());
  if (at == std::string_view::npos) return Variable::from_str("");
  return Variable::List{Variable::from_str(s.substr(0, at)), Variable::from_str(s.substr(at + sep.view().size()))};
}

Variable fn_split_n(const Context&, std::vector<Variable> args) {
  auto text = args[0].to_string();
  auto sep_text = args[1].to_string();
  std::string_view s = text.view(), sep = sep_text.view();
  auto count = static_cast<std::uint64_t>(args[2].to_integer());
  // An empty separator is found at the start of the rest every time without
  // consuming anything; bound the repetitions so that the split ends.
  if (sep.empty()) count = std::min<std::uint64_t>(count, ut::char_count(s) + 1);
  Variable::List out;
  std::size_t start = 0;
  for (std::uint64_t n = 0; n < count; ++n) {
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) break;
    out.push_back(Variable::from_str(s.substr(start, at - start)));
    start = at + sep.size();
  }
  out.push_back(Variable::from_str(s.substr(start)));
  return out;
}

Variable fn_strip_prefix(const Context&, std::vector<Variable> args) {
  std::string prefix(args[1].to_string().view());
  return map_text(args[0], [&](std::string_view s) {
    if (prefix.empty()) return Variable::from_str(s);
    return Variable::from_str(s.starts_with(prefix) ? s.substr(prefix.size()) : std::string_view());
  });
}

Variable fn_strip_suffix(const Context&, std::vector<Variable> args) {
  std::string suffix(args[1].to_string().view());
  return map_text(args[0], [&](std::string_view s) {
    if (suffix.empty()) return Variable::from_str(s);
    return Variable::from_str(s.ends_with(suffix) ? s.substr(0, s.size() - suffix.size()) : std::string_view());
  });
}

Variable fn_hash(const Context&, std::vector<Variable> args) {
  std::string algorithm(args[1].to_string().view());
  return map_text(args[0], [&](std::string_view s) {
    auto digest = ut::hash({expr::Variable::view(s), expr::Variable::view(algorithm)});
    return Variable::from_string(std::move(digest).to_text());
  });
}

}  // namespace v016::common::scripts::functions
