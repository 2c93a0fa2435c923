// The groupware record decoders over archives laid out by hand from the
// stored layouts.
#include "source_v016/records_groupware.h"

#include <gtest/gtest.h>

#include <variant>

#include "source_v016/records.h"
#include "source_v016/archive_builder.h"
#include "support/hex.h"
#include "v016/store/aligned_bytes.h"

namespace source_v016 {
namespace {

using records::decode_groupware;
using testing::ArchiveBuilder;
using testing::Filler;
using testing::ListRef;
using testing::Rec;
using testing::TextRef;
using v016::store::Archive;
using v016::store::ArchiveVersion;

using Place = std::function<Filler(ArchiveBuilder&)>;

struct EntrySpec {
  uint8_t property = 2;
  std::string name;
  std::vector<Place> params;
  std::vector<Place> values;
};
struct CompSpec {
  uint8_t type = 0;
  std::string name;
  std::vector<EntrySpec> entries;
  std::vector<uint32_t> children;
};

ListRef put_entries(ArchiveBuilder& b, const std::vector<EntrySpec>& entries) {
  return b.list(entries.size(), 28, 4, [&](std::size_t i) -> Filler {
    const EntrySpec& e = entries[i];
    std::optional<TextRef> name;
    if (e.property == 2) name = b.text(e.name);
    const ListRef params = b.list(e.params.size(), 48, 8, [&](std::size_t k) { return e.params[k](b); });
    const ListRef values = b.list(e.values.size(), 56, 8, [&](std::size_t k) { return e.values[k](b); });
    const uint8_t property = e.property;
    return [=](Rec& r) {
      r.u8(0, property);
      if (name) r.text(4, *name);
      r.list(12, params);
      r.list(20, values);
    };
  });
}

ListRef put_components(ArchiveBuilder& b, const std::vector<CompSpec>& comps) {
  return b.list(comps.size(), 28, 4, [&](std::size_t i) -> Filler {
    const CompSpec& c = comps[i];
    std::optional<TextRef> name;
    if (c.type == 0) name = b.text(c.name);
    const ListRef entries = put_entries(b, c.entries);
    std::string kids;
    for (uint32_t k : c.children) kids.append(reinterpret_cast<const char*>(&k), 4);
    const ListRef children{b.raw(kids, 4), static_cast<uint32_t>(c.children.size())};
    const uint8_t type = c.type;
    return [=](Rec& r) {
      r.u8(0, type);
      if (name) r.text(4, *name);
      r.list(12, entries);
      r.list(20, children);
    };
  });
}

Place text_value(std::string s) {
  return [s](ArchiveBuilder& b) -> Filler {
    const TextRef t = b.text(s);
    return [t](Rec& r) {
      r.u8(0, 9);
      r.text(4, t);
    };
  };
}

// A UTC date-time value, boxed.
Place utc_value(uint16_t year, uint8_t month, uint8_t day, uint8_t hour) {
  return [=](ArchiveBuilder& b) -> Filler {
    const std::size_t pos = b.boxed(20, 2, [&](Rec& r) {
      r.u8(0, 1);
      r.u16(2, year);
      const uint8_t parts[] = {month, day, hour, 0, 0, 0, 0};
      for (std::size_t i = 0; i < 7; ++i) {
        r.u8(4 + 2 * i, 1);
        r.u8(5 + 2 * i, parts[i]);
      }
    });
    return [pos](Rec& r) {
      r.u8(0, 3);
      r.rel(4, pos);
    };
  };
}

Place enum_value(uint8_t kind, uint8_t octet) {
  return [=](ArchiveBuilder&) -> Filler {
    return [=](Rec& r) {
      r.u8(0, kind);
      r.u8(1, octet);
    };
  };
}

Place enum_param(uint8_t name, uint8_t kind, uint8_t octet) {
  return [=](ArchiveBuilder&) -> Filler {
    return [=](Rec& r) {
      r.u8(0, name);
      r.u8(16, kind);
      r.u8(17, octet);
    };
  };
}

ListRef no_tags(ArchiveBuilder& b) { return b.list(0, 24, 4, {}); }

Archive archive_of(const ArchiveBuilder& b, bool trusted) {
  Archive a;
  a.payload = v016::store::AlignedBytes::copy_of(v016::store::ByteView(b.bytes));
  a.version = trusted ? ArchiveVersion::hashed(0) : ArchiveVersion::unversioned();
  return a;
}

template <class T>
T decoded(model::Collection collection, const ArchiveBuilder& b, uint32_t id = 1) {
  auto object = decode_groupware(collection, archive_of(b, false), id);
  EXPECT_TRUE(object) << (object ? "" : object.error().message());
  if (!object) return T{};
  // A trusted value (with a check value) decodes the same way unchecked.
  auto trusted = decode_groupware(collection, archive_of(b, true), id);
  EXPECT_TRUE(trusted);
  if (trusted) {
    EXPECT_EQ(std::get<T>(trusted->value), std::get<T>(object->value));
  }
  return std::get<T>(object->value);
}

// A calendar with one preference whose zone tag and value are given.
ArchiveBuilder calendar_with_zone(uint8_t tag, uint16_t zone) {
  ArchiveBuilder b;
  const TextRef name = b.text("Personal calendar");
  const ListRef prefs = b.list(1, 64, 4, [&](std::size_t) -> Filler {
    const TextRef pref_name = b.text("Mine");
    std::optional<ListRef> custom;
    if (tag == 1) {
      custom = put_components(b, {{6, "", {{26, "", {}, {text_value("Europe/Lisbon")}}}, {}}});
    }
    const ListRef alerts = b.list(1, 36, 4, [&](std::size_t) -> Filler {
      return [](Rec& r) {
        r.text(0, TextRef{"alert", 0});
        r.u8(8, 1);
        r.u32(24, 15);  // minutes (the duration record starts at 8)
        r.u16(32, 7);
      };
    });
    return [=](Rec& r) {
      r.u32(0, 42);
      r.text(4, pref_name);
      r.u8(12, 1);
      r.text(16, TextRef{"blue", 0});
      r.u32(24, 9);
      r.u16(40, 3);
      r.u8(44, tag);
      if (tag == 0) r.u16(46, zone);
      if (custom) r.list(48, *custom);
      r.list(56, alerts);
    };
  });
  const ListRef acls = b.list(1, 16, 8, [](std::size_t) -> Filler {
    return [](Rec& r) {
      r.u32(0, 5);
      r.u64(8, 0x1F);
    };
  });
  const ListRef tags = b.list(3, 24, 4, [&](std::size_t i) -> Filler {
    if (i == 0) {
      const TextRef element = b.text("D:displayname");
      return [element](Rec& r) {
        r.u8(0, 0);
        r.text(4, element);
      };
    }
    if (i == 1) {
      return [](Rec& r) {
        r.u8(0, 2);
        r.text(4, TextRef{"Work", 0});
      };
    }
    return [](Rec& r) { r.u8(0, 1); };
  });
  Rec root = b.root(56, 8);
  root.text(0, name);
  root.list(8, prefs);
  root.list(16, acls);
  root.u64(24, 6);
  root.list(32, tags);
  root.u64(40, 1000);
  root.u64(48, 2000);
  b.append(root);
  return b;
}

TEST(GroupwareRecords, Calendar) {
  const auto c = decoded<records::Calendar>(model::Collection::Calendar, calendar_with_zone(0, 433), 4);
  EXPECT_EQ(c.document_id, 4u);
  EXPECT_EQ(c.name, "Personal calendar");
  ASSERT_EQ(c.preferences.size(), 1u);
  const auto& p = c.preferences[0];
  EXPECT_EQ(p.account_id, 42u);
  EXPECT_EQ(p.name, "Mine");
  EXPECT_EQ(p.description, "blue");
  EXPECT_EQ(p.color, std::nullopt);
  EXPECT_EQ(p.sort_order, 9u);
  EXPECT_EQ(p.flags, 3u);
  EXPECT_EQ(p.time_zone, "Europe/Berlin");
  EXPECT_EQ(p.default_alerts, (std::vector<records::DefaultAlert>{{"alert", "-PT15M", 7}}));
  EXPECT_EQ(c.acls, (std::vector<records::AclEntry>{{5, 0x1F}}));
  EXPECT_EQ(c.supported_components, 6u);
  using K = DeadPropertyTag::Kind;
  EXPECT_EQ(c.dead_properties, (std::vector<DeadPropertyTag>{{K::Start, "D:displayname", std::nullopt},
                                                             {K::Text, "Work", std::nullopt},
                                                             {K::End, "", std::nullopt}}));
  EXPECT_EQ(c.timestamps, (records::Timestamps{1000, 2000}));

  EXPECT_EQ(decoded<records::Calendar>(model::Collection::Calendar, calendar_with_zone(2, 0)).preferences[0].time_zone,
            std::nullopt);
  const auto custom = decoded<records::Calendar>(model::Collection::Calendar, calendar_with_zone(1, 0));
  EXPECT_EQ(custom.preferences[0].custom_time_zone, "BEGIN:VTIMEZONE\r\nTZID:Europe/Lisbon\r\nEND:VTIMEZONE\r\n");
}

TEST(GroupwareRecords, StoredZoneNames) {
  struct Case {
    uint16_t value;
    std::optional<std::string> name;
  } cases[] = {
      {0, "Africa/Abidjan"},         {433, "Europe/Berlin"},        {592, "Etc/UTC"},
      {596, "Zulu"},                 {597, std::nullopt},           {600, std::nullopt},
      {0x8000 | 1440, "Etc/UTC"},    {0x8000 | 1380, "Etc/GMT+1"},  {0x8000 | 1500, "Etc/GMT-1"},
      {0x8000 | 1140, "Etc/GMT+5"},  {0x8000 | 1800, "Etc/GMT-6"},  {0x8000 | 1381, "Etc/UTC"},
      {0x8000, std::nullopt},        {0x8000 | 2880, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(records::stored_zone_name(c.value), c.name) << c.value;
}

TEST(GroupwareRecords, AnUnknownZoneIsReportedAndTheBatchGoesOn) {
  std::vector<records::ReadResult> values;
  values.push_back({1, archive_of(calendar_with_zone(0, 600), false)});
  values.push_back({2, archive_of(calendar_with_zone(0, 424), false)});
  auto r = records::decode(v016::store::Store(), 1, model::Collection::Calendar, std::move(values), std::nullopt);
  ASSERT_TRUE(r) << r.error().message();
  ASSERT_EQ(r->batch.size(), 1u);
  EXPECT_EQ(r->batch.objects[0].document_id, 2u);
  ASSERT_EQ(r->items.size(), 1u);
  EXPECT_EQ(r->items[0].message, "cannot read the v0.16 object: invalid v0.16 data: unknown time zone id 600");
  EXPECT_EQ(r->items[0].object, model::ReportObject::document(model::Collection::Calendar, 1));
}

// An event: calendar data, one per-account setting holding a property and
// an alarm, optional fields as given.
ArchiveBuilder event(uint8_t component_type, uint8_t display_tag) {
  ArchiveBuilder b;
  const ListRef names = b.list(1, 12, 4, [](std::size_t) -> Filler {
    return [](Rec& r) {
      r.text(0, TextRef{"a.ics", 0});
      r.u32(8, 3);
    };
  });
  const ListRef data = put_components(
      b, {{1, "", {{6, "", {}, {text_value("2.0")}}}, {1}},
          {component_type, "X-THING",
           {{18, "", {}, {text_value("Lunch, with friends")}},
            {22, "", {}, {utc_value(2024, 1, 15, 12)}},
            {31, "", {enum_param(15, 9, 0), enum_param(16, 2, 1)}, {text_value("mailto:a@example.com")}},
            {25, "", {}, {enum_value(14, 1)}}},
           {}}});
  const ListRef l32 = b.list(0, 20, 4, {});
  const ListRef l40 = b.list(0, 32, 8, {});
  const ListRef settings = b.list(1, 24, 4, [&](std::size_t) -> Filler {
    const ListRef entries = put_entries(b, {{2, "X-COLOR", {}, {text_value("red")}}});
    const ListRef comps = put_components(b, {{7, "", {{42, "", {}, {enum_value(15, 1)}}}, {}}});
    return [=](Rec& r) {
      r.u32(0, 42);
      r.u16(4, 2);
      r.list(8, entries);
      r.list(16, comps);
    };
  });
  const ListRef tags = no_tags(b);
  Rec root = b.root(112, 8);
  root.list(0, names);
  root.u8(8, display_tag);
  root.text(12, TextRef{"Lunch", 0});
  root.list(24, data);
  root.list(32, l32);
  root.list(40, l40);
  root.list(64, settings);
  root.u16(72, 5);
  root.list(76, tags);
  root.u32(84, 77);
  root.u64(88, 10);
  root.u64(96, 20);
  root.u8(104, 1);
  root.u32(108, 99);
  b.append(root);
  return b;
}

TEST(GroupwareRecords, CalendarEvent) {
  const auto e = decoded<records::CalendarEvent>(model::Collection::CalendarEvent, event(2, 1));
  EXPECT_EQ(e.hrefs, (std::vector<records::Href>{{"a.ics", 3}}));
  EXPECT_EQ(e.display_name, "Lunch");
  EXPECT_EQ(e.icalendar,
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:Lunch\\, with friends\r\n"
            "DTSTART:20240115T120000Z\r\nATTENDEE;ROLE=CHAIR;RSVP=TRUE:mailto:a@example.com\r\n"
            "TRANSP:TRANSPARENT\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  ASSERT_EQ(e.preferences.size(), 1u);
  EXPECT_EQ(e.preferences[0].account_id, 42u);
  EXPECT_EQ(e.preferences[0].icalendar, "X-COLOR:red\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nEND:VALARM\r\n");
  EXPECT_EQ(e.flags, 5u);
  EXPECT_EQ(e.number, 77u);
  EXPECT_EQ(e.schedule_tag, 99u);
  // A component of kind 0 keeps its own name.
  EXPECT_NE(decoded<records::CalendarEvent>(model::Collection::CalendarEvent, event(0, 0))
                .icalendar.find("BEGIN:X-THING\r\n"),
            std::string::npos);
}

TEST(GroupwareRecords, InvalidArchivesAreUnreadable) {
  struct Case {
    const char* what;
    ArchiveBuilder bytes;
  } cases[] = {
      {"component type 16", event(16, 0)},
      {"option tag 2", event(2, 2)},
  };
  for (const auto& c : cases) {
    auto r = decode_groupware(model::Collection::CalendarEvent, archive_of(c.bytes, false), 1);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().error_class(), model::ErrorClass::Account) << c.what;
  }
  // A list pointing past its record.
  ArchiveBuilder b = calendar_with_zone(0, 1);
  const std::size_t root = b.bytes.size() - 56;
  b.bytes[root + 8] = 0x40;
  EXPECT_FALSE(decode_groupware(model::Collection::Calendar, archive_of(b, false), 1));
  ArchiveBuilder short_root;
  short_root.bytes.assign(50, 0);
  auto r = decode_groupware(model::Collection::Calendar, archive_of(short_root, true), 1);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message().find("Archive size mismatch, expected 56 bytes but got 50 bytes."), std::string::npos);
}

// An event whose calendar data is one component holding one entry.
ArchiveBuilder one_entry_event(uint8_t property, Place param, Place value) {
  ArchiveBuilder b;
  const ListRef names = b.list(0, 12, 4, {});
  const ListRef data = put_components(b, {{2, "", {{property, "X-P", {param}, {value}}}, {}}});
  const ListRef l32 = b.list(0, 20, 4, {});
  const ListRef l40 = b.list(0, 32, 8, {});
  const ListRef settings = b.list(0, 24, 4, {});
  const ListRef tags = b.list(1, 24, 4, [&](std::size_t) -> Filler {
    const TextRef attributes = b.text("xmlns:D=\"DAV:\"");
    return [attributes](Rec& r) {
      r.u8(0, 0);
      r.text(4, TextRef{"D:x", 0});
      r.u8(12, 1);
      r.text(16, attributes);
    };
  });
  Rec root = b.root(112, 8);
  root.list(0, names);
  root.list(24, data);
  root.list(32, l32);
  root.list(40, l40);
  root.list(64, settings);
  root.list(76, tags);
  b.append(root);
  return b;
}

TEST(GroupwareRecords, ArchivedFieldChecks) {
  struct Case {
    const char* what;
    uint8_t property;
    uint8_t param_name, param_kind, param_octet;
    uint8_t value_kind, value_octet;
    bool valid;
  } cases[] = {
      {"link relation 132", 31, 34, 16, 132, 14, 1, true},
      {"link relation 133", 31, 34, 16, 133, 14, 1, false},
      {"value type 16", 31, 22, 12, 16, 14, 1, true},
      {"value type 17", 31, 22, 12, 17, 14, 1, false},
      {"parameter name 36", 31, 36, 17, 0, 14, 1, true},
      {"parameter name 37", 31, 37, 17, 0, 14, 1, false},
      {"parameter kind 18", 31, 1, 18, 0, 14, 1, false},
      {"property 78", 78, 1, 17, 0, 14, 1, true},
      {"property 79", 79, 1, 17, 0, 14, 1, false},
      {"value kind 20", 31, 1, 17, 0, 20, 0, false},
      {"boolean 2", 31, 1, 17, 0, 1, 2, false},
      {"proximity 3", 31, 1, 17, 0, 19, 3, true},
      {"proximity 4", 31, 1, 17, 0, 19, 4, false},
  };
  for (const auto& c : cases) {
    const ArchiveBuilder b = one_entry_event(c.property, enum_param(c.param_name, c.param_kind, c.param_octet),
                                             enum_value(c.value_kind, c.value_octet));
    auto r = decode_groupware(model::Collection::CalendarEvent, archive_of(b, false), 1);
    EXPECT_EQ(r.has_value(), c.valid) << c.what;
    // The same bytes trusted are never read out of range either.
    auto trusted = decode_groupware(model::Collection::CalendarEvent, archive_of(b, true), 1);
    EXPECT_EQ(trusted.has_value(), c.valid) << c.what;
  }
  const auto e = decoded<records::CalendarEvent>(model::Collection::CalendarEvent,
                                                 one_entry_event(31, enum_param(34, 16, 132), enum_value(19, 3)));
  EXPECT_EQ(e.icalendar, "BEGIN:VEVENT\r\nATTENDEE;LINKREL=working-copy-of:DISCONNECT\r\nEND:VEVENT\r\n");
  EXPECT_EQ(e.dead_properties,
            (std::vector<DeadPropertyTag>{{DeadPropertyTag::Kind::Start, "D:x", "xmlns:D=\"DAV:\""}}));
}

TEST(GroupwareRecords, Notification) {
  for (uint8_t tag : {0, 1}) {
    ArchiveBuilder b;
    const ListRef data = put_components(b, {{3, "", {{18, "", {}, {text_value("Task")}}}, {}}});
    const TextRef who = b.text("someone@example.com");
    Rec root = b.root(56, 8);
    root.list(0, data);
    root.u8(8, 1);
    root.u32(12, 17);
    root.u8(16, tag);
    if (tag == 1) {
      root.text(20, who);
    } else {
      root.u32(20, 8);
    }
    root.u16(28, 2);
    root.u32(32, 3);
    b.append(root);
    const auto n = decoded<records::CalendarEventNotification>(model::Collection::CalendarEventNotification, b);
    EXPECT_EQ(n.icalendar, "BEGIN:VTODO\r\nSUMMARY:Task\r\nEND:VTODO\r\n");
    EXPECT_EQ(n.event_id, 17u);
    EXPECT_TRUE(n.flag);
    if (tag == 1) {
      EXPECT_EQ(n.changed_by, (std::variant<uint32_t, std::string>("someone@example.com")));
    } else {
      EXPECT_EQ(n.changed_by, (std::variant<uint32_t, std::string>(8u)));
    }
  }
}

TEST(GroupwareRecords, AddressBook) {
  ArchiveBuilder b;
  const TextRef name = b.text("Contacts");
  const ListRef prefs = b.list(1, 28, 4, [](std::size_t) -> Filler {
    return [](Rec& r) {
      r.u32(0, 42);
      r.text(4, TextRef{"Mine", 0});
      r.u32(24, 1);
    };
  });
  std::string numbers("\x01\x00\x00\x00\x02\x00\x00\x00", 8);
  const ListRef nums{b.raw(numbers, 4), 2};
  const ListRef tags = no_tags(b);
  const ListRef acls = b.list(0, 16, 8, {});
  Rec root = b.root(56, 8);
  root.text(0, name);
  root.list(8, prefs);
  root.list(16, nums);
  root.list(24, tags);
  root.list(32, acls);
  b.append(root);
  const auto book = decoded<records::AddressBook>(model::Collection::AddressBook, b);
  EXPECT_EQ(book.name, "Contacts");
  EXPECT_EQ(book.preferences, (std::vector<records::AddressBookPreference>{{42, "Mine", std::nullopt, 1}}));
  EXPECT_EQ(book.numbers, (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(book.acls.empty());
}

TEST(GroupwareRecords, AddressBookFromFixedBytes) {
  // One list item (the number 7) at 0, the root at 8: name "Book" inline,
  // empty preference, dead-property and access lists, time stamps.
  ArchiveBuilder b;
  const auto bytes = support::hex(
      "07 00 00 00 00 00 00 00"
      "42 6F 6F 6B FF FF FF FF F0 FF FF FF 00 00 00 00"
      "E8 FF FF FF 01 00 00 00 E4 FF FF FF 00 00 00 00"
      "E0 FF FF FF 00 00 00 00 08 07 06 05 04 03 02 01"
      "00 00 00 00 00 00 00 00");
  b.bytes.assign(bytes.begin(), bytes.end());
  const auto book = decoded<records::AddressBook>(model::Collection::AddressBook, b, 9);
  records::AddressBook want;
  want.document_id = 9;
  want.name = "Book";
  want.numbers = {7};
  want.timestamps = {0x0102030405060708, 0};
  EXPECT_EQ(book, want);
}

// A contact card with the given VERSION text (none: no VERSION entry) and a
// BDAY of month 5 and day 17.
ArchiveBuilder card(std::optional<std::string> version) {
  ArchiveBuilder b;
  const ListRef names = b.list(0, 12, 4, {});
  struct Spec {
    uint8_t property;
    std::function<Filler(ArchiveBuilder&)> value;
  };
  std::vector<Spec> specs;
  if (version) {
    specs.push_back({34, [v = *version](ArchiveBuilder&) -> Filler {
                       return [v](Rec& r) {
                         r.u8(0, 0);
                         r.text(4, TextRef{v, 0});
                       };
                     }});
  }
  specs.push_back({6, [](ArchiveBuilder& a) -> Filler {
                     const TextRef t = a.text("Jane Doe, PhD");
                     return [t](Rec& r) {
                       r.u8(0, 0);
                       r.text(4, t);
                     };
                   }});
  specs.push_back({10, [](ArchiveBuilder&) -> Filler {
                     return [](Rec& r) {
                       r.u8(0, 4);
                       r.u8(6, 1);
                       r.u8(7, 5);
                       r.u8(8, 1);
                       r.u8(9, 17);
                     };
                   }});
  const ListRef entries = b.list(specs.size(), 40, 4, [&](std::size_t i) -> Filler {
    const ListRef params = b.list(0, 32, 8, {});
    const ListRef values = b.list(1, 24, 8, [&](std::size_t) { return specs[i].value(b); });
    const uint8_t property = specs[i].property;
    return [=](Rec& r) {
      r.u8(12, property);
      r.list(24, params);
      r.list(32, values);
    };
  });
  const ListRef tags = no_tags(b);
  Rec root = b.root(64, 8);
  root.list(0, names);
  root.list(20, entries);
  root.list(28, tags);
  root.u32(56, 12);
  b.append(root);
  return b;
}

TEST(GroupwareRecords, ContactCardsAreWrittenInTheirVersion) {
  struct Case {
    std::optional<std::string> version;
    const char* text;
  } cases[] = {
      {std::nullopt, "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jane Doe\\, PhD\r\nBDAY:--0517\r\nEND:VCARD\r\n"},
      {"3.0", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Doe\\, PhD\r\nBDAY:--05-17\r\nEND:VCARD\r\n"},
      {"2.1", "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Jane Doe\\, PhD\r\nBDAY:--05-17\r\nEND:VCARD\r\n"},
      {"5.0", "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jane Doe\\, PhD\r\nBDAY:--0517\r\nEND:VCARD\r\n"},
  };
  for (const auto& c : cases) {
    const auto contact = decoded<records::ContactCard>(model::Collection::ContactCard, card(c.version));
    EXPECT_EQ(contact.vcard, c.text);
    EXPECT_EQ(contact.number, 12u);
  }
}

ArchiveBuilder file_node(uint32_t parent, uint8_t file_tag, uint8_t media_tag) {
  ArchiveBuilder b;
  const ListRef tags = no_tags(b);
  const ListRef acls = b.list(1, 16, 8, [](std::size_t) -> Filler {
    return [](Rec& r) {
      r.u32(0, 3);
      r.u64(8, 1);
    };
  });
  Rec root = b.root(112, 8);
  root.u32(0, parent);
  root.text(4, TextRef{"notes.md", 0});
  root.u8(24, file_tag);
  for (std::size_t i = 0; i < 32; ++i) root.u8(28 + i, static_cast<uint8_t>(i));
  root.u32(60, 1234);
  root.u8(64, media_tag);
  root.text(68, TextRef{"", 0});
  root.u8(76, 1);
  root.list(96, tags);
  root.list(104, acls);
  b.append(root);
  return b;
}

TEST(GroupwareRecords, FileNodes) {
  const auto file = decoded<records::FileNode>(model::Collection::FileNode, file_node(1, 1, 1));
  EXPECT_EQ(file.parent, 0u);
  EXPECT_EQ(file.name, "notes.md");
  ASSERT_TRUE(file.file);
  EXPECT_EQ(file.file->size, 1234u);
  EXPECT_EQ(file.file->media_type, "");
  EXPECT_EQ(file.file->blob_hash[31], 31);
  EXPECT_EQ(file.acls, (std::vector<records::AclEntry>{{3, 1}}));
  const auto object = decode_groupware(model::Collection::FileNode, archive_of(file_node(1, 1, 0), false), 1);
  ASSERT_TRUE(object);
  EXPECT_TRUE(object->has_content);
  EXPECT_EQ(object->blob_size, 1234u);
  EXPECT_EQ(std::get<records::FileNode>(object->value).file->media_type, std::nullopt);

  const auto folder = decoded<records::FileNode>(model::Collection::FileNode, file_node(0, 0, 7));
  EXPECT_EQ(folder.parent, std::nullopt);
  EXPECT_EQ(folder.file, std::nullopt);
}

}  // namespace
}  // namespace source_v016
