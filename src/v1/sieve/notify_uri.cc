#include "v1/sieve/notify_uri.h"

#include <optional>
#include <string>

#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace v1::sieve {
namespace {

enum class MailtoMode { Address, FieldName, FieldValue };

std::optional<int> mailto_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

bool is_mailto_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool is_field_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// One pass over the remainder: a token buffer, the mode, whether the address
// in the buffer holds an '@', and whether any address was completed. Only
// the verdict is kept; nothing recognised is stored.
class MailtoScan {
 public:
  bool run(std::string_view rest) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
      char c = rest[i];
      if (c == '%') {
        if (rest.size() - i < 3) return false;
        auto high = mailto_hex_digit(rest[i + 1]);
        auto low = mailto_hex_digit(rest[i + 2]);
        if (!high || !low) return false;
        i += 2;
        if (!decoded(static_cast<char>(*high * 16 + *low))) return false;
      } else if (!raw(c)) {
        return false;
      }
    }
    if (!buffer_.empty()) {
      if (mode_ == MailtoMode::Address) {
        if (!at_ || !end_address()) return false;
      } else if (!platform::text::is_valid_utf8(buffer_)) {
        return false;
      }
    }
    return recipient_;
  }

 private:
  bool raw(char c) {
    switch (mode_) {
      case MailtoMode::Address:
        if (c == '@') {
          if (at_ || buffer_.empty()) return false;
          buffer_ += c;
          at_ = true;
          return true;
        }
        if (c == ',') return at_ && end_address();
        if (c == '&') return at_ && end_address() && to_field_name();
        if (c == '?') {
          if (buffer_.empty()) return to_field_name();
          return at_ && end_address() && to_field_name();
        }
        if (c == '=') return false;
        if (!is_mailto_blank(c)) buffer_ += c;
        return true;
      case MailtoMode::FieldName:
        if (c == '=') return end_name();
        if (c == '@' || is_field_name_char(c)) {
          buffer_ += c;
          return true;
        }
        return false;
      case MailtoMode::FieldValue:
        if (c == '&') return end_value() && to_field_name();
        if (!is_mailto_blank(c)) buffer_ += c;
        return true;
    }
    return false;
  }

  bool decoded(char c) {
    if (mode_ == MailtoMode::Address) {
      if (c == ',') return at_ && end_address();
      if (c == '@') {
        if (at_) return false;
        at_ = true;
      }
    }
    buffer_ += c;
    return true;
  }

  bool to_field_name() {
    mode_ = MailtoMode::FieldName;
    return true;
  }

  bool end_address() {
    if (!platform::text::is_valid_utf8(buffer_)) return false;
    recipient_ = true;
    buffer_.clear();
    at_ = false;
    return true;
  }

  bool end_name() {
    if (buffer_.empty() || !platform::text::is_valid_utf8(buffer_)) return false;
    bool address_field = platform::text::equal_ignoring_ascii_case(buffer_, "to") ||
                         platform::text::equal_ignoring_ascii_case(buffer_, "cc") ||
                         platform::text::equal_ignoring_ascii_case(buffer_, "bcc");
    mode_ = address_field ? MailtoMode::Address : MailtoMode::FieldValue;
    buffer_.clear();
    at_ = false;
    return true;
  }

  bool end_value() {
    if (!buffer_.empty() && !platform::text::is_valid_utf8(buffer_)) return false;
    buffer_.clear();
    return true;
  }

  std::string buffer_;
  MailtoMode mode_ = MailtoMode::Address;
  bool at_ = false;
  bool recipient_ = false;
};

}  // namespace

bool parse_mailto_uri(std::string_view rest) { return MailtoScan().run(rest); }

bool validate_notify_uri(std::string_view uri) {
  std::size_t colon = uri.find(':');
  if (colon == std::string_view::npos || colon + 1 == uri.size()) return false;
  std::string_view scheme = uri.substr(0, colon);
  if (scheme == "tel" || scheme == "xmpp" || scheme == "http" || scheme == "https") return true;
  if (platform::text::equal_ignoring_ascii_case(scheme, "mailto")) return parse_mailto_uri(uri.substr(colon + 1));
  return false;
}

}  // namespace v1::sieve
