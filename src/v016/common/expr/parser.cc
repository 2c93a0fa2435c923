#include "v016/common/expr/parser.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <re2/re2.h>

#include "platform/text/utf8.h"
#include "v016/common/expr/vocabulary.h"
#include "v016/trc/metric.h"

namespace v016::common::expr::parser {

namespace {

enum class Punct : std::uint8_t { kOpenParen, kCloseParen, kOpenBracket, kCloseBracket, kComma };

enum class CallableKind : std::uint8_t { kFunction, kSystem, kRegex, kIndex, kArray };

struct Callable {
  CallableKind kind = CallableKind::kFunction;
  std::int64_t number = 0;
  std::uint32_t expected = 0;
  std::string name;
  item::RegexMatch regex;  // kRegex only
};

using Token = std::variant<ExprItem, Callable, Punct, BinaryOp, UnaryOp>;

std::string char_text(unsigned char b) {
  std::string out;
  platform::text::append_utf8(out, static_cast<char32_t>(b));
  return out;
}

bool is_ascii_space(int b) { return b == '\t' || b == '\n' || b == '\f' || b == '\r' || b == ' '; }

// A duration word as milliseconds: digits, then a unit of "ms", "s", "m", "h"
// or "d" (empty means milliseconds).
std::optional<std::uint64_t> parse_duration_ms(std::string_view word) {
  std::string number;
  std::string unit;
  for (char c : word) {
    if (is_ascii_space(static_cast<unsigned char>(c))) continue;
    if (c >= '0' && c <= '9') {
      if (!unit.empty()) return std::nullopt;
      number.push_back(c);
    } else {
      unit.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    }
  }
  // A leading "+" is part of the number, not of its unit.
  if (!unit.empty() && unit.front() == '+' && number.empty()) return std::nullopt;
  std::uint64_t scale = 0;
  if (unit.empty() || unit == "ms") scale = 1;
  else if (unit == "s") scale = 1000;
  else if (unit == "m") scale = 60000;
  else if (unit == "h") scale = 3600000;
  else if (unit == "d") scale = 86400000;
  else return std::nullopt;
  if (number.empty()) return std::nullopt;
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
  if (ec != std::errc{} || end != number.data() + number.size()) return std::nullopt;
  if (n > std::numeric_limits<std::uint64_t>::max() / scale) return std::nullopt;
  return n * scale;
}

class Tokenizer {
 public:
  Tokenizer(std::string_view text, std::span<const std::uint16_t> variables, std::span<const std::uint16_t> constants)
      : text_(text), variables_(variables), constants_(constants) {}

  // The next token; nullopt at the end of the expression.
  std::expected<std::optional<Token>, std::string> next() {
    if (pending_) {
      auto p = std::move(*pending_);
      pending_.reset();
      if (!p) return std::unexpected(std::move(p.error()));
      return std::optional<Token>(std::move(*p));
    }
    if (ended_) return end_of_expression();
    while (true) {
      int b = read();
      if (b < 0) {
        if (!word_.empty()) return finish_word();
        return end_of_expression();
      }
      if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '$' || b == '_') {
        word_.push_back(static_cast<char>(b));
        has_letter_ = true;
        continue;
      }
      if (b >= '0' && b <= '9') {
        word_.push_back(static_cast<char>(b));
        has_digit_ = true;
        continue;
      }
      if (b == '.') {
        word_.push_back('.');
        has_dot_ = true;
        continue;
      }
      if (b == ':' && word_.find('.') != std::string::npos) {
        word_.push_back(':');
        continue;
      }
      if (b == '*' && !word_.empty() && word_.back() == '.') {
        word_.push_back('*');
        continue;
      }
      if (b == ' ' || b == '\n' || b == '\r') {
        if (!word_.empty()) return finish_word();
        continue;
      }
      if (b == '}') {
        ended_ = true;
        if (!word_.empty()) return finish_word();
        return end_of_expression();
      }
      if (b == '(' && !word_.empty()) return open_call();
      if (b == '-') {
        // A finished word clears the unary flag, so "-" after a word subtracts.
        if (!word_.empty()) {
          auto w = finish_word();
          pending_ = operator_token(BinaryOp::kSubtract);
          return w;
        }
        if (unary_) return emit(operator_token(UnaryOp::kMinus));
        return emit(operator_token(BinaryOp::kSubtract));
      }
      // Every other byte ends the word; the token it stands for comes after.
      std::expected<Token, std::string> tok = byte_token(b);
      if (!word_.empty()) {
        auto w = finish_word();
        pending_ = std::move(tok);
        return w;
      }
      return emit(std::move(tok));
    }
  }

 private:
  int read() { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1; }
  int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }

  std::expected<std::optional<Token>, std::string> emit(std::expected<Token, std::string> tok) {
    if (!tok) return std::unexpected(std::move(tok.error()));
    return std::optional<Token>(std::move(*tok));
  }

  std::expected<std::optional<Token>, std::string> end_of_expression() {
    if (depth_ > 0) return std::unexpected(std::string("Unmatched open parenthesis"));
    return std::optional<Token>();
  }

  Token operator_token(BinaryOp op) {
    unary_ = true;
    return op;
  }
  Token operator_token(UnaryOp op) {
    unary_ = false;
    return op;
  }
  Token punct(Punct p) {
    unary_ = p == Punct::kOpenParen || p == Punct::kComma;
    return p;
  }

  std::expected<Token, std::string> byte_token(int b) {
    switch (b) {
      case '+': return operator_token(BinaryOp::kAdd);
      case '*': return operator_token(BinaryOp::kMultiply);
      case '/': return operator_token(BinaryOp::kDivide);
      case '^': return operator_token(BinaryOp::kXor);
      case ',': return punct(Punct::kComma);
      case '(':
        ++depth_;
        return punct(Punct::kOpenParen);
      case ')':
        if (depth_ == 0) return std::unexpected(std::string("Unmatched close parenthesis"));
        --depth_;
        return punct(Punct::kCloseParen);
      case '[': return punct(Punct::kOpenBracket);
      case ']': return punct(Punct::kCloseBracket);
      case '&':
        if (peek() == '&') ++pos_;
        return operator_token(BinaryOp::kAnd);
      case '|':
        if (peek() == '|') ++pos_;
        return operator_token(BinaryOp::kOr);
      case '!':
        if (peek() == '=') {
          ++pos_;
          return operator_token(BinaryOp::kNotEqual);
        }
        return operator_token(UnaryOp::kNot);
      case '<':
        if (peek() == '=') {
          ++pos_;
          return operator_token(BinaryOp::kLessEqual);
        }
        return operator_token(BinaryOp::kLess);
      case '>':
        if (peek() == '=') {
          ++pos_;
          return operator_token(BinaryOp::kGreaterEqual);
        }
        return operator_token(BinaryOp::kGreater);
      case '=': {
        // "=" always takes the byte after it along.
        int n = read();
        if (n == '<') return operator_token(BinaryOp::kLessEqual);
        if (n == '>') return operator_token(BinaryOp::kGreaterEqual);
        return operator_token(BinaryOp::kEqual);
      }
      case '"':
      case '\'': {
        auto s = quoted(static_cast<char>(b));
        if (!s) return std::unexpected(std::move(s.error()));
        unary_ = false;
        return ExprItem(item::Literal{std::move(*s)});
      }
      default: return std::unexpected("Invalid character " + char_text(static_cast<unsigned char>(b)));
    }
  }

  std::expected<std::string, std::string> quoted(char quote) {
    std::string out;
    bool escaped = false;
    while (true) {
      int b = read();
      if (b < 0) return std::unexpected(std::string("Unterminated string"));
      if (escaped) {
        // The kept backslash and the byte after it; n, r and t become control bytes.
        if (b == 'n' || b == 'r' || b == 't') {
          out.back() = b == 'n' ? '\n' : b == 'r' ? '\r' : '\t';
        } else {
          out.push_back(static_cast<char>(b));
        }
        // Every backslash escapes its next byte, also an escaped one.
        escaped = b == '\\';
        continue;
      }
      if (b == quote) break;
      out.push_back(static_cast<char>(b));
      if (b == '\\') escaped = true;
    }
    if (!platform::text::is_valid_utf8(out)) return std::unexpected(std::string("Invalid UTF-8"));
    return out;
  }

  // After "system(", "metric(" or "matches(": white space, then a quoted name.
  std::expected<std::string, std::string> quoted_argument() {
    while (is_ascii_space(peek())) ++pos_;
    int b = read();
    if (b < 0) return std::unexpected(std::string("Unexpected end of expression"));
    if (b != '"' && b != '\'')
      return std::unexpected(fmt::format("Expected {}, found invalid character {}", "\"",
                                         char_text(static_cast<unsigned char>(b))));
    return quoted(static_cast<char>(b));
  }

  std::expected<std::optional<Token>, std::string> open_call() {
    bool digit = has_digit_, dot = has_dot_, letter = has_letter_;
    std::string word = take_word();
    std::expected<Token, std::string> tok;
    if (word == "system" || word == "metric") {
      auto name = quoted_argument();
      if (!name) return std::unexpected(std::move(name.error()));
      Callable c{.kind = CallableKind::kSystem, .name = word};
      if (word == "system") {
        auto id = system_value_id(*name);
        if (!id) return std::unexpected("Invalid system variable name " + *name);
        c.number = *id;
      } else {
        auto m = trc::MetricType::try_parse(*name);
        if (!m) return std::unexpected("Invalid metric name " + *name);
        c.number = m->index();
      }
      tok = std::move(c);
    } else if (word == "matches") {
      auto pattern = quoted_argument();
      if (!pattern) return std::unexpected(std::move(pattern.error()));
      RE2::Options options;
      options.set_log_errors(false);
      auto re = std::make_shared<const RE2>(*pattern, options);
      if (!re->ok()) return std::unexpected(fmt::format("Invalid regular expression {}: {}", *pattern, re->error()));
      while (is_ascii_space(peek())) ++pos_;
      int b = read();
      if (b < 0) return std::unexpected(std::string("Unexpected end of expression"));
      if (b != ',')
        return std::unexpected(
            fmt::format("Expected {}, found invalid character {}", ",", char_text(static_cast<unsigned char>(b))));
      tok = Callable{.kind = CallableKind::kRegex, .name = word, .regex = {std::move(re), std::move(*pattern)}};
    } else {
      tok = word_token(word, digit, dot, letter);
    }
    if (!tok) return std::unexpected(std::move(tok.error()));
    ++depth_;
    pending_ = punct(Punct::kOpenParen);
    return std::optional<Token>(std::move(*tok));
  }

  std::string take_word() {
    std::string w = std::move(word_);
    word_.clear();
    has_digit_ = has_dot_ = has_letter_ = false;
    unary_ = false;
    return w;
  }

  std::expected<std::optional<Token>, std::string> finish_word() {
    bool digit = has_digit_, dot = has_dot_, letter = has_letter_;
    std::string word = take_word();
    auto tok = word_token(word, digit, dot, letter);
    if (!tok) return std::unexpected(std::move(tok.error()));
    return std::optional<Token>(std::move(*tok));
  }

  // A finished word: a number when it has digits and no letter, otherwise
  // classified by name.
  std::expected<Token, std::string> word_token(const std::string& word, bool digit, bool dot, bool letter) {
    if (!digit || letter) return classify(word);
    const char* end = word.data() + word.size();
    if (dot) {
      double d = 0;
      auto r = std::from_chars(word.data(), end, d);
      if (r.ec != std::errc{} || r.ptr != end) return std::unexpected("Invalid float value " + word);
      return ExprItem(item::Literal{d});
    }
    std::int64_t i = 0;
    auto r = std::from_chars(word.data(), end, i);
    if (r.ec != std::errc{} || r.ptr != end) return std::unexpected("Invalid integer value " + word);
    return ExprItem(item::Literal{i});
  }

  // A word that is not a number.
  std::expected<Token, std::string> classify(const std::string& word) {
    if (word == "true") return ExprItem(item::Literal{std::int64_t{1}});
    if (word == "false") return ExprItem(item::Literal{std::int64_t{0}});
    if (word.size() >= 2 && word[0] == '$') {
      std::string_view rest = std::string_view(word).substr(1);
      std::uint32_t group = 0;
      auto r = std::from_chars(rest.data(), rest.data() + rest.size(), group);
      if (r.ec == std::errc{} && r.ptr == rest.data() + rest.size() &&
          std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return ExprItem(item::CaptureRef{group});
      return ExprItem(item::NamedValue{std::string(rest)});
    }
    if (auto f = function_id(word))
      return Callable{.kind = CallableKind::kFunction, .number = *f, .expected = kFunctionNames[*f].args, .name = word};
    if (auto v = variable_id(word)) {
      if (!variables_.empty() && std::find(variables_.begin(), variables_.end(), *v) == variables_.end())
        return std::unexpected(fmt::format("Variable {} not allowed in this context", word));
      return ExprItem(item::VariableRef{*v});
    }
    if (auto c = constant_id(word)) {
      if (!constants_.empty() && std::find(constants_.begin(), constants_.end(), *c) == constants_.end())
        return std::unexpected(fmt::format("Constant {} not allowed in this context", word));
      return ExprItem(item::Literal{NamedConstant{*c}});
    }
    if (auto ms = parse_duration_ms(word)) return ExprItem(item::Literal{static_cast<std::int64_t>(*ms)});
    return std::unexpected("Invalid variable or constant " + word);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::span<const std::uint16_t> variables_;
  std::span<const std::uint16_t> constants_;
  std::string word_;
  bool has_digit_ = false;
  bool has_dot_ = false;
  bool has_letter_ = false;
  std::optional<std::expected<Token, std::string>> pending_;
  std::uint32_t depth_ = 0;
  bool unary_ = true;
  bool ended_ = false;
};

struct StackEntry {
  // A binary operator, a unary operator, "(" or "[", or a callable.
  std::variant<BinaryOp, UnaryOp, Punct, Callable> token;
  std::optional<std::size_t> jump;  // "&&" and "||": their JumpIf item
};

std::int32_t saturating_add(std::int32_t a, std::int32_t d) {
  std::int64_t r = static_cast<std::int64_t>(a) + d;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

class Compiler {
 public:
  std::expected<Expression, std::string> run(Tokenizer& tokens) {
    while (true) {
      auto next = tokens.next();
      if (!next) return std::unexpected(std::move(next.error()));
      if (!*next) break;
      if (auto err = feed(std::move(**next)); !err.empty()) return std::unexpected(std::move(err));
    }
    while (!stack_.empty()) {
      if (!pop_operator()) return std::unexpected(std::string("Invalid token on the operator stack"));
    }
    out_.shrink_to_fit();
    return Expression{std::move(out_)};
  }

 private:
  void count_operand() {
    if (!counters_.empty()) counters_.back() = saturating_add(counters_.back(), 1);
    if (stack_.size() >= 2) {
      if (auto* c = std::get_if<Callable>(&stack_[stack_.size() - 2].token); c && c->kind == CallableKind::kArray)
        ++c->expected;
    }
  }

  // Pops and emits the top entry when it is an operator.
  bool pop_operator() {
    StackEntry& top = stack_.back();
    if (auto* b = std::get_if<BinaryOp>(&top.token)) {
      if (top.jump) {
        auto& j = std::get<item::JumpIf>(out_[*top.jump]);
        j.distance = static_cast<std::uint32_t>(out_.size() - *top.jump);
      }
      out_.push_back(item::Binary{*b});
    } else if (auto* u = std::get_if<UnaryOp>(&top.token)) {
      out_.push_back(item::Unary{*u});
    } else {
      return false;
    }
    stack_.pop_back();
    return true;
  }

  std::string step(Token tok) {
    if (auto* it = std::get_if<ExprItem>(&tok)) {
      count_operand();
      indexable_ = std::holds_alternative<item::VariableRef>(*it);
      out_.push_back(std::move(*it));
      return {};
    }
    indexable_ = false;
    if (auto* c = std::get_if<Callable>(&tok)) {
      count_operand();
      counters_.push_back(0);
      stack_.push_back({std::move(*c), std::nullopt});
      return {};
    }
    if (auto* u = std::get_if<UnaryOp>(&tok)) {
      stack_.push_back({*u, std::nullopt});
      return {};
    }
    if (auto* b = std::get_if<BinaryOp>(&tok)) {
      if (!counters_.empty()) counters_.back() = saturating_add(counters_.back(), -1);
      while (!stack_.empty()) {
        const auto& t = stack_.back().token;
        auto* tb = std::get_if<BinaryOp>(&t);
        if (!(std::holds_alternative<UnaryOp>(t) || (tb && precedence(*tb) >= precedence(*b))))
          break;
        pop_operator();
      }
      std::optional<std::size_t> jump;
      if (*b == BinaryOp::kAnd || *b == BinaryOp::kOr) {
        jump = out_.size();
        out_.push_back(item::JumpIf{*b == BinaryOp::kOr, 0});
      }
      stack_.push_back({*b, jump});
      return {};
    }
    Punct p = std::get<Punct>(tok);
    switch (p) {
      case Punct::kOpenParen: stack_.push_back({p, std::nullopt}); return {};
      case Punct::kOpenBracket:
        if (was_indexable_) {
          stack_.push_back({Callable{.kind = CallableKind::kIndex, .number = -1, .expected = 2, .name = "array"},
                            std::nullopt});
          counters_.push_back(1);
        } else {
          count_operand();
          stack_.push_back({Callable{.kind = CallableKind::kArray, .number = -2, .expected = 0, .name = "array"},
                            std::nullopt});
          counters_.push_back(0);
        }
        stack_.push_back({p, std::nullopt});
        return {};
      case Punct::kComma:
        while (!stack_.empty() && pop_operator()) {
        }
        return {};
      case Punct::kCloseParen:
      case Punct::kCloseBracket: return close(p == Punct::kCloseParen ? Punct::kOpenParen : Punct::kOpenBracket);
    }
    return {};
  }

  std::string close(Punct opener) {
    while (!stack_.empty() && pop_operator()) {
    }
    if (stack_.empty()) return "Mismatched parentheses";
    auto* p = std::get_if<Punct>(&stack_.back().token);
    if (!p || *p != opener) return "Mismatched parentheses";
    stack_.pop_back();
    indexable_ = true;
    if (stack_.empty()) return {};
    auto* c = std::get_if<Callable>(&stack_.back().token);
    if (!c) return {};
    std::int32_t got = counters_.empty() ? 0 : counters_.back();
    if (!counters_.empty()) counters_.pop_back();
    switch (c->kind) {
      case CallableKind::kSystem:
        if (got != 0) return "Expression function expected 1 argument";
        out_.push_back(item::SystemValue{static_cast<std::uint16_t>(c->number)});
        break;
      case CallableKind::kRegex:
        if (got != 1) return "Expression function \"matches\" expected 2 arguments";
        out_.push_back(std::move(c->regex));
        break;
      case CallableKind::kIndex:
        if (got != static_cast<std::int32_t>(c->expected)) return "Missing array index";
        out_.push_back(item::Index{});
        break;
      case CallableKind::kArray:
      case CallableKind::kFunction:
        if (got != static_cast<std::int64_t>(c->expected))
          return fmt::format("Expression function {} expected {} arguments, got {}", c->name, c->expected, got);
        if (c->kind == CallableKind::kArray) out_.push_back(item::MakeArray{c->expected});
        else out_.push_back(item::Call{static_cast<std::uint32_t>(c->number), static_cast<std::uint32_t>(got)});
        break;
    }
    stack_.pop_back();
    return {};
  }

  std::vector<ExprItem> out_;
  std::vector<StackEntry> stack_;
  std::vector<std::int32_t> counters_;
  bool indexable_ = false;
  bool was_indexable_ = false;

 public:
  // The flag as it stood before the current token.
  std::string feed(Token tok) {
    was_indexable_ = indexable_;
    return step(std::move(tok));
  }
};

}  // namespace

std::expected<Expression, std::string> compile(std::string_view text, std::span<const std::uint16_t> variables,
                                               std::span<const std::uint16_t> constants) {
  Tokenizer tokens(text, variables, constants);
  Compiler compiler;
  return compiler.run(tokens);
}

}  // namespace v016::common::expr::parser

namespace v016::common::expr {

int precedence(BinaryOp op) {
  switch (op) {
    case BinaryOp::kAdd:
    case BinaryOp::kSubtract: return 6;
    case BinaryOp::kMultiply:
    case BinaryOp::kDivide: return 7;
    case BinaryOp::kAnd: return 2;
    case BinaryOp::kOr: return 1;
    case BinaryOp::kXor: return 3;
    case BinaryOp::kEqual:
    case BinaryOp::kNotEqual: return 4;
    default: return 5;
  }
}

}  // namespace v016::common::expr
