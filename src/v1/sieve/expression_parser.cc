// The expression parser: a tokenizer of its own over the text of one string
// argument, and an operator-stack conversion to postfix items.
#include <optional>
#include <string>

#include <fmt/format.h>

#include "platform/text/utf8.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/compiler_state.h"
#include "v1/sieve/expression.h"
#include "v1/sieve/quote.h"

namespace v1::sieve {
namespace {

constexpr std::uint32_t kArrayAccessId = 0xFFFFFFFF;
constexpr std::uint32_t kArrayLiteralId = 0xFFFFFFFE;

int precedence(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::Add:
    case BinaryOperator::Subtract: return 6;
    case BinaryOperator::Multiply:
    case BinaryOperator::Divide: return 7;
    case BinaryOperator::And: return 2;
    case BinaryOperator::Or: return 1;
    case BinaryOperator::Xor: return 3;
    case BinaryOperator::Equal:
    case BinaryOperator::NotEqual: return 4;
    default: return 5;
  }
}

struct FunctionToken {
  std::string_view name;  // a key of the compiler's function table, or "array"
  std::uint32_t id = 0;
  std::uint32_t arguments = 0;
};
enum class Punct { OpenParen, CloseParen, OpenBracket, CloseBracket, Comma };
struct TextToken {
  std::string text;
};
using ExprToken = std::variant<Variable, FunctionToken, Number, TextToken, BinaryOperator, UnaryOperator, Punct>;

using Fail = std::unexpected<std::string>;

class ExprTokenizer {
 public:
  ExprTokenizer(CompilerState& state, std::string_view text) : state_(state), text_(text) {}

  // The next token, nothing when none is left, or the message of a fault.
  std::expected<std::optional<ExprToken>, std::string> next();

 private:
  std::optional<char> peek() const { return pos_ < text_.size() ? std::optional<char>(text_[pos_]) : std::nullopt; }
  std::expected<ExprToken, std::string> flush_word();
  std::expected<std::optional<ExprToken>, std::string> operator_token(char c);

  CompilerState& state_;
  std::string_view text_;
  std::size_t pos_ = 0;
  std::string word_;
  bool has_digit_ = false, has_dot_ = false, has_letter_ = false;
  bool expect_operand_ = true;
  bool ended_ = false;
  std::uint32_t depth_ = 0;
  std::optional<ExprToken> queued_;
};

std::expected<ExprToken, std::string> ExprTokenizer::flush_word() {
  std::string word = std::move(word_);
  word_.clear();
  bool digit = has_digit_, dot = has_dot_, letter = has_letter_;
  has_digit_ = has_dot_ = has_letter_ = false;
  expect_operand_ = false;
  if (digit && !letter) {
    if (dot) {
      if (auto f = read_float(word)) return Number{*f};
      return Fail("Invalid float value " + word);
    }
    if (auto i = read_integer(word)) return Number{*i};
    return Fail("Invalid integer value " + word);
  }
  if (!digit && !dot) {
    if (word == "true") return Number{std::int64_t{1}};
    if (word == "false") return Number{std::int64_t{0}};
  }
  if (auto v = state_.resolve_variable(word, dot); v && *v) return std::move(**v);
  if (auto it = state_.compiler.functions.find(word); it != state_.compiler.functions.end())
    return FunctionToken{it->first, it->second.id, it->second.arguments};
  return Fail("Invalid variable or function name " + word);
}

std::expected<std::optional<ExprToken>, std::string> ExprTokenizer::operator_token(char c) {
  auto binary = [&](BinaryOperator op) -> std::optional<ExprToken> {
    expect_operand_ = true;
    return op;
  };
  auto follows = [&](char next) {
    if (peek() == next) {
      ++pos_;
      return true;
    }
    return false;
  };
  switch (c) {
    case '\n':
    case '\r':
    case ' ': return std::nullopt;
    case '(':
      ++depth_;
      expect_operand_ = true;
      return Punct::OpenParen;
    case ')':
      if (depth_ == 0) return Fail("Unmatched close parenthesis");
      --depth_;
      expect_operand_ = false;
      return Punct::CloseParen;
    case '[': expect_operand_ = false; return Punct::OpenBracket;
    case ']': expect_operand_ = false; return Punct::CloseBracket;
    case ',': expect_operand_ = true; return Punct::Comma;
    case '+': return binary(BinaryOperator::Add);
    case '*': return binary(BinaryOperator::Multiply);
    case '/': return binary(BinaryOperator::Divide);
    case '^': return binary(BinaryOperator::Xor);
    case '-':
      if (expect_operand_) {
        expect_operand_ = false;
        return UnaryOperator::Minus;
      }
      return binary(BinaryOperator::Subtract);
    case '&': follows('&'); return binary(BinaryOperator::And);
    case '|': follows('|'); return binary(BinaryOperator::Or);
    case '!':
      if (follows('=')) return binary(BinaryOperator::NotEqual);
      expect_operand_ = false;
      return UnaryOperator::Not;
    case '<': return binary(follows('=') ? BinaryOperator::LessEqual : BinaryOperator::LessThan);
    case '>': return binary(follows('=') ? BinaryOperator::GreaterEqual : BinaryOperator::GreaterThan);
    case '=': {
      std::optional<char> next = peek();
      if (next) ++pos_;
      if (next == '<') return binary(BinaryOperator::LessEqual);
      if (next == '>') return binary(BinaryOperator::GreaterEqual);
      return binary(BinaryOperator::Equal);
    }
    case '"':
    case '\'': {
      std::string text;
      bool escaped = false;
      while (true) {
        if (pos_ >= text_.size()) return Fail("Unterminated string");
        char b = text_[pos_++];
        if (escaped) {
          text += b == 'n' ? '\n' : b == 'r' ? '\r' : b == 't' ? '\t' : b;
          escaped = false;
        } else if (b == '\\') {
          escaped = true;
        } else if (b == c) {
          break;
        } else {
          text += b;
        }
      }
      if (!platform::text::is_valid_utf8(text)) return Fail("Invalid UTF-8");
      expect_operand_ = false;
      return TextToken{std::move(text)};
    }
    default: return Fail("Invalid character " + quoted_char(static_cast<std::uint8_t>(c)));
  }
}

std::expected<std::optional<ExprToken>, std::string> ExprTokenizer::next() {
  if (queued_) {
    std::optional<ExprToken> t = std::move(queued_);
    queued_.reset();
    return t;
  }
  while (!ended_) {
    if (pos_ >= text_.size()) break;
    char c = text_[pos_++];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    bool digit = c >= '0' && c <= '9';
    bool header_word = word_.size() >= 7 && word_.starts_with("header.");
    bool append = letter || digit || c == '.' ||
                  (c == '*' && !word_.empty() && (word_.back() == '[' || word_.back() == '.')) ||
                  (c == '[' && header_word) || (c == '-' && ((!word_.empty() && word_.back() == '[') || header_word)) ||
                  (c == ':' && word_.find('.') != std::string::npos) ||
                  (c == ']' && word_.find('[') != std::string::npos);
    if (append) {
      word_ += c;
      has_letter_ |= letter;
      has_digit_ |= digit;
      has_dot_ |= c == '.';
      continue;
    }
    if (c == '}') {
      ended_ = true;
      break;
    }
    std::optional<ExprToken> word;
    if (!word_.empty()) {
      auto w = flush_word();
      if (!w) return std::unexpected(w.error());
      word = std::move(*w);
    }
    auto op = operator_token(c);
    if (!op) return std::unexpected(op.error());
    if (word) {
      queued_ = std::move(*op);
      return word;
    }
    if (*op) return op;
  }
  if (depth_ != 0) return Fail("Unmatched open parenthesis");
  if (word_.empty()) return std::nullopt;
  auto w = flush_word();
  if (!w) return std::unexpected(w.error());
  return std::optional<ExprToken>(std::move(*w));
}

struct StackEntry {
  std::variant<BinaryOperator, UnaryOperator, Punct, FunctionToken> token;
  std::uint32_t short_circuit = 0;  // output position of an And/Or's ShortCircuit item
};

class Converter {
 public:
  explicit Converter(CompilerState& state) : state_(state) {}
  std::expected<std::vector<ExpressionItem>, std::string> run(std::string_view text);

 private:
  void prologue();
  void output_operator(StackEntry& entry);
  std::expected<void, std::string> close(Punct opener);

  CompilerState& state_;
  std::vector<ExpressionItem> out_;
  std::vector<StackEntry> ops_;
  std::vector<std::int32_t> counters_;
  std::vector<std::pair<std::size_t, std::string>> texts_;
};

void Converter::prologue() {
  if (!counters_.empty() && counters_.back() < INT32_MAX) ++counters_.back();
  if (ops_.empty()) return;
  StackEntry& second = ops_.size() >= 2 ? ops_[ops_.size() - 2] : ops_.back();
  if (auto* f = std::get_if<FunctionToken>(&second.token); f && f->id == kArrayLiteralId) ++f->arguments;
}

void Converter::output_operator(StackEntry& entry) {
  if (auto* b = std::get_if<BinaryOperator>(&entry.token)) {
    if (*b == BinaryOperator::And || *b == BinaryOperator::Or)
      std::get<ShortCircuit>(out_[entry.short_circuit]).distance =
          static_cast<std::uint32_t>(out_.size() - entry.short_circuit);
    out_.push_back(*b);
  } else {
    out_.push_back(std::get<UnaryOperator>(entry.token));
  }
}

std::expected<void, std::string> Converter::close(Punct opener) {
  if (ops_.empty()) return Fail("Mismatched parentheses");
  while (true) {
    if (ops_.empty()) return Fail("Mismatched parentheses");
    StackEntry top = std::move(ops_.back());
    ops_.pop_back();
    if (std::holds_alternative<BinaryOperator>(top.token) || std::holds_alternative<UnaryOperator>(top.token)) {
      output_operator(top);
      continue;
    }
    if (auto* p = std::get_if<Punct>(&top.token); p && *p == opener) break;
    return Fail("Mismatched parentheses");
  }
  if (ops_.empty()) return {};
  auto* f = std::get_if<FunctionToken>(&ops_.back().token);
  if (!f) return {};
  std::int32_t n = counters_.back();
  counters_.pop_back();
  if (n < 0 || static_cast<std::uint32_t>(n) != f->arguments) {
    if (f->id == kArrayAccessId) return Fail("Missing array index");
    return Fail(fmt::format("Expression function {} expected {} arguments, got {}", f->name, f->arguments, n));
  }
  if (f->id == kArrayLiteralId) out_.push_back(ArrayBuild{f->arguments});
  else if (f->id == kArrayAccessId) out_.push_back(ArrayAccess{});
  else out_.push_back(FunctionCall{f->id, f->arguments});
  ops_.pop_back();
  return {};
}

std::expected<std::vector<ExpressionItem>, std::string> Converter::run(std::string_view text) {
  ExprTokenizer tokens(state_, text);
  bool after_operand = false;
  while (true) {
    auto next = tokens.next();
    if (!next) return std::unexpected(next.error());
    if (!*next) break;
    ExprToken token = std::move(**next);
    bool was_after_operand = after_operand;
    after_operand = false;
    if (auto* v = std::get_if<Variable>(&token)) {
      prologue();
      if (auto* l = std::get_if<LocalVariable>(v)) out_.push_back(ExprLocal{l->index});
      else if (auto* m = std::get_if<MatchVariable>(v)) out_.push_back(ExprMatch{m->number});
      else out_.push_back(ExprVariable{std::move(*v)});
      after_operand = true;
    } else if (auto* n = std::get_if<Number>(&token)) {
      prologue();
      if (n->is_float()) out_.push_back(std::get<double>(n->value));
      else out_.push_back(std::get<std::int64_t>(n->value));
    } else if (auto* t = std::get_if<TextToken>(&token)) {
      prologue();
      texts_.emplace_back(out_.size(), std::move(t->text));
      out_.push_back(ExprText{0xFFFFFFFF});
    } else if (auto* f = std::get_if<FunctionToken>(&token)) {
      prologue();
      counters_.push_back(0);
      ops_.push_back({*f, 0});
    } else if (auto* u = std::get_if<UnaryOperator>(&token)) {
      ops_.push_back({*u, 0});
    } else if (auto* b = std::get_if<BinaryOperator>(&token)) {
      if (!counters_.empty() && counters_.back() > INT32_MIN) --counters_.back();
      while (!ops_.empty()) {
        StackEntry& top = ops_.back();
        bool unary = std::holds_alternative<UnaryOperator>(top.token);
        auto* tb = std::get_if<BinaryOperator>(&top.token);
        if (!unary && !(tb && precedence(*tb) >= precedence(*b))) break;
        output_operator(top);
        ops_.pop_back();
      }
      StackEntry entry{*b, 0};
      if (*b == BinaryOperator::And || *b == BinaryOperator::Or) {
        entry.short_circuit = static_cast<std::uint32_t>(out_.size());
        out_.push_back(ShortCircuit{static_cast<std::uint8_t>(*b == BinaryOperator::And ? 0 : 1), 0});
      }
      ops_.push_back(std::move(entry));
    } else {
      switch (std::get<Punct>(token)) {
        case Punct::OpenParen: ops_.push_back({Punct::OpenParen, 0}); break;
        case Punct::OpenBracket:
          if (was_after_operand) {
            counters_.push_back(1);
            ops_.push_back({FunctionToken{"array", kArrayAccessId, 2}, 0});
          } else {
            prologue();
            counters_.push_back(0);
            ops_.push_back({FunctionToken{"array", kArrayLiteralId, 0}, 0});
          }
          ops_.push_back({Punct::OpenBracket, 0});
          break;
        case Punct::CloseParen:
        case Punct::CloseBracket: {
          bool paren = std::get<Punct>(token) == Punct::CloseParen;
          auto r = close(paren ? Punct::OpenParen : Punct::OpenBracket);
          if (!r) return std::unexpected(r.error());
          after_operand = true;
          break;
        }
        case Punct::Comma:
          while (!ops_.empty() && (std::holds_alternative<BinaryOperator>(ops_.back().token) ||
                                   std::holds_alternative<UnaryOperator>(ops_.back().token))) {
            output_operator(ops_.back());
            ops_.pop_back();
          }
          break;
      }
    }
  }
  while (!ops_.empty()) {
    StackEntry& top = ops_.back();
    if (!std::holds_alternative<BinaryOperator>(top.token) && !std::holds_alternative<UnaryOperator>(top.token))
      return Fail("Invalid token on the operator stack");
    output_operator(top);
    ops_.pop_back();
  }
  for (auto& [position, t] : texts_) out_[position] = ExprText{state_.intern_string(t)};
  return std::move(out_);
}

}  // namespace

std::expected<std::vector<ExpressionItem>, CompileError> parse_expression(CompilerState& state) {
  auto next = state.tokenizer.next_token();
  if (!next) return std::unexpected(next.error());
  if (!*next)
    return std::unexpected(
        CompileError::at(state.tokenizer.line(), state.tokenizer.column(), ErrorType::of(ErrorKind::UnexpectedEOF)));
  const LocatedToken& t = **next;
  std::string source;
  if (t.token.kind == TokenKind::ConstantString) source = to_text(t.token);
  else if (t.token.kind == TokenKind::VariableString) source = t.token.text;
  else
    return std::unexpected(CompileError::at(t.line_num, t.line_pos, ErrorType::unexpected_token("string", to_text(t.token))));
  auto items = Converter(state).run(source);
  if (!items) {
    std::string shown = platform::text::is_valid_utf8(source) ? source : std::string();
    return std::unexpected(CompileError::at(
        t.line_num, t.line_pos, ErrorType::with_text(ErrorKind::InvalidExpression, shown + ": " + items.error())));
  }
  return std::move(*items);
}

}  // namespace v1::sieve
