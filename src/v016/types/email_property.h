// EmailProperty: a version 0.16 e-mail property key as a property name, a
// header property ("header:" name [":" form] [":all"]), or a key that
// follows a property in a path (a keyword, an id, a reference to a created
// id, or a nested path). The push settings of a push subscription name
// properties this way; to_push_property gives the smaller vocabulary they
// may hold.
//
//   numbers  0..40  the named properties ("id" 0 ... "preview" 40), with
//                   11 the header property
//            41 keyword key, 42 id key, 43 id reference key, 44 path key
//   path     segments split at each "/" a backslash does not escape; inside
//            a segment "\" takes the next character as it is (a final "\"
//            stands for itself), "~0" is "~" and "~1" is "/"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "v016/types/id.h"
#include "v016/types/keyword.h"

namespace v016::types {

enum class HeaderForm : uint8_t { Raw = 0, Text = 1, Addresses = 2, GroupedAddresses = 3, MessageIds = 4, Date = 5, URLs = 6 };

// A header property: the name as written (never empty), the form (Raw when
// none or ":asRaw" was written) and whether ":all" was written.
struct HeaderProperty {
  std::string name;
  HeaderForm form = HeaderForm::Raw;
  bool all = false;
  friend bool operator==(const HeaderProperty&, const HeaderProperty&) = default;
};

struct PathItem;
struct EmailPushProperty;

// The items of a path key, in order.
struct PropertyPath {
  // How a segment looked while the text was split.
  enum class Segment : uint8_t { Digits, Wildcard, Text, Empty, Unfinished };

  std::vector<PathItem> items;

  // Turns one split segment (its escapes undone) into the next item:
  // digits read as a key under the previous item, else an index (a text key
  // when they begin with "0"); "*" a wildcard; text a key, else a text key;
  // empty nothing as the `first` segment and an empty text key later;
  // unfinished nothing. `depth` counts the paths around this one.
  static void push_segment(PropertyPath& path, Segment segment, bool first, std::string_view text, unsigned depth);

  friend bool operator==(const PropertyPath&, const PropertyPath&);
};

class EmailProperty {
 public:
  static constexpr uint8_t kMailboxIds = 3;
  static constexpr uint8_t kKeywords = 4;
  static constexpr uint8_t kHeader = 11;
  static constexpr uint8_t kLastNamed = 40;
  static constexpr uint8_t kKeyword = 41;
  static constexpr uint8_t kId = 42;
  static constexpr uint8_t kIdReference = 43;
  static constexpr uint8_t kPath = 44;

  struct Named {
    uint8_t number;  // 0..40 but 11
    friend bool operator==(Named, Named) = default;
  };
  struct IdReference {
    std::string name;  // the text after "#"
    friend bool operator==(const IdReference&, const IdReference&) = default;
  };
  using Value = std::variant<Named, HeaderProperty, Keyword, Id, IdReference, PropertyPath>;

  explicit EmailProperty(Value value) : value_(std::move(value)) {}
  // REQUIRES: number <= 40, number != 11.
  static EmailProperty named(uint8_t number) { return EmailProperty(Named{number}); }

  uint8_t number() const;
  const Value& value() const { return value_; }
  // The text of a named property, empty for the others.
  std::string_view name() const;

  // Reads a whole text: a property name, a header property, or (when
  // `paths` is set and the text holds "/") a path key.
  static std::optional<EmailProperty> parse_text(std::string_view text, bool paths) {
    return parse_text(text, paths, 0);
  }

  // Reads a key after `parent` (a property or a text key in a path; none at
  // the top level): an id or id reference under "mailboxIds", a keyword
  // under "keywords", otherwise a property name or header property.
  static std::optional<EmailProperty> parse_key(const PathItem* parent, std::string_view text) {
    return parse_key(parent, text, 0);
  }

  // The push form of the property; none for the properties without one
  // (part and address fields, keys and paths).
  std::optional<EmailPushProperty> to_push_property() const;

  friend bool operator==(const EmailProperty&, const EmailProperty&) = default;

 private:
  friend struct PropertyPath;
  static std::optional<EmailProperty> parse_text(std::string_view text, bool paths, unsigned depth);
  static std::optional<EmailProperty> parse_key(const PathItem* parent, std::string_view text, unsigned depth);

  Value value_;
};

// One item of a path: a wildcard, a property, a text key or an index.
struct PathItem {
  struct Wildcard {
    friend bool operator==(Wildcard, Wildcard) = default;
  };
  struct TextKey {
    std::string text;
    friend bool operator==(const TextKey&, const TextKey&) = default;
  };
  struct Index {
    uint64_t value;
    friend bool operator==(Index, Index) = default;
  };
  std::variant<Wildcard, EmailProperty, TextKey, Index> value;
  friend bool operator==(const PathItem&, const PathItem&) = default;
};

inline bool operator==(const PropertyPath& a, const PropertyPath& b) { return a.items == b.items; }

// The properties the e-mail push settings may name: the plain values 0 to
// 25 or a header property.
struct EmailPushProperty {
  enum class Plain : uint8_t {
    Id = 0, BlobId, ThreadId, MailboxIds, Keywords, Size, ReceivedAt, MessageId, InReplyTo, References,
    Sender, From, To, Cc, Bcc, ReplyTo, Subject, SentAt, Preview, HasAttachment, BodyStructure, BodyValues,
    TextBody, HtmlBody, Attachments, Headers,
  };
  std::variant<Plain, HeaderProperty> value;
  friend bool operator==(const EmailPushProperty&, const EmailPushProperty&) = default;
};

}  // namespace v016::types
