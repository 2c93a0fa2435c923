// The data categories a run copies, chosen with --include and --exclude and
// recorded per account in the state database. A set of categories is a 16-bit
// mask with bit n for the category numbered n.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace model {

// A set of categories: bit n set when category n is selected.
using CategorySet = uint16_t;

class Category {
 public:
  enum Value : uint8_t {
    Settings = 0,
    Principals = 1,
    Mail = 2,
    Calendars = 3,
    Contacts = 4,
    Files = 5,
    Sieve = 6,
    Identities = 7,
    PushSubscriptions = 8,
    SpamSamples = 9,
    Reports = 10,
    Archive = 11,
    SpamModel = 12,
    Queue = 13,
    Tasks = 14,
    Telemetry = 15,
  };

  static constexpr std::size_t COUNT = 16;
  // Every category.
  static constexpr CategorySet ALL = 0xFFFF;

  constexpr Category(Value v) : value_(v) {}  // NOLINT: implicit by design

  constexpr Value value() const { return value_; }
  constexpr uint8_t number() const { return static_cast<uint8_t>(value_); }
  constexpr CategorySet bit() const { return static_cast<CategorySet>(1u << value_); }
  // The category's name, for example "push_subscriptions".
  std::string_view name() const;

  // Every category in number order.
  static std::array<Category, COUNT> all();

  // The category of a name: white space (Unicode) is removed from both ends,
  // the rest compared with the names ignoring ASCII letter case. Anything else
  // fails with "unknown category {} (known: {})" naming `name` as given and
  // listing every name in number order joined by ",".
  static std::expected<Category, std::string> from_name(std::string_view name);

  // The names of the categories whose bits are set in `set` (bits 0 to 15;
  // higher bits are ignored), in number order, joined by "," without blanks.
  static std::string join_names(uint32_t set);

  // The category of a settings (registry) object kind: one leading "x:" is
  // removed, then the name is looked up exactly. Principal kinds (Account,
  // Domain, Role, ...), spam training samples, external reports, archived
  // items, queued messages and outbound report aggregates, tasks, metrics
  // and traces have their own category; every other name, the empty one
  // included, is settings.
  static Category of_registry_object(std::string_view kind);

  friend constexpr bool operator==(Category, Category) = default;

 private:
  Value value_;
};

}  // namespace model
