// The verification difference a report item accounts for: stored with the
// report row, and read back by verification to excuse a difference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace model {

// The verification difference a report row accounts for, stored in column
// `explains` as text. Text forms (numbers in decimal):
//
//   missing | deadProperty:{text} | deadAttribute:{text}={text} |
//   deadProperties | displayName | timeZone:{u32} | defaultAlert:{u32}:{text} |
//   mailboxRole | keyword:{text} | keywords:{u32} | mailboxes:{u32} |
//   extraHeaders | receivedAt | logRow:{u8}:{u64}
//
// Reading: the kind name ends at the first ":"; a deadAttribute text splits
// at its first "=", a defaultAlert argument at its first ":" (the text may
// hold further ":" and "="). A text that does not parse reads as none.
struct Explanation {
  enum class Kind : uint8_t {
    Missing = 0,
    DeadProperty = 1,
    DeadAttribute = 2,
    DeadProperties = 3,
    DisplayName = 4,
    TimeZone = 5,
    DefaultAlert = 6,
    MailboxRole = 7,
    Keyword = 8,
    Keywords = 9,
    Mailboxes = 10,
    ExtraHeaders = 11,
    ReceivedAt = 12,
    LogRow = 13,
  };

  Kind kind = Kind::Missing;
  // DeadProperty, Keyword, DefaultAlert: the text; DeadAttribute: the name.
  std::string text;
  // DeadAttribute: the value.
  std::string value;
  // TimeZone, DefaultAlert, Keywords, Mailboxes (32-bit); LogRow: the change id.
  uint64_t number = 0;
  // LogRow: the collection byte.
  uint8_t collection = 0;

  static Explanation simple(Kind kind) { return Explanation{kind, {}, {}, 0, 0}; }
  static Explanation with_text(Kind kind, std::string text) { return Explanation{kind, std::move(text), {}, 0, 0}; }
  static Explanation with_number(Kind kind, uint32_t n) { return Explanation{kind, {}, {}, n, 0}; }
  static Explanation dead_attribute(std::string name, std::string value) {
    return Explanation{Kind::DeadAttribute, std::move(name), std::move(value), 0, 0};
  }
  static Explanation default_alert(uint32_t n, std::string text) {
    return Explanation{Kind::DefaultAlert, std::move(text), {}, n, 0};
  }
  static Explanation log_row(uint8_t collection, uint64_t change_id) {
    return Explanation{Kind::LogRow, {}, {}, change_id, collection};
  }

  std::string to_text() const;
  static std::optional<Explanation> parse(std::string_view text);

  friend bool operator==(const Explanation&, const Explanation&) = default;
};

}  // namespace model
