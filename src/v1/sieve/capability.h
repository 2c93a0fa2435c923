// Sieve extensions as a script names them in `require` and `ihave`, and the
// comparators of matching tests. The kind numbers are stored in compiled
// programs and must not change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace v1::sieve {

enum class ComparatorKind : std::uint8_t { Dorovoz = 0, Octet = 1, AsciiCaseMap = 2, AsciiNumeric = 3, Other = 4 };

struct Comparator {
  ComparatorKind kind = ComparatorKind::AsciiCaseMap;
  std::string text;  // only for ComparatorKind::Other

  static Comparator other(std::string text) { return {ComparatorKind::Other, std::move(text)}; }
  friend bool operator==(const Comparator& a, const Comparator& b) {
    return a.kind == b.kind && (a.kind != ComparatorKind::Other || a.text == b.text);
  }
};

enum class CapabilityKind : std::uint8_t {
  Envelope = 0, EnvelopeDsn, EnvelopeDeliverBy, FileInto, EncodedCharacter, Comparator, Other, Body,
  Convert, Copy, Relational, Date, Index, Duplicate, Variables, EditHeader, ForEveryPart, Mime,
  Replace, Enclose, ExtractText, Enotify, RedirectDsn, RedirectDeliverBy, Environment, Reject,
  Ereject, ExtLists, SubAddress, Vacation, VacationSeconds, Fcc, Mailbox, MailboxId, MboxMetadata,
  ServerMetadata, SpecialUse, Imap4Flags, Ihave, ImapSieve, Include, Regex, SpamTest, SpamTestPlus,
  VirusTest, Expressions, While,
};
inline constexpr std::size_t kCapabilityKinds = 47;

struct Capability {
  CapabilityKind kind = CapabilityKind::Other;
  Comparator comparator;  // only for CapabilityKind::Comparator
  std::string text;       // only for CapabilityKind::Other

  Capability() = default;
  Capability(CapabilityKind k) : kind(k) {}  // NOLINT: a plain kind reads naturally
  static Capability of_comparator(Comparator c) {
    Capability cap(CapabilityKind::Comparator);
    cap.comparator = std::move(c);
    return cap;
  }
  static Capability other(std::string text) {
    Capability cap(CapabilityKind::Other);
    cap.text = std::move(text);
    return cap;
  }

  // Reads a require name; never fails. Exact, case-sensitive match against
  // the 49 fixed names, else "comparator-" + rest, else Other.
  static Capability parse(std::string_view name);

  friend bool operator==(const Capability& a, const Capability& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == CapabilityKind::Comparator) return a.comparator == b.comparator;
    if (a.kind == CapabilityKind::Other) return a.text == b.text;
    return true;
  }
};

inline Capability parse_capability_name(std::string_view name) { return Capability::parse(name); }

// The name shown in messages: the require name, except that an Other
// comparator shows its text without "comparator-".
std::string to_text(const Capability& capability);
std::string_view comparator_name(const Comparator& comparator);
// The kind name of a comparator in structural forms: `AsciiNumeric`.
std::string_view comparator_kind_name(ComparatorKind kind);
// Structural form: `Comparator(AsciiNumeric)`, `Other("foo")`.
std::string debug_text(const Capability& capability);

struct CapabilityHash {
  std::size_t operator()(const Capability& c) const;
};
using CapabilitySet = std::unordered_set<Capability, CapabilityHash>;

}  // namespace v1::sieve
