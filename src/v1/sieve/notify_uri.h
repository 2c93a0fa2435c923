// The compile-time check of a notification method URI given as a constant:
// the schemes this system can notify through, and for "mailto" a full scan
// of the recipients, header fields and body in the mailto URI layout.
#pragma once

#include <string_view>

namespace v1::sieve {

// True when `uri` is acceptable as the method of `notify`: "tel", "xmpp",
// "http" or "https" (exact case) with a non-empty remainder, or "mailto" (any
// case) whose remainder scans and names at least one recipient.
bool validate_notify_uri(std::string_view uri);

// Scans the text after "mailto:"; true when it is well formed and names at
// least one recipient (in the address list or in a to, cc or bcc field).
bool parse_mailto_uri(std::string_view rest);

}  // namespace v1::sieve
