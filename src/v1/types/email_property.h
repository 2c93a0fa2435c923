// The e-mail property vocabulary of version 1 (the Email and EmailBodyPart
// properties of RFC 8621, header properties, "metadata" and
// "privateMetadata") and the keys that may follow a property in a property
// path: a keyword, an id, a reference to a created id, or a nested path.
//
// Numbers (the variant numbers of EmailProperty::number):
//   0 to 42  the named properties (11 is the header property)
//   43 keyword key, 44 id key, 45 id reference key, 46 path key
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "v1/types/id.h"
#include "v1/types/keyword.h"

namespace v1::types {

enum class HeaderForm : uint8_t { Raw = 0, Text, Addresses, GroupedAddresses, MessageIds, Date, URLs };

struct HeaderProperty {
  std::string name;  // as written, never empty, no ":"
  HeaderForm form = HeaderForm::Raw;
  bool raw_written = false;  // ":asRaw" was written
  bool all = false;
  friend bool operator==(const HeaderProperty&, const HeaderProperty&) = default;

  // "header:" name [":asRaw"] [form suffix] [":all"]
  void write(std::string& sink) const;
};

// The push settings' vocabulary: 26 plain values (0 to 25) or a header
// property without its raw-written flag.
struct EmailPushProperty {
  struct Header {
    std::string name;
    HeaderForm form = HeaderForm::Raw;
    bool all = false;
    friend bool operator==(const Header&, const Header&) = default;
  };
  std::variant<uint8_t, Header> value;
  friend bool operator==(const EmailPushProperty&, const EmailPushProperty&) = default;

  // The property it stands for.
  class EmailProperty to_property() const;
};

class PropertyPath;

class EmailProperty {
 public:
  static constexpr uint8_t kHeader = 11, kKeyword = 43, kId = 44, kIdReference = 45, kPath = 46;
  static constexpr uint8_t kMailboxIds = 3, kKeywords = 4, kMetadata = 41, kPrivateMetadata = 42;

  // The key before this one in a path: a property or a text key.
  using Parent = std::variant<const EmailProperty*, std::string_view>;

  // A named property by its number. REQUIRES: 0 <= number <= 42, number != 11.
  static EmailProperty named(uint8_t number) { return EmailProperty(Value(Named{number})); }
  static EmailProperty header(HeaderProperty h) { return EmailProperty(Value(std::move(h))); }
  static EmailProperty keyword(Keyword k) { return EmailProperty(Value(std::move(k))); }
  static EmailProperty id(Id i) { return EmailProperty(Value(i)); }
  static EmailProperty id_reference(std::string name) { return EmailProperty(Value(IdReference{std::move(name)})); }
  static EmailProperty path(PropertyPath p);

  // Reads one key in the context of the key before it (none at the top
  // level and after a path item that is no key); nothing when invalid.
  static std::optional<EmailProperty> parse_key(std::optional<Parent> parent, std::string_view text, uint8_t depth);
  static std::optional<EmailProperty> parse_header_or_path(std::string_view text, bool paths_allowed, uint8_t depth);
  // One of the 40 names allowed inside a path (no "metadata", "privateMetadata").
  static std::optional<EmailProperty> parse_element_name(std::string_view text);

  uint8_t number() const;
  bool is_named(uint8_t n) const { return std::holds_alternative<Named>(v_) && std::get<Named>(v_).number == n; }
  const HeaderProperty* as_header() const { return std::get_if<HeaderProperty>(&v_); }
  const Keyword* as_keyword() const { return std::get_if<Keyword>(&v_); }
  const Id* as_id() const { return std::get_if<Id>(&v_); }
  const PropertyPath* as_path() const;

  // The fixed name of a named property; empty for every other variant.
  std::string_view name() const;
  std::string to_text() const;
  std::optional<EmailPushProperty> to_push_property() const;

  friend bool operator==(const EmailProperty& a, const EmailProperty& b);

 private:
  struct Named {
    uint8_t number;
    friend bool operator==(const Named&, const Named&) = default;
  };
  struct IdReference {
    std::string name;
    friend bool operator==(const IdReference&, const IdReference&) = default;
  };
  using Value = std::variant<Named, HeaderProperty, Keyword, Id, IdReference, std::shared_ptr<const PropertyPath>>;
  explicit EmailProperty(Value v) : v_(std::move(v)) {}
  Value v_;
};

}  // namespace v1::types
