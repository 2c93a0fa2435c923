#include "v1/sieve/capability.h"

#include <array>
#include <functional>

#include "v1/sieve/quote.h"

namespace v1::sieve {
namespace {

// Names of the kinds, by number; empty for the two kinds that carry a payload.
constexpr std::array<std::string_view, kCapabilityKinds> kNames = {
    "envelope", "envelope-dsn", "envelope-deliverby", "fileinto", "encoded-character", "", "",
    "body", "convert", "copy", "relational", "date", "index", "duplicate", "variables",
    "editheader", "foreverypart", "mime", "replace", "enclose", "extracttext", "enotify",
    "redirect-dsn", "redirect-deliverby", "environment", "reject", "ereject", "extlists",
    "subaddress", "vacation", "vacation-seconds", "fcc", "mailbox", "mailboxid", "mboxmetadata",
    "servermetadata", "special-use", "imap4flags", "ihave", "imapsieve", "include", "regex",
    "spamtest", "spamtestplus", "virustest", "vnd.tarnwick.expressions", "vnd.tarnwick.while",
};

constexpr std::array<std::string_view, kCapabilityKinds> kKindNames = {
    "Envelope", "EnvelopeDsn", "EnvelopeDeliverBy", "FileInto", "EncodedCharacter", "Comparator",
    "Other", "Body", "Convert", "Copy", "Relational", "Date", "Index", "Duplicate", "Variables",
    "EditHeader", "ForEveryPart", "Mime", "Replace", "Enclose", "ExtractText", "Enotify",
    "RedirectDsn", "RedirectDeliverBy", "Environment", "Reject", "Ereject", "ExtLists",
    "SubAddress", "Vacation", "VacationSeconds", "Fcc", "Mailbox", "MailboxId", "MboxMetadata",
    "ServerMetadata", "SpecialUse", "Imap4Flags", "Ihave", "ImapSieve", "Include", "Regex",
    "SpamTest", "SpamTestPlus", "VirusTest", "Expressions", "While",
};

constexpr std::array<std::string_view, 4> kComparatorNames = {"elbonia", "i;octet", "i;ascii-casemap",
                                                              "i;ascii-numeric"};
constexpr std::array<std::string_view, 5> kComparatorKindNames = {"Dorovoz", "Octet", "AsciiCaseMap",
                                                                  "AsciiNumeric", "Other"};
constexpr std::string_view kComparatorPrefix = "comparator-";

}  // namespace

Capability Capability::parse(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (!kNames[i].empty() && kNames[i] == name) return Capability(static_cast<CapabilityKind>(i));
  if (name.starts_with(kComparatorPrefix)) {
    std::string_view rest = name.substr(kComparatorPrefix.size());
    for (std::size_t i = 0; i < kComparatorNames.size(); ++i)
      if (kComparatorNames[i] == rest) return of_comparator({static_cast<ComparatorKind>(i), {}});
    return of_comparator(Comparator::other(std::string(rest)));
  }
  return other(std::string(name));
}

std::string_view comparator_name(const Comparator& comparator) {
  if (comparator.kind == ComparatorKind::Other) return comparator.text;
  return kComparatorNames[static_cast<std::size_t>(comparator.kind)];
}

std::string to_text(const Capability& capability) {
  switch (capability.kind) {
    case CapabilityKind::Other:
      return capability.text;
    case CapabilityKind::Comparator:
      if (capability.comparator.kind == ComparatorKind::Other) return capability.comparator.text;
      return std::string(kComparatorPrefix) + std::string(comparator_name(capability.comparator));
    default:
      return std::string(kNames[static_cast<std::size_t>(capability.kind)]);
  }
}

std::string_view comparator_kind_name(ComparatorKind kind) {
  return kComparatorKindNames[static_cast<std::size_t>(kind)];
}

std::string debug_text(const Capability& capability) {
  std::string out(kKindNames[static_cast<std::size_t>(capability.kind)]);
  if (capability.kind == CapabilityKind::Other) {
    out += "(" + quoted_text(capability.text) + ")";
  } else if (capability.kind == CapabilityKind::Comparator) {
    const Comparator& c = capability.comparator;
    if (c.kind == ComparatorKind::Other)
      out += "(Other(" + quoted_text(c.text) + "))";
    else
      out += "(" + std::string(kComparatorKindNames[static_cast<std::size_t>(c.kind)]) + ")";
  }
  return out;
}

std::size_t CapabilityHash::operator()(const Capability& c) const {
  std::size_t h = static_cast<std::size_t>(c.kind) * 0x9E3779B97F4A7C15ull;
  if (c.kind == CapabilityKind::Comparator) {
    h ^= static_cast<std::size_t>(c.comparator.kind) + 0x51;
    if (c.comparator.kind == ComparatorKind::Other) h ^= std::hash<std::string>{}(c.comparator.text) << 1;
  } else if (c.kind == CapabilityKind::Other) {
    h ^= std::hash<std::string>{}(c.text);
  }
  return h;
}

}  // namespace v1::sieve
