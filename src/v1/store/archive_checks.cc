#include "v1/store/archive_checks.h"

#include <cstdint>

// Largest byte of the keyword kinds (the number of members less one).
//   parameter kinds:  2 bool 1, 4 calendar user type 4, 5 free/busy type 3,
//                     6 participation status 7, 7 trigger relation 1,
//                     8 relationship type 12, 9 role 4, 10 scheduling agent 2,
//                     11 forced send 1, 12 value type 16, 13 display 3,
//                     14 feature 6, 15 duration sign 1, 16 link relation 132;
//                     1 (integer) and 17 (none) carry nothing checked
//   value kinds:      1 boolean 1, 4 duration sign 1, 10 calendar scale 4,
//                     11 method 7, 12 classification 2, 13 status 9,
//                     14 transparency 1, 15 action 3, 16 busy type 3,
//                     17 participant type 9, 18 resource type 3, 19 proximity 3;
//                     7 (float) and 8 (integer) carry nothing checked

namespace v1::store {
namespace {

constexpr std::size_t kComponentSize = 25;
constexpr std::size_t kEntrySize = 25;
constexpr std::size_t kParameterSize = 31;
constexpr std::size_t kValueSize = 41;
constexpr std::size_t kRecurrenceRuleSize = 106;

// Bound of the byte at 1 of a parameter value of each kind; -1: no byte.
constexpr int kParameterByteBound[18] = {-1, -1, 1, -1, 4, 3, 7, 1, 12, 4, 2, 1, 16, 3, 6, 1, 132, -1};
// Bound of the byte at 1 of a property value of each kind; -1: no byte.
constexpr int kValueByteBound[20] = {-1, 1, -1, -1, 1, -1, -1, -1, -1, -1, 4, 7, 2, 9, 1, 3, 3, 9, 3, 3};

void uri(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 1);
  if (!v.ok()) return;
  if (v.u8(at) == 0) {
    if (v.optional(at + 1)) v.string(at + 2);
    v.byte_list(at + 10);
  } else {
    v.string(at + 1);
  }
}

void partial_date_time(ArchiveValidator& v, std::size_t at) {
  for (std::size_t tag : {0u, 3u, 5u, 7u, 9u, 11u, 13u, 15u}) v.optional(at + tag);
  v.boolean(at + 17);
}

void recurrence_rule(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 6);
  if (v.optional(at + 1)) partial_date_time(v, at + 2);
  v.optional(at + 20);
  v.optional(at + 25);
  for (std::size_t list : {28u, 36u, 44u}) v.plain_list(at + list, 1, 1);
  v.list(at + 52, 4, 1, [&](std::size_t day) {
    v.optional(day);
    v.tag(day + 3, 6);
  });
  v.plain_list(at + 60, 1, 1);
  v.plain_list(at + 68, 2, 1);
  v.plain_list(at + 76, 1, 1);
  v.plain_list(at + 84, 1, 1);
  v.plain_list(at + 92, 4, 1);
  if (v.optional(at + 100)) v.tag(at + 101, 6);
  if (v.optional(at + 102)) v.tag(at + 103, 4);
  if (v.optional(at + 104)) v.tag(at + 105, 2);
}

void parameter(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 36);
  if (v.ok() && v.u8(at) == 0) v.string(at + 1);
  const std::size_t value = at + 9;
  v.tag(value, 17);
  if (!v.ok()) return;
  const uint8_t kind = v.u8(value);
  if (kind == 0) {
    v.string(value + 1);
  } else if (kind == 3) {
    uri(v, value + 1);
  } else if (kParameterByteBound[kind] >= 0) {
    v.tag(value + 1, static_cast<uint8_t>(kParameterByteBound[kind]));
  }
}

void value(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 19);
  if (!v.ok()) return;
  const uint8_t kind = v.u8(at);
  switch (kind) {
    case 0:
      v.byte_list(at + 1);
      break;
    case 2:
      uri(v, at + 1);
      break;
    case 3:
      partial_date_time(v, at + 1);
      break;
    case 5:
      v.pointed(at + 1, kRecurrenceRuleSize, [&](std::size_t rule) { recurrence_rule(v, rule); });
      break;
    case 6:
      v.tag(at + 1, 1);
      if (!v.ok()) return;
      partial_date_time(v, at + 2);
      if (v.u8(at + 1) == 0) {
        partial_date_time(v, at + 20);
      } else {
        v.boolean(at + 20);
      }
      break;
    case 9:
      v.string(at + 1);
      break;
    default:
      if (kValueByteBound[kind] >= 0) v.tag(at + 1, static_cast<uint8_t>(kValueByteBound[kind]));
      break;
  }
}

void entry(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 78);
  if (v.ok() && v.u8(at) == 2) v.string(at + 1);
  v.list(at + 9, kParameterSize, 1, [&](std::size_t p) { parameter(v, p); });
  v.list(at + 17, kValueSize, 1, [&](std::size_t x) { value(v, x); });
}

void component(ArchiveValidator& v, std::size_t at) {
  v.tag(at, 15);
  if (v.ok() && v.u8(at) == 0) v.string(at + 1);
  v.list(at + 9, kEntrySize, 1, [&](std::size_t e) { entry(v, e); });
  v.plain_list(at + 17, 4, 1);
}

}  // namespace

void check_v1_email_address_list(ArchiveValidator& v, std::size_t pos) {
  if (!v.optional(pos)) return;
  v.list(pos + 1, 17, 1, [&](std::size_t a) {
    if (v.optional(a)) v.string(a + 1);
    v.string(a + 9);
  });
}

void check_v1_address(ArchiveValidator& v, std::size_t pos) {
  v.string(pos);
  if (!v.optional(pos + 8)) return;
  v.list(pos + 9, 17, 1, [&](std::size_t p) {
    v.string(p);
    if (v.optional(p + 8)) v.string(p + 9);
  });
}

void check_v1_component_list(ArchiveValidator& v, std::size_t pos) {
  v.list(pos, kComponentSize, 1, [&](std::size_t c) { component(v, c); });
}

}  // namespace v1::store
