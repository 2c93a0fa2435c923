#include "v1/sieve/keyword.h"

#include <algorithm>
#include <array>

namespace v1::sieve {
namespace {

constexpr std::array<std::string_view, kWordCount> kTexts = {
    "addflag", "addheader", "address", "addresses", "all", "allof", "anychild", "anyof",
    "body", "break", "bymode", "bytimeabsolute", "bytimerelative", "bytrace", "comparator", "contains",
    "content", "contenttype", "convert", "copy", "count", "create", "currentdate", "date",
    "days", "deleteheader", "detail", "discard", "domain", "duplicate", "else", "elsif",
    "enclose", "encodeurl", "envelope", "environment", "ereject", "error", "exists", "extracttext",
    "false", "fcc", "fileinto", "first", "flags", "foreverypart", "from", "global",
    "handle", "hasflag", "header", "headers", "if", "ihave", "importance", "include",
    "index", "is", "keep", "last", "length", "list", "localpart", "lower",
    "lowerfirst", "mailboxexists", "mailboxid", "mailboxidexists", "matches", "message", "metadata", "metadataexists",
    "mime", "name", "not", "notify", "notify_method_capability", "once", "optional", "options",
    "originalzone", "over", "param", "percent", "personal", "quoteregex", "quotewildcard", "raw",
    "redirect", "regex", "reject", "removeflag", "replace", "require", "ret", "return",
    "seconds", "servermetadata", "servermetadataexists", "set", "setflag", "size", "spamtest", "specialuse",
    "specialuse_exists", "stop", "string", "subject", "subtype", "text", "true", "type",
    "under", "uniqueid", "upper", "upperfirst", "user", "vacation", "valid_ext_list", "valid_notify_method",
    "value", "virustest", "zone", "eval", "local", "while", "let", "continue",
};

// Ids sorted by text, for a binary search that allocates nothing.
constexpr std::array<std::uint8_t, kWordCount> sorted_ids() {
  std::array<std::uint8_t, kWordCount> ids{};
  for (std::size_t i = 0; i < kWordCount; ++i) ids[i] = static_cast<std::uint8_t>(i);
  std::sort(ids.begin(), ids.end(), [](std::uint8_t a, std::uint8_t b) { return kTexts[a] < kTexts[b]; });
  return ids;
}
constexpr auto kSorted = sorted_ids();

}  // namespace

std::optional<Word> word_from_text(std::string_view text) {
  if (text.size() < 2 || text.size() == 16 || text.size() > 24) return std::nullopt;
  auto it = std::lower_bound(kSorted.begin(), kSorted.end(), text,
                             [](std::uint8_t id, std::string_view t) { return kTexts[id] < t; });
  if (it == kSorted.end() || kTexts[*it] != text) return std::nullopt;
  return static_cast<Word>(*it);
}

std::string_view to_text(Word word) { return kTexts[static_cast<std::size_t>(word)]; }

}  // namespace v1::sieve
