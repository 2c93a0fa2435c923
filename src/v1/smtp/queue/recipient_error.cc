#include "v1/smtp/queue/recipient_error.h"

#include <limits>

namespace v1::smtp::queue {
namespace {

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Appends the bytes of a text and returns their position.
std::size_t put_bytes(std::vector<uint8_t>& out, const std::string& s) {
  std::size_t pos = out.size();
  out.insert(out.end(), s.begin(), s.end());
  return pos;
}

std::expected<void, std::string> put_offset(std::vector<uint8_t>& out, std::size_t target) {
  const int64_t rel = static_cast<int64_t>(target) - static_cast<int64_t>(out.size());
  if (rel < std::numeric_limits<int32_t>::min() || rel > std::numeric_limits<int32_t>::max())
    return std::unexpected(std::string("archive offset out of range"));
  put_u32(out, static_cast<uint32_t>(static_cast<int32_t>(rel)));
  return {};
}

std::expected<void, std::string> put_text(std::vector<uint8_t>& out, std::size_t at, std::size_t length) {
  if (length > std::numeric_limits<uint32_t>::max()) return std::unexpected(std::string("archive length out of range"));
  if (auto r = put_offset(out, at); !r) return r;
  put_u32(out, static_cast<uint32_t>(length));
  return {};
}

}  // namespace

std::expected<std::size_t, std::string> Response::archive(std::vector<uint8_t>& out) const {
  const std::size_t first_at = put_bytes(out, first);
  const std::size_t second_at = put_bytes(out, second);
  const std::size_t record = out.size();
  if (auto e = put_text(out, first_at, first.size()); !e) return std::unexpected(e.error());
  put_u16(out, code);
  out.insert(out.end(), enhanced.begin(), enhanced.end());
  if (auto e = put_text(out, second_at, second.size()); !e) return std::unexpected(e.error());
  return record;
}

std::expected<std::size_t, std::string> RecipientError::archive(std::vector<uint8_t>& out) const {
  const std::size_t context_at = put_bytes(out, context);
  std::size_t text_at = 0, text_len = 0, response_at = 0;
  const bool has_text = kind != Kind::UnexpectedResponse && kind != Kind::RateLimited &&
                        kind != Kind::ConcurrencyLimited;
  static const std::string kEmpty;
  const std::string* text = std::get_if<std::string>(&payload);
  if (has_text) {
    if (!text) text = &kEmpty;
    text_at = put_bytes(out, *text);
    text_len = text->size();
  } else if (kind == Kind::UnexpectedResponse) {
    static const Response kNone;
    const Response* r = std::get_if<Response>(&payload);
    if (!r) r = &kNone;
    auto at = r->archive(out);
    if (!at) return at;
    response_at = *at;
  }
  const std::size_t record = out.size();
  if (auto e = put_text(out, context_at, context.size()); !e) return std::unexpected(e.error());
  out.push_back(static_cast<uint8_t>(kind));
  if (has_text) {
    if (auto e = put_text(out, text_at, text_len); !e) return std::unexpected(e.error());
  } else if (kind == Kind::UnexpectedResponse) {
    if (auto e = put_offset(out, response_at); !e) return std::unexpected(e.error());
    put_u32(out, 0);
  } else {
    out.insert(out.end(), 8, 0);
  }
  return record;
}

}  // namespace v1::smtp::queue
