#include <algorithm>
#include <memory>
#include <string>

#include <openssl/evp.h>
#include <unicode/uchar.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include "platform/text/ascii.h"
#include "v016/common/expr/functions.h"

namespace v016::common::expr::functions::text {

// Decodes the character at `i` and moves past it; invalid bytes read as U+FFFD.
char32_t next_char(std::string_view s, std::size_t& i) {
  UChar32 c = 0;
  auto len = static_cast<std::int32_t>(s.size());
  auto pos = static_cast<std::int32_t>(i);
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), pos, len, c);
  i = static_cast<std::size_t>(pos);
  return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

char32_t prev_char(std::string_view s, std::size_t& i) {
  UChar32 c = 0;
  auto pos = static_cast<std::int32_t>(i);
  U8_PREV(reinterpret_cast<const std::uint8_t*>(s.data()), 0, pos, c);
  i = static_cast<std::size_t>(pos);
  return c < 0 ? 0xFFFD : static_cast<char32_t>(c);
}

bool is_upper(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }
bool is_lower(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE); }
bool is_alphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

namespace {

// A piece of the text `src`: a view when `src` is a view, otherwise a copy.
Variable piece_of(const Variable& src, std::string_view piece) {
  return src.is_view() ? Variable::view(piece) : Variable(std::string(piece));
}

// Applies `f` to each text: the text itself, each element of an array (as
// its text form), or the text form of any other value.
template <class F>
Variable elementwise(Variable v, F f) {
  if (v.is_text()) return f(std::move(v));
  if (auto* a = v.array()) {
    for (auto& e : *a) {
      if (!e.is_text()) e = Variable(std::move(e).to_text());
      e = f(std::move(e));
    }
    return v;
  }
  return f(Variable(std::move(v).to_text()));
}

template <class P>
std::int64_t count_matching(std::string_view s, P pred) {
  std::int64_t n = 0;
  for (std::size_t i = 0; i < s.size();)
    if (pred(next_char(s, i))) ++n;
  return n;
}

}  // namespace

std::string case_map(std::string_view s, bool upper) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &err), &ucasemap_close);
  if (U_FAILURE(err)) return std::string(s);
  std::string out(s.size() * 3 + 16, '\0');
  auto run = [&](std::string& o) {
    err = U_ZERO_ERROR;
    return upper ? ucasemap_utf8ToUpper(map.get(), o.data(), static_cast<std::int32_t>(o.size()), s.data(),
                                        static_cast<std::int32_t>(s.size()), &err)
                 : ucasemap_utf8ToLower(map.get(), o.data(), static_cast<std::int32_t>(o.size()), s.data(),
                                        static_cast<std::int32_t>(s.size()), &err);
  };
  std::int32_t n = run(out);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<std::size_t>(n), '\0');
    n = run(out);
  }
  if (U_FAILURE(err)) return std::string(s);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++n) next_char(s, i);
  return n;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_alphanumeric(char32_t c) {
  if (is_alphabetic(c)) return true;
  auto t = u_charType(static_cast<UChar32>(c));
  return t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER;
}

std::string_view trim_unicode_white_space(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t j = start;
    if (!is_white_space(next_char(s, j))) break;
    start = j;
  }
  std::size_t end = s.size();
  while (end > start) {
    std::size_t j = end;
    if (!is_white_space(prev_char(s, j))) break;
    end = j;
  }
  return s.substr(start, end - start);
}

void push_text(Variable::Array& array, std::string_view piece) { array.emplace_back(std::string(piece)); }

Variable trim(std::vector<Variable> args) {
  return elementwise(std::move(args[0]), [](Variable t) { return piece_of(t, trim_unicode_white_space(t.text())); });
}

Variable trim_start(std::vector<Variable> args) {
  return elementwise(std::move(args[0]), [](Variable t) {
    std::string_view s = t.text();
    std::size_t start = 0;
    while (start < s.size()) {
      std::size_t j = start;
      if (!is_white_space(next_char(s, j))) break;
      start = j;
    }
    return piece_of(t, s.substr(start));
  });
}

Variable trim_end(std::vector<Variable> args) {
  return elementwise(std::move(args[0]), [](Variable t) {
    std::string_view s = t.text();
    std::size_t end = s.size();
    while (end > 0) {
      std::size_t j = end;
      if (!is_white_space(prev_char(s, j))) break;
      end = j;
    }
    return piece_of(t, s.substr(0, end));
  });
}

Variable len(std::vector<Variable> args) {
  const Variable& v = args[0];
  if (v.is_text()) return static_cast<std::int64_t>(v.text().size());
  if (const auto* a = v.array()) return static_cast<std::int64_t>(a->size());
  return static_cast<std::int64_t>(v.as_text().view().size());
}

Variable to_lowercase(std::vector<Variable> args) {
  return elementwise(std::move(args[0]), [](Variable t) { return Variable(case_map(t.text(), false)); });
}

Variable to_uppercase(std::vector<Variable> args) {
  return elementwise(std::move(args[0]), [](Variable t) { return Variable(case_map(t.text(), true)); });
}

Variable is_uppercase(std::vector<Variable> args) {
  return elementwise(std::move(args[0]), [](Variable t) {
    return Variable::boolean(count_matching(t.text(), [](char32_t c) { return is_alphabetic(c) && !is_upper(c); }) == 0);
  });
}

Variable is_lowercase(std::vector<Variable> args) {
  return elementwise(std::move(args[0]), [](Variable t) {
    return Variable::boolean(count_matching(t.text(), [](char32_t c) { return is_alphabetic(c) && !is_lower(c); }) == 0);
  });
}

Variable has_digits(std::vector<Variable> args) {
  return elementwise(std::move(args[0]), [](Variable t) {
    std::string_view s = t.text();
    return Variable::boolean(std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }));
  });
}

Variable count_spaces(std::vector<Variable> args) { return count_matching(args[0].as_text(), is_white_space); }
Variable count_uppercase(std::vector<Variable> args) { return count_matching(args[0].as_text(), is_upper); }
Variable count_lowercase(std::vector<Variable> args) { return count_matching(args[0].as_text(), is_lower); }
Variable count_chars(std::vector<Variable> args) {
  return static_cast<std::int64_t>(char_count(args[0].as_text()));
}

Variable contains(std::vector<Variable> args) {
  const Variable& a = args[0];
  const Variable& b = args[1];
  if (a.is_text()) return Variable::boolean(a.text().find(b.as_text().view()) != std::string_view::npos);
  if (const auto* arr = a.array())
    return Variable::boolean(std::any_of(arr->begin(), arr->end(), [&](const Variable& e) { return Variable::eq(e, b); }));
  return Variable::boolean(a.as_text().view().find(b.as_text().view()) != std::string_view::npos);
}

Variable contains_ignore_case(std::vector<Variable> args) {
  const Variable& a = args[0];
  TextForm b = args[1].as_text();
  if (a.is_text()) return Variable::boolean(case_map(a.text(), false).find(case_map(b, false)) != std::string::npos);
  if (const auto* arr = a.array())
    return Variable::boolean(std::any_of(arr->begin(), arr->end(), [&](const Variable& e) {
      return e.is_text() && platform::text::equal_ignoring_ascii_case(e.text(), b);
    }));
  return Variable::boolean(a.as_text().view().find(b.view()) != std::string_view::npos);
}

Variable eq_ignore_case(std::vector<Variable> args) {
  return Variable::boolean(platform::text::equal_ignoring_ascii_case(args[0].as_text(), args[1].as_text()));
}

Variable starts_with(std::vector<Variable> args) {
  return Variable::boolean(args[0].as_text().view().starts_with(args[1].as_text().view()));
}

Variable ends_with(std::vector<Variable> args) {
  return Variable::boolean(args[0].as_text().view().ends_with(args[1].as_text().view()));
}

Variable lines(std::vector<Variable> args) {
  Variable& v = args[0];
  if (!v.is_text()) return std::move(v);
  std::string_view s = v.text();
  Variable::Array out;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t nl = s.find('\n', start);
    if (nl == std::string_view::npos) {
      push_text(out, s.substr(start));
      break;
    }
    std::string_view line = s.substr(start, nl - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    push_text(out, line);
    start = nl + 1;
  }
  return out;
}

Variable substring(std::vector<Variable> args) {
  TextForm t = args[0].as_text();
  std::string_view s = t.view();
  std::uint64_t from = args[1].to_count().value_or(0);
  std::uint64_t count = args[2].to_count().value_or(0);
  if (count == 0) return Variable();
  std::size_t i = 0;
  for (std::uint64_t n = 0; n < from && i < s.size(); ++n) next_char(s, i);
  std::size_t start = i;
  for (std::uint64_t n = 0; n < count && i < s.size(); ++n) next_char(s, i);
  return Variable(std::string(s.substr(start, i - start)));
}

Variable strip_prefix(std::vector<Variable> args) {
  std::string prefix(args[1].as_text().view());
  return elementwise(std::move(args[0]), [&](Variable t) {
    std::string_view s = t.text();
    if (prefix.empty()) return t;
    if (!s.starts_with(prefix)) return Variable();
    return piece_of(t, s.substr(prefix.size()));
  });
}

Variable strip_suffix(std::vector<Variable> args) {
  std::string suffix(args[1].as_text().view());
  return elementwise(std::move(args[0]), [&](Variable t) {
    std::string_view s = t.text();
    if (suffix.empty()) return t;
    if (!s.ends_with(suffix)) return Variable();
    return piece_of(t, s.substr(0, s.size() - suffix.size()));
  });
}

namespace {

// The text of argument `v` as a text value, keeping a view a view.
Variable text_value(Variable v) {
  if (v.is_text()) return v;
  return Variable(std::move(v).to_text());
}

// Every character as its own piece, with an empty piece at both ends.
Variable::Array split_chars(const Variable& t) {
  std::string_view s = t.text();
  Variable::Array out;
  out.push_back(piece_of(t, s.substr(0, 0)));
  for (std::size_t i = 0; i < s.size();) {
    std::size_t start = i;
    next_char(s, i);
    out.push_back(piece_of(t, s.substr(start, i - start)));
  }
  out.push_back(piece_of(t, s.substr(s.size())));
  return out;
}

}  // namespace

Variable split(std::vector<Variable> args) {
  Variable t = text_value(std::move(args[0]));
  TextForm sep_form = args[1].as_text();
  std::string_view sep = sep_form.view();
  if (sep.empty()) return split_chars(t);
  std::string_view s = t.text();
  Variable::Array out;
  std::size_t start = 0;
  while (true) {
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) break;
    out.push_back(piece_of(t, s.substr(start, at - start)));
    start = at + sep.size();
  }
  out.push_back(piece_of(t, s.substr(start)));
  return out;
}

Variable rsplit(std::vector<Variable> args) {
  Variable t = text_value(std::move(args[0]));
  TextForm sep_form = args[1].as_text();
  std::string_view sep = sep_form.view();
  if (sep.empty()) {
    auto out = split_chars(t);
    std::reverse(out.begin(), out.end());
    return out;
  }
  std::string_view s = t.text();
  Variable::Array out;
  std::size_t end = s.size();
  while (end >= sep.size()) {
    std::size_t at = s.substr(0, end).rfind(sep);
    if (at == std::string_view::npos) break;
    out.push_back(piece_of(t, s.substr(at + sep.size(), end - at - sep.size())));
    end = at;
  }
  out.push_back(piece_of(t, s.substr(0, end)));
  return out;
}

Variable split_once(std::vector<Variable> args) {
  Variable t = text_value(std::move(args[0]));
  TextForm sep = args[1].as_text();
  std::string_view s = t.text();
  std::size_t at = s.find(sep.view());
  if (at == std::string_view::npos) return Variable();
  return Variable::Array{piece_of(t, s.substr(0, at)), piece_of(t, s.substr(at + sep.view().size()))};
}

Variable rsplit_once(std::vector<Variable> args) {
  Variable t = text_value(std::move(args[0]));
  TextForm sep = args[1].as_text();
  std::string_view s = t.text();
  std::size_t at = s.rfind(sep.view());
  if (at == std::string_view::npos) return Variable();
  return Variable::Array{piece_of(t, s.substr(0, at)), piece_of(t, s.substr(at + sep.view().size()))};
}

Variable split_n(std::vector<Variable> args) {
  Variable t = text_value(std::move(args[0]));
  TextForm sep_form = args[1].as_text();
  std::string_view sep = sep_form.view();
  auto count = static_cast<std::uint64_t>(args[2].to_integer().value_or(0));
  std::string_view s = t.text();
  // An empty separator is found at the start of the rest every time without
  // consuming anything; bound the repetitions so that the split ends.
  if (sep.empty()) count = std::min<std::uint64_t>(count, char_count(s) + 1);
  Variable::Array out;
  std::size_t start = 0;
  for (std::uint64_t n = 0; n < count; ++n) {
    std::size_t at = s.find(sep, start);
    if (at == std::string_view::npos) break;
    out.push_back(piece_of(t, s.substr(start, at - start)));
    start = at + sep.size();
  }
  out.push_back(piece_of(t, s.substr(start)));
  return out;
}

Variable split_words(std::vector<Variable> args) {
  TextForm t = args[0].as_text();
  std::string_view s = t.view();
  Variable::Array out;
  std::size_t start = 0;
  bool clean = true;
  for (std::size_t i = 0; i <= s.size();) {
    std::size_t at = i;
    bool cut = i == s.size();
    char32_t c = 0;
    if (!cut) {
      c = next_char(s, i);
      cut = is_white_space(c);
    } else {
      ++i;
    }
    if (cut) {
      if (at > start && clean) push_text(out, s.substr(start, at - start));
      start = i;
      clean = true;
    } else if (!is_alphanumeric(c)) {
      clean = false;
    }
  }
  return out;
}

Variable hash(std::vector<Variable> args) {
  TextForm algorithm = args[1].as_text();
  const EVP_MD* md = nullptr;
  if (algorithm.view() == "md5") md = EVP_md5();
  else if (algorithm.view() == "sha1") md = EVP_sha1();
  else if (algorithm.view() == "sha256") md = EVP_sha256();
  else if (algorithm.view() == "sha512") md = EVP_sha512();
  else return Variable();
  TextForm value = args[0].as_text();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(value.view().data(), value.view().size(), digest, &n, md, nullptr) != 1) return Variable();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (unsigned int i = 0; i < n; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 15]);
  }
  return out;
}

}  // namespace v016::common::expr::functions::text
