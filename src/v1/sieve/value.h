// The parsed form of every string argument (Value) and of every variable
// reference (Variable). A Value owns everything inside it; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "v1/sieve/header_name.h"
#include "v1/sieve/number.h"

namespace v1::sieve {

enum class EnvelopeField : std::uint8_t {
  From = 0, To, ByTimeAbsolute, ByTimeRelative, ByMode, ByTrace, Notify, Orcpt, Ret, Envid,
};

enum class AddressPart : std::uint8_t { LocalPart = 0, Domain, All, User, Detail, Name };

enum class ReceivedKind : std::uint8_t {
  From = 0, Ip = 1, IpRev = 2, By = 3, For = 4, With = 5, Tls = 6, Cipher = 7, Id = 8, Ident = 9,
  Date = 11, DateRaw = 12,
};
enum class ReceivedSelector : std::uint8_t { Name = 0, Ip = 1, Any = 2 };

struct ReceivedPart {
  ReceivedKind kind = ReceivedKind::From;
  ReceivedSelector selector = ReceivedSelector::Name;  // meaningful for From and By only
  friend bool operator==(const ReceivedPart&, const ReceivedPart&) = default;
};

enum class ContentTypeKind : std::uint8_t { Type = 0, Subtype = 1, Attribute = 2 };
enum class HeaderPartKind : std::uint8_t {
  Text = 0, Date, Id, Address, ContentType, Received, Raw, RawName, Exists,
};

// What a header variable extracts from each header; only the field of its
// kind is meaningful.
struct HeaderPart {
  HeaderPartKind kind = HeaderPartKind::Text;
  AddressPart address = AddressPart::All;
  ContentTypeKind content_type = ContentTypeKind::Type;
  std::string attribute;  // ContentType Attribute
  ReceivedPart received;
  friend bool operator==(const HeaderPart&, const HeaderPart&) = default;
};

struct HeaderVariable {
  std::vector<HeaderName> names;  // empty for the wildcard '*'
  HeaderPart part;
  std::int32_t header_index = -1;
  std::int32_t part_index = -1;
  friend bool operator==(const HeaderVariable&, const HeaderVariable&) = default;
};

enum class MessagePartKind : std::uint8_t { BodyText = 0, BodyHtml, PartText, PartRaw };
struct MessagePart {
  MessagePartKind kind = MessagePartKind::BodyText;
  std::uint8_t convert = 0;
  friend bool operator==(const MessagePart&, const MessagePart&) = default;
};

struct LocalVariable {
  std::uint16_t index = 0;
  friend bool operator==(const LocalVariable&, const LocalVariable&) = default;
};
struct MatchVariable {
  std::uint8_t number = 0;
  friend bool operator==(const MatchVariable&, const MatchVariable&) = default;
};
struct GlobalVariable {
  std::string name;
  friend bool operator==(const GlobalVariable&, const GlobalVariable&) = default;
};
struct EnvironmentVariable {
  std::string name;
  friend bool operator==(const EnvironmentVariable&, const EnvironmentVariable&) = default;
};

// Kinds in their fixed order: Local, Match, Global, Environment, Envelope,
// Header, Part.
using Variable = std::variant<LocalVariable, MatchVariable, GlobalVariable, EnvironmentVariable, EnvelopeField,
                              HeaderVariable, MessagePart>;

enum class ShortcutKind : std::uint8_t { Exact = 0, Prefix = 1, Suffix = 2, Contains = 3 };
enum class PatternTokenKind : std::uint32_t { StarRun = 0, AnyChar = 1, Literal = 2 };

struct PatternToken {
  PatternTokenKind kind = PatternTokenKind::Literal;
  std::uint32_t value = 0;  // run length, or the character
  friend bool operator==(const PatternToken&, const PatternToken&) = default;
};

// A compiled ":matches" key.
struct WildcardPattern {
  std::optional<ShortcutKind> shortcut;
  std::string shortcut_text;
  std::vector<PatternToken> tokens;
  bool case_insensitive = false;
  bool ascii_only = true;
  std::string source;
  friend bool operator==(const WildcardPattern&, const WildcardPattern&) = default;
};

struct Value;
using ValueList = std::vector<Value>;

// An index into the constant-string table.
struct TextRef {
  std::uint32_t index = 0;
  friend bool operator==(const TextRef&, const TextRef&) = default;
};
struct RegexText {
  std::string text;
  friend bool operator==(const RegexText&, const RegexText&) = default;
};
struct ConstantText {
  std::string text;
  friend bool operator==(const ConstantText&, const ConstantText&) = default;
};
struct ConstantNumber {
  Number number;
  friend bool operator==(const ConstantNumber&, const ConstantNumber&) = default;
};

// Variants in their fixed order: Text, Number, Variable, Regex, Pattern,
// HeaderName, List (two or more pieces of one string), ConstantText,
// ConstantNumber (the last two only until the value is compiled).
struct Value {
  std::variant<TextRef, Number, Variable, RegexText, WildcardPattern, HeaderName, ValueList, ConstantText,
               ConstantNumber>
      v;
  friend bool operator==(const Value&, const Value&) = default;
};

}  // namespace v1::sieve
