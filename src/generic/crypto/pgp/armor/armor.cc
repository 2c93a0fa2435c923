#include "generic/crypto/pgp/armor/armor.h"

#include "platform/codec/base64.h"

namespace generic::crypto::pgp::armor {

namespace {

constexpr std::string_view kBegin = "-----BEGIN ";
constexpr std::string_view kEnd = "-----END ";
constexpr std::string_view kDashes = "-----";

std::string_view trim_trailing_white_space(std::string_view text) {
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  return text;
}

// Canonical base64: a multiple of four characters, "=" padding only at the
// end, and zero bits beyond the last full octet.
bool decode_canonical_base64(std::string_view text, std::string& out) {
  if (text.size() % 4 != 0) return false;
  std::size_t pad = 0;
  while (pad < text.size() && pad < 2 && text[text.size() - 1 - pad] == '=') ++pad;
  const std::string_view data = text.substr(0, text.size() - pad);
  auto decoded = platform::codec::base64_decode(data);
  if (!decoded) return false;
  if (pad > 0) {
    // The last character carries bits beyond the last octet: 4 bits with
    // "==", 2 bits with "=". They must be zero.
    const char last = data.back();
    int v;
    if (last >= 'A' && last <= 'Z') v = last - 'A';
    else if (last >= 'a' && last <= 'z') v = last - 'a' + 26;
    else if (last >= '0' && last <= '9') v = last - '0' + 52;
    else v = last == '+' ? 62 : 63;
    const int mask = pad == 2 ? 0x0F : 0x03;
    if ((v & mask) != 0) return false;
  }
  out += *decoded;
  return true;
}

}  // namespace

std::optional<BlockKind> block_kind(std::string_view label) {
  if (label == "PGP PUBLIC KEY BLOCK") return BlockKind::PublicKey;
  if (label == "PGP PRIVATE KEY BLOCK" || label == "PGP SECRET KEY BLOCK") return BlockKind::SecretKey;
  if (label == "PGP MESSAGE") return BlockKind::Message;
  if (label == "PGP SIGNATURE") return BlockKind::Signature;
  return std::nullopt;
}

ArmorKind label_kind(std::string_view label) {
  const auto kind = block_kind(label);
  return kind ? static_cast<ArmorKind>(*kind) : ArmorKind::OtherBlock;
}

bool is_white_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string_view trim_leading_white_space(std::string_view text) {
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view trim_white_space(std::string_view text) {
  return trim_trailing_white_space(trim_leading_white_space(text));
}

std::pair<std::string_view, std::string_view> split_line(std::string_view text) {
  const std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) return {text, {}};
  std::string_view line = text.substr(0, lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return {line, text.substr(lf + 1)};
}

std::expected<std::optional<Block>, KeyError> read_block(std::string_view text) {
  text = trim_leading_white_space(text);
  if (text.empty()) return std::optional<Block>();
  const auto malformed = std::unexpected(KeyError::MalformedEncoding);
  auto [first, after_first] = split_line(text);
  first = trim_trailing_white_space(first);
  if (first.size() < 16 || !first.starts_with(kBegin) || !first.ends_with(kDashes)) return malformed;
  const std::string_view label = first.substr(kBegin.size(), first.size() - kBegin.size() - kDashes.size());
  const std::size_t end_at = after_first.find(kEnd);
  if (end_at == std::string_view::npos) return malformed;
  auto [end_line, rest] = split_line(after_first.substr(end_at));
  end_line = trim_trailing_white_space(end_line);
  if (end_line.size() < 14 || !end_line.starts_with(kEnd) || !end_line.ends_with(kDashes)) return malformed;
  if (end_line.substr(kEnd.size(), end_line.size() - kEnd.size() - kDashes.size()) != label) return malformed;
  Block block;
  block.label = label;
  block.body = after_first.substr(0, end_at);
  block.kind = label_kind(label);
  block.rest = rest;
  return std::optional<Block>(block);
}

std::expected<void, KeyError> decode_body(std::string_view body, std::string& out) {
  std::string base64;
  base64.reserve(body.size());
  bool in_headers = true;
  while (!body.empty()) {
    const std::size_t lf = body.find('\n');
    std::string_view line = body.substr(0, lf);
    body = lf == std::string_view::npos ? std::string_view() : body.substr(lf + 1);
    line = trim_white_space(line);
    if (in_headers) {
      if (line.empty()) {
        in_headers = false;
        continue;
      }
      if (line.find(':') != std::string_view::npos) continue;
      in_headers = false;
    }
    if (line.empty()) continue;
    if (line.size() == 5 && line[0] == '=') break;
    base64 += line;
  }
  if (!decode_canonical_base64(base64, out)) return std::unexpected(KeyError::MalformedEncoding);
  return {};
}

}  // namespace generic::crypto::pgp::armor
