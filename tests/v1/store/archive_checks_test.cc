#include "v1/store/archive_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "support/hex.h"

namespace v1::store {
namespace {

using support::hex;

// Validates `payload` as a root of `root_size` bytes holding one structure.
bool valid(const Bytes& payload, std::size_t root_size, void (*check)(ArchiveValidator&, std::size_t)) {
  ArchiveValidator v(payload);
  std::size_t r = 0;
  if (!v.root(root_size, 1, r)) return false;
  check(v, r);
  return v.ok();
}

void put_u32(Bytes& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put_rel(Bytes& b, std::size_t at, std::size_t target) {
  put_u32(b, at, static_cast<uint32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(at)));
}
// The offset of an out-of-line string at `at`, counted from its first byte.
void put_text_at(Bytes& b, std::size_t at, std::size_t target) {
  put_u32(b, at + 4, static_cast<uint32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(at)));
}

// "Jane Smith" out of line, then two addresses, then the 9-byte root.
const char* kAddressList =
    "4A 61 6E 65 20 53 6D 69 74 68"                                    // 0: name text
    "01 8A 00 00 00 F5 FF FF FF 61 40 62 2E 63 FF FF FF"               // 10: named
    "00 00 00 00 00 00 00 00 00 78 40 79 2E 7A FF FF FF"               // 27: bare
    "01 DD FF FF FF 02 00 00 00";                                      // 44: root

TEST(V1ArchiveChecksTest, EmailAddressList) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    bool ok;
  };
  const Case cases[] = {
      {"as written", [](Bytes&) {}, true},
      {"absent list is not read", [](Bytes& b) { b[44] = 0; put_u32(b, 45, 1000); }, true},
      {"optional tag 2", [](Bytes& b) { b[44] = 2; }, false},
      {"name tag 2", [](Bytes& b) { b[10] = 2; }, false},
      {"absent name is not read", [](Bytes& b) { b[10] = 0; b[11] = 0xC3; }, true},
      {"name overlapping the items", [](Bytes& b) { put_text_at(b, 11, 10); }, false},
      {"items reaching into the root", [](Bytes& b) { put_rel(b, 45, 19); }, false},
      {"name not UTF-8", [](Bytes& b) { b[0] = 0xC3; b[1] = 0x28; }, false},
      {"out-of-line name of 8 bytes", [](Bytes& b) { b[11] = 0x88; }, false},
  };
  for (const Case& c : cases) {
    Bytes payload = hex(kAddressList);
    c.change(payload);
    EXPECT_EQ(valid(payload, 9, check_v1_email_address_list), c.ok) << c.name;
  }
}

// Two parameter values out of line, two parameters, then the 17-byte root.
const char* kAddress =
    "53 55 43 43 45 53 53 2C 46 41 49 4C 55 52 45"                     // 0: SUCCESS,FAILURE
    "72 66 63 38 32 32 3B 61 40 62"                                    // 15: rfc822;a@b
    "4E 4F 54 49 46 59 FF FF 01 8F 00 00 00 DE FF FF FF"               // 25: NOTIFY
    "4F 52 43 50 54 FF FF FF 01 8A 00 00 00 DC FF FF FF"               // 42: ORCPT
    "74 6F 40 78 2E 79 FF FF 01 D5 FF FF FF 02 00 00 00";              // 59: root

TEST(V1ArchiveChecksTest, Address) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    bool ok;
  };
  const Case cases[] = {
      {"as written", [](Bytes&) {}, true},
      {"no parameters", [](Bytes& b) { b[67] = 0; }, true},
      {"parameter tag 2", [](Bytes& b) { b[67] = 2; }, false},
      {"value tag 2", [](Bytes& b) { b[33] = 2; }, false},
      {"absent value is not read", [](Bytes& b) { b[50] = 0; put_u32(b, 55, 7); }, true},
      {"values in reversed order",
       [](Bytes& b) {
         b[34] = 0x8A;
         put_text_at(b, 34, 15);
         b[51] = 0x8F;
         put_text_at(b, 51, 0);
       },
       false},
      {"overlapping values", [](Bytes& b) { put_text_at(b, 51, 10); }, false},
      {"parameters behind the root", [](Bytes& b) { put_rel(b, 68, 60); }, false},
  };
  for (const Case& c : cases) {
    Bytes payload = hex(kAddress);
    c.change(payload);
    EXPECT_EQ(valid(payload, 17, check_v1_address), c.ok) << c.name;
  }
}

// A calendar of one component with one entry: one parameter (other name
// "X-FOO", text value out of line) and two values (an inline text and a
// recurrence rule with one BYDAY item). Regions in claim order:
//   T 0 (12)  P 12 (31)  B 43 (4)  R 47 (106)  V 153 (82)  E 235 (25)
//   C 260 (25)  root 285 (8)
struct Calendar {
  static constexpr std::size_t T = 0, P = 12, B = 43, R = 47, V = 153, E = 235, C = 260, ROOT = 285;
  Bytes b = Bytes(ROOT + 8, 0);

  Calendar() {
    const std::string_view text = "a long value";
    std::copy(text.begin(), text.end(), b.begin() + T);
    // Parameter: other name inline, text value out of line.
    b[P] = 0;
    inline_text(P + 1, "X-FOO");
    b[P + 9] = 0;
    b[P + 10] = 0x80 | 12;
    put_text_at(b, P + 10, T);
    // BYDAY item: ordinal -1, Friday.
    b[B] = 1;
    b[B + 1] = 0xFF;
    b[B + 2] = 0xFF;
    b[B + 3] = 5;
    // Recurrence rule: weekly; the lists before BYDAY are empty and point at
    // it, those after it point at the rule; week start Monday.
    b[R] = 2;
    for (std::size_t list : {28u, 36u, 44u}) put_rel(b, R + list, B);
    put_rel(b, R + 52, B);
    put_u32(b, R + 56, 1);
    for (std::size_t list : {60u, 68u, 76u, 84u, 92u}) put_rel(b, R + list, R);
    b[R + 100] = 1;
    b[R + 101] = 1;
    // Values: a text, then the rule.
    b[V] = 9;
    inline_text(V + 1, "hi");
    b[V + 41] = 5;
    put_rel(b, V + 42, R);
    // Entry: property 10 with its lists.
    b[E] = 10;
    list(E + 9, P, 1);
    list(E + 17, V, 2);
    // Component: VEVENT, no children (empty list at the end of the claims).
    b[C] = 2;
    list(C + 9, E, 1);
    list(C + 17, C, 0);
    list(ROOT, C, 1);
  }

  void inline_text(std::size_t at, std::string_view t) {
    for (std::size_t i = 0; i < 8; ++i) b[at + i] = i < t.size() ? static_cast<uint8_t>(t[i]) : 0xFF;
  }
  void list(std::size_t at, std::size_t target, uint32_t count) {
    put_rel(b, at, target);
    put_u32(b, at + 4, count);
  }
};

TEST(V1ArchiveChecksTest, ComponentList) {
  using C = Calendar;
  struct Case {
    const char* name;
    std::function<void(Calendar&)> change;
    bool ok;
  };
  const Case cases[] = {
      {"as written", [](Calendar&) {}, true},
      {"component kind 15", [](Calendar& c) { c.b[C::C] = 15; }, true},
      {"component kind 16", [](Calendar& c) { c.b[C::C] = 16; }, false},
      {"other component kind with its name", [](Calendar& c) { c.b[C::C] = 0; c.inline_text(C::C + 1, "X-A"); }, true},
      {"other component name not UTF-8", [](Calendar& c) { c.b[C::C] = 0; c.b[C::C + 1] = 0xFE; }, false},
      {"property 78", [](Calendar& c) { c.b[C::E] = 78; }, true},
      {"property 79", [](Calendar& c) { c.b[C::E] = 79; }, false},
      {"other property named", [](Calendar& c) { c.b[C::E] = 2; c.inline_text(C::E + 1, "X-P"); }, true},
      {"parameter name 37", [](Calendar& c) { c.b[C::P] = 37; }, false},
      {"parameter kind 18", [](Calendar& c) { c.b[C::P + 9] = 18; }, false},
      {"relationship type 12", [](Calendar& c) { c.b[C::P + 9] = 8; c.b[C::P + 10] = 12; }, true},
      {"relationship type 13", [](Calendar& c) { c.b[C::P + 9] = 8; c.b[C::P + 10] = 13; }, false},
      {"link relation 132", [](Calendar& c) { c.b[C::P + 9] = 16; c.b[C::P + 10] = 132; }, true},
      {"link relation 133", [](Calendar& c) { c.b[C::P + 9] = 16; c.b[C::P + 10] = 133; }, false},
      {"integer parameter not examined", [](Calendar& c) { c.b[C::P + 9] = 1; c.b[C::P + 10] = 0xEE; }, true},
      {"parameter text out of the window", [](Calendar& c) { put_text_at(c.b, C::P + 10, C::P + 13); }, false},
      {"parameter text not UTF-8", [](Calendar& c) { c.b[C::T] = 0xC3; c.b[C::T + 1] = 0x28; }, false},
      {"value kind 20", [](Calendar& c) { c.b[C::V] = 20; }, false},
      {"status 9", [](Calendar& c) { c.b[C::V] = 13; c.b[C::V + 1] = 9; }, true},
      {"status 10", [](Calendar& c) { c.b[C::V] = 13; c.b[C::V + 1] = 10; }, false},
      {"float not examined", [](Calendar& c) { c.b[C::V] = 7; c.b[C::V + 1] = 0xEE; }, true},
      {"date-time with year and zone",
       [](Calendar& c) {
         std::fill_n(c.b.begin() + C::V, 41, 0);
         c.b[C::V] = 3;
         c.b[C::V + 1] = 1;
         c.b[C::V + 14] = 1;
         c.b[C::V + 18] = 1;
       },
       true},
      {"date-time tag 2",
       [](Calendar& c) {
         std::fill_n(c.b.begin() + C::V, 41, 0);
         c.b[C::V] = 3;
         c.b[C::V + 6] = 2;
       },
       false},
      {"period with duration, negative",
       [](Calendar& c) {
         std::fill_n(c.b.begin() + C::V, 41, 0);
         c.b[C::V] = 6;
         c.b[C::V + 1] = 1;
         c.b[C::V + 20] = 1;
       },
       true},
      {"period duration sign 2",
       [](Calendar& c) {
         std::fill_n(c.b.begin() + C::V, 41, 0);
         c.b[C::V] = 6;
         c.b[C::V + 1] = 1;
         c.b[C::V + 20] = 2;
       },
       false},
      {"rule frequency 7", [](Calendar& c) { c.b[C::R] = 7; }, false},
      {"BYDAY weekday 7", [](Calendar& c) { c.b[C::B + 3] = 7; }, false},
      {"week start 7", [](Calendar& c) { c.b[C::R + 101] = 7; }, false},
      {"skip 3", [](Calendar& c) { c.b[C::R + 104] = 1; c.b[C::R + 105] = 3; }, false},
      {"rule overlapping the values", [](Calendar& c) { put_rel(c.b, C::V + 42, C::V - 50); }, false},
      {"rule after its holder", [](Calendar& c) { put_rel(c.b, C::V + 42, C::E); }, false},
      {"entries after the component list", [](Calendar& c) { put_rel(c.b, C::C + 9, C::ROOT); }, false},
      {"values before the parameters", [](Calendar& c) { c.list(C::E + 17, C::T, 1); }, false},
      {"children before the entries' end", [](Calendar& c) { c.list(C::C + 17, C::E, 0); }, false},
  };
  for (const Case& c : cases) {
    Calendar cal;
    c.change(cal);
    EXPECT_EQ(valid(cal.b, 8, check_v1_component_list), c.ok) << c.name;
  }
}

}  // namespace
}  // namespace v1::store
