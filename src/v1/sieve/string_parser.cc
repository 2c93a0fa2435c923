// The string parser: splits the raw bytes of a string that holds `${` into
// literal text, written numbers, variables, match variables and encoded
// characters (`${hex:41 42}`, `${unicode:263a}`). A first pass decodes and
// resolves; each stretch of literal text then goes through a second pass
// (top_level false) that resolves references the decoding produced and
// recognises numbers. Irregular references stay literal text.
#include <limits>

#include "platform/text/utf8.h"
#include "v1/sieve/case_map.h"
#include "v1/sieve/compiler_state.h"

namespace v1::sieve {
namespace {

bool is_name_byte(std::uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '*' || b == '-' || b == '[' || b == ']' ||
         b == '_';
}
bool is_digit(std::uint8_t b) { return b >= '0' && b <= '9'; }
bool is_hex(std::uint8_t b) { return is_digit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F'); }
bool is_blank(std::uint8_t b) { return b == '\t' || b == '\n' || b == '\r' || b == ' '; }

// Base-16 value of a group, or nothing past `max`.
std::optional<std::uint64_t> hex_value(std::string_view group, std::uint64_t max) {
  std::uint64_t v = 0;
  for (char ch : group) {
    auto c = static_cast<std::uint8_t>(ch);
    std::uint64_t d = is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    v = v * 16 + d;
    if (v > max) return std::nullopt;
  }
  return v;
}

class StringScan {
 public:
  StringScan(CompilerState& state, std::string_view bytes, bool top_level)
      : state_(state), in_(bytes), top_level_(top_level) {
    pieces_.reserve(3);
    buffer_.reserve(bytes.size());
  }

  std::expected<Value, ErrorType> run();

 private:
  enum class Step { Continue, Fail };

  std::expected<void, ErrorType> reference(std::size_t dollar);
  std::expected<void, ErrorType> encoded(std::size_t dollar, std::size_t colon, bool unicode);
  std::expected<void, ErrorType> resolve(std::size_t dollar, std::size_t close, std::string_view name,
                                         bool digits, bool has_dot);
  std::expected<void, ErrorType> flush();
  // Keeps in_[from..to] (inclusive) as literal text and goes on after it.
  void abandon(std::size_t from, std::size_t to) {
    buffer_.append(in_.substr(from, to - from + 1));
    pos_ = to + 1;
    previous_ = static_cast<std::uint8_t>(in_[to]);
  }

  CompilerState& state_;
  std::string_view in_;
  bool top_level_;
  std::vector<Value> pieces_;
  std::string buffer_;
  bool number_candidate_ = true;
  bool seen_dot_ = false;
  std::uint8_t previous_ = 0;
  std::size_t pos_ = 0;
};

std::expected<Value, ErrorType> StringScan::run() {
  while (pos_ < in_.size()) {
    auto c = static_cast<std::uint8_t>(in_[pos_]);
    if (c == '{' && previous_ == '$') {
      buffer_.pop_back();
      std::size_t dollar = pos_ - 1;
      auto r = reference(dollar);
      if (!r) return std::unexpected(r.error());
      continue;
    }
    buffer_ += static_cast<char>(c);
    if (c == '.') {
      if (seen_dot_) number_candidate_ = false;
      seen_dot_ = true;
    } else if (!is_digit(c)) {
      number_candidate_ = false;
    }
    previous_ = c;
    ++pos_;
  }
  if (!buffer_.empty()) {
    auto r = flush();
    if (!r) return std::unexpected(r.error());
  }
  if (pieces_.empty()) return Value{TextRef{state_.intern_string("")}};
  if (pieces_.size() == 1) return std::move(pieces_[0]);
  pieces_.shrink_to_fit();
  return Value{std::move(pieces_)};
}

std::expected<void, ErrorType> StringScan::reference(std::size_t dollar) {
  std::size_t start = dollar + 2;
  bool digits = true, has_dot = false;
  for (std::size_t j = start;; ++j) {
    if (j >= in_.size()) {
      buffer_.append(in_.substr(dollar));
      pos_ = in_.size();
      return {};
    }
    auto b = static_cast<std::uint8_t>(in_[j]);
    if (is_name_byte(b)) {
      digits = false;
    } else if (is_digit(b)) {
    } else if (b == '.') {
      has_dot = true;
      digits = false;
    } else if (b == ':' && has_dot) {
    } else if (b == ':' && top_level_) {
      std::string name = lowercase_name(in_.substr(start, j - start));
      if (name == "hex" || name == "unicode") return encoded(dollar, j, name == "unicode");
      abandon(dollar, j);
      return {};
    } else if (b == '}') {
      if (j == start) {
        abandon(dollar, j);
        return {};
      }
      return resolve(dollar, j, in_.substr(start, j - start), digits, has_dot);
    } else {
      abandon(dollar, j);
      return {};
    }
  }
}

std::expected<void, ErrorType> StringScan::encoded(std::size_t dollar, std::size_t colon, bool unicode) {
  const std::size_t decoded_from = buffer_.size();
  bool decoded_any = false;
  std::size_t group = std::string_view::npos;
  auto give_up = [&](std::size_t at) {
    buffer_.resize(decoded_from);
    abandon(dollar, at);
  };
  // Converts the open group; false when the sequence is to be abandoned.
  auto convert = [&](std::size_t end) -> std::expected<bool, ErrorType> {
    std::string_view digits = in_.substr(group, end - group);
    group = std::string_view::npos;
    if (!unicode) {
      auto v = hex_value(digits, 0xFF);
      if (!v) return false;
      buffer_ += static_cast<char>(*v);
    } else {
      auto v = hex_value(digits, 0xFFFFFFFF);
      if (!v) return false;
      if ((*v >= 0xD800 && *v <= 0xDFFF) || *v > 0x10FFFF)
        return std::unexpected(ErrorType::with_number(ErrorKind::InvalidUnicodeSequence, *v));
      append_utf8(buffer_, static_cast<std::uint32_t>(*v));
    }
    decoded_any = true;
    return true;
  };
  for (std::size_t k = colon + 1;; ++k) {
    if (k >= in_.size()) {
      buffer_.resize(decoded_from);
      buffer_.append(in_.substr(dollar));
      pos_ = in_.size();
      return {};
    }
    auto b = static_cast<std::uint8_t>(in_[k]);
    if (is_hex(b)) {
      if (group == std::string_view::npos) group = k;
      continue;
    }
    if (!is_blank(b) && b != '}') {
      give_up(k);
      return {};
    }
    if (group != std::string_view::npos) {
      auto ok = convert(k);
      if (!ok) return std::unexpected(ok.error());
      if (!*ok) {
        give_up(k);
        return {};
      }
    }
    if (b == '}') {
      if (!decoded_any) {
        give_up(k);
        return {};
      }
      pos_ = k + 1;
      previous_ = '}';
      return {};
    }
  }
}

std::expected<void, ErrorType> StringScan::resolve(std::size_t dollar, std::size_t close, std::string_view name,
                                                   bool digits, bool has_dot) {
  if (!buffer_.empty()) {
    auto r = flush();
    if (!r) return r;
  }
  number_candidate_ = true;
  seen_dot_ = false;
  pos_ = close + 1;
  previous_ = '}';
  if (digits) {
    std::uint64_t n = 0;
    for (char ch : name) {
      if (__builtin_mul_overflow(n, 10u, &n) || __builtin_add_overflow(n, static_cast<unsigned>(ch - '0'), &n))
        return std::unexpected(ErrorType::with_text(ErrorKind::InvalidNumber, std::string(name)));
    }
    if (n >= 63) return std::unexpected(ErrorType::with_number(ErrorKind::InvalidMatchVariable, n));
    if (auto v = state_.resolve_match_variable_for_string(static_cast<std::uint8_t>(n)))
      pieces_.push_back(Value{std::move(*v)});
    return {};
  }
  auto found = state_.resolve_variable(name, has_dot);
  if (!found) {
    ErrorKind k = found.error().kind;
    if (k != ErrorKind::InvalidNamespace && k != ErrorKind::InvalidEnvelope) return std::unexpected(found.error());
    buffer_.append(in_.substr(dollar, close - dollar + 1));
    return {};
  }
  if (*found) pieces_.push_back(Value{std::move(**found)});
  return {};
}

std::expected<void, ErrorType> StringScan::flush() {
  std::string text = std::move(buffer_);
  buffer_.clear();
  if (top_level_) {
    auto inner = state_.parse_string(text, false);
    if (!inner) return std::unexpected(inner.error());
    if (auto* list = std::get_if<ValueList>(&inner->v)) {
      for (Value& piece : *list) pieces_.push_back(std::move(piece));
    } else {
      pieces_.push_back(std::move(*inner));
    }
    return {};
  }
  if (number_candidate_) {
    if (seen_dot_) {
      if (auto f = read_float(text); f && float_text(*f) == text) {
        pieces_.push_back(Value{Number{*f}});
        return {};
      }
    } else if (auto i = read_integer(text); i && integer_text(*i) == text) {
      pieces_.push_back(Value{Number{*i}});
      return {};
    }
  }
  pieces_.push_back(Value{TextRef{state_.intern_string(platform::text::lossy_utf8(text))}});
  return {};
}

}  // namespace

std::expected<Value, ErrorType> CompilerState::parse_string(std::string_view bytes, bool top_level) {
  return StringScan(*this, bytes, top_level).run();
}

std::optional<Variable> CompilerState::resolve_match_variable_for_string(std::uint8_t number) {
  Block* chosen = block.match_test_positions.empty() ? nullptr : &block;
  for (auto it = block_stack.rbegin(); !chosen && it != block_stack.rend(); ++it)
    if (!it->match_test_positions.empty()) chosen = &*it;
  if (!chosen) return std::nullopt;
  for (std::uint32_t position : chosen->match_test_positions) {
    if (position >= instructions.size()) return std::nullopt;
    auto* test = std::get_if<TestInstruction>(&instructions[position]);
    if (!test || !test->test) return std::nullopt;
    MatchType* match = match_type_of(*test->test);
    if (!match || !match->sets_match_variables()) return std::nullopt;
    match->match_variables |= std::uint64_t{1} << number;
    chosen->match_variables = match->match_variables;
  }
  match_variables = std::max<std::uint32_t>(match_variables, number + 1u);
  return Variable{MatchVariable{number}};
}

}  // namespace v1::sieve
