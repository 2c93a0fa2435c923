#include "v1/sieve/header_name.h"

#include <array>

#include "platform/text/ascii.h"

namespace v1::sieve {
namespace {

// The known header names, by number. Numbers 0 to 139 are stored by number
// in compiled programs; the list binds that format.
constexpr std::array<std::string_view, kKnownHeaderCount> kKnownHeaders = {
    "Subject", "From", "To", "Cc", "Date", "Bcc",
    "Reply-To", "Sender", "Comments", "In-Reply-To", "Keywords", "Received",
    "Message-ID", "References", "Return-Path", "MIME-Version", "Content-Description", "Content-ID",
    "Content-Language", "Content-Location", "Content-Transfer-Encoding", "Content-Type", "Content-Disposition", "Resent-To",
    "Resent-From", "Resent-Bcc", "Resent-Cc", "Resent-Sender", "Resent-Date", "Resent-Message-ID",
    "List-Archive", "List-Help", "List-ID", "List-Owner", "List-Post", "List-Subscribe",
    "List-Unsubscribe", "DKIM-Signature", "ARC-Authentication-Results", "ARC-Message-Signature", "ARC-Seal", "DKIM2-Signature",
    "Message-Instance", "Accept-Language", "Alternate-Recipient", "Archived-At", "Authentication-Results", "Auto-Submitted",
    "Autoforwarded", "Autosubmitted", "Content-Alternative", "Content-Duration", "Content-features", "Content-MD5",
    "Content-Translation-Type", "Conversion", "Conversion-With-Loss", "DL-Expansion-History", "Deferred-Delivery", "Delivery-Date",
    "Discarded-X400-IPMS-Extensions", "Discarded-X400-MTS-Extensions", "Disclose-Recipients", "Disposition-Notification-Options", "Disposition-Notification-To", "Downgraded-Final-Recipient",
    "Downgraded-In-Reply-To", "Downgraded-Message-Id", "Downgraded-Original-Recipient", "Downgraded-References", "Encoding", "Expires",
    "Generate-Delivery-Report", "HP-Outer", "Importance", "Incomplete-Copy", "Language", "Latest-Delivery-Time",
    "List-Unsubscribe-Post", "Message-Context", "Message-Type", "MMHS-Exempted-Address", "MMHS-Extended-Authorisation-Info", "MMHS-Subject-Indicator-Codes",
    "MMHS-Handling-Instructions", "MMHS-Message-Instructions", "MMHS-Codress-Message-Indicator", "MMHS-Originator-Reference", "MMHS-Primary-Precedence", "MMHS-Copy-Precedence",
    "MMHS-Message-Type", "MMHS-Other-Recipients-Indicator-To", "MMHS-Other-Recipients-Indicator-CC", "MMHS-Acp127-Message-Identifier", "MMHS-Originator-PLAD", "MT-Priority",
    "Organization", "Original-Encoded-Information-Types", "Original-From", "Original-Message-ID", "Original-Recipient", "Originator-Return-Address",
    "Original-Subject", "PICS-Label", "Prevent-NonDelivery-Report", "Priority", "Received-SPF", "Reply-By",
    "Require-Recipient-Valid-Since", "Sensitivity", "Solicitation", "Supersedes", "TLS-Report-Domain", "TLS-Report-Submitter",
    "TLS-Required", "VBR-Info", "X400-Content-Identifier", "X400-Content-Return", "X400-Content-Type", "X400-MTS-Identifier",
    "X400-Originator", "X400-Received", "X400-Recipients", "X400-Trace", "Apparently-To", "Author",
    "CFBL-Address", "CFBL-Feedback-ID", "Delivered-To", "EDIINT-Features", "Eesst-Version", "Errors-To",
    "Face", "Form-Sub", "Jabber-ID", "MMHS-Authorizing-Users", "Privicon", "SIO-Label",
    "SIO-Label-History", "Wrong-Recipient",
};

}  // namespace

std::string_view HeaderName::text() const {
  return known ? kKnownHeaders[*known] : std::string_view(name);
}

std::optional<std::uint8_t> known_header(std::string_view text) {
  if (text.empty() || text.size() > 62) return std::nullopt;
  for (std::size_t i = 0; i < kKnownHeaders.size(); ++i)
    if (platform::text::equal_ignoring_ascii_case(kKnownHeaders[i], text)) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

HeaderName HeaderName::parse(std::string_view text) {
  if (auto id = known_header(text)) return HeaderName{id, {}};
  return HeaderName{std::nullopt, std::string(text)};
}

bool is_valid_header_field_name(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x21 || c > 0x7E || c == ':') return false;
  }
  return true;
}

bool is_valid_address(std::string_view text) {
  bool in_quotes = false, at_seen = false, dot_after_at = false, in_angle = false;
  int previous = -1;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        if (previous != '\\') in_quotes = !in_quotes;
        break;
      case '.':
        if (!in_quotes && at_seen) dot_after_at = true;
        break;
      case '<':
        if (in_quotes) break;
        at_seen = dot_after_at = false;
        if (in_angle) return false;
        in_angle = true;
        break;
      case '>':
        if (in_quotes) break;
        if (!in_angle) return false;
        in_angle = false;
        break;
      case '@': {
        if (in_quotes) break;
        bool alnum = previous >= 0 && ((previous >= 'a' && previous <= 'z') || (previous >= 'A' && previous <= 'Z') ||
                                       (previous >= '0' && previous <= '9'));
        if (at_seen || !alnum) return false;
        at_seen = true;
        break;
      }
      default:
        break;
    }
    previous = c;
  }
  return at_seen && dot_after_at && !in_angle;
}

}  // namespace v1::sieve
