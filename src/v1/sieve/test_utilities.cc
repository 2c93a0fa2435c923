// Small operations several tests share: skipping an unknown test's
// arguments, the constant tests, header-name lists and time zones.
#include <cmath>
#include <limits>

#include "platform/try.h"
#include "v1/sieve/test_parsers.h"

namespace v1::sieve {
namespace {

// A float truncated toward zero, saturating; not-a-number gives 0.
std::int64_t truncate_zone_float(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace

std::expected<void, CompileError> skip_test_arguments(CompilerState& state) {
  std::uint32_t depth = 0;
  while (true) {
    TW_TRY(std::optional<LocatedToken> next, peek_test_token(state));
    if (!next) return {};
    TokenKind kind = next->token.kind;
    if (kind == TokenKind::LeftBrace) return {};
    if ((kind == TokenKind::RightParen || kind == TokenKind::Comma) && depth == 0) return {};
    if (kind == TokenKind::RightParen) --depth;
    else if (kind == TokenKind::LeftParen) ++depth;
    TW_CHECK(state.tokenizer.next_token());  // drops the token looked at
  }
}

Instruction make_constant_test(bool is_false) {
  auto test = is_false ? std::make_unique<Test>(TestFalse{}) : std::make_unique<Test>(TestTrue{});
  return TestInstruction{std::move(test)};
}

HeaderNames parse_header_names(CompilerState& state, std::vector<Value> values) {
  HeaderNames out;
  out.values.reserve(values.size());
  for (Value& value : values) {
    auto name = state.to_header_name(std::move(value));
    if (auto* index = std::get_if<std::uint32_t>(&name)) {
      out.values.push_back(Value{TextRef{*index}});
      out.all_valid = false;
    } else {
      out.values.push_back(std::move(std::get<Value>(name)));
    }
  }
  return out;
}

std::expected<std::int64_t, CompileError> parse_time_zone(CompilerState& state) {
  TW_TRY(LocatedToken token, state.next_token_required());
  if (token.token.kind != TokenKind::ConstantString)
    return std::unexpected(expected_error(token, "string containing time zone"));
  std::optional<std::int64_t> n;
  if (const auto& number = token.token.number) {
    if (const auto* i = std::get_if<std::int64_t>(&number->value)) n = *i;
    else n = truncate_zone_float(std::get<double>(number->value));
  } else {
    n = read_integer(token.token.text);
  }
  if (!n || *n < -1200 || *n > 1400) return std::unexpected(expected_error(token, "invalid timezone"));
  std::int64_t magnitude = *n < 0 ? -*n : *n;
  std::int64_t seconds = 3600 * (magnitude / 100) + 60 * (magnitude % 100);
  return *n < 0 ? -seconds : seconds;
}

}  // namespace v1::sieve
