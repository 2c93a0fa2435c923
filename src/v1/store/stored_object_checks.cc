#include "v1/store/stored_object_checks.h"

#include <functional>
#include <string>

#include "v1/store/archive_checks.h"

namespace v1::store {
namespace {


void stored_optional_text(ArchiveValidator& v, std::size_t pos) {
  if (v.optional(pos)) v.string(pos + 1);
}

void check_stored_sieve_script(ArchiveValidator& v, std::size_t r) {
  v.string(r);
  v.tag(r + 44, 1);
  if (v.ok() && v.u8(r + 44) == 1) {
    v.boolean(r + 45);
    v.boolean(r + 54);
    for (std::size_t text : {63u, 72u, 81u}) stored_optional_text(v, r + text);
  }
  v.plain_list(r + 90, 1, 1);
}

void check_stored_calendar(ArchiveValidator& v, std::size_t r) {
  v.string(r);
  v.list(r + 8, 53, 1, [&](std::size_t e) {
    v.string(e + 4);
    stored_optional_text(v, e + 12);
    stored_optional_text(v, e + 25);
    v.tag(e + 36, 2);
    if (v.ok() && v.u8(e + 36) == 1) check_v1_component_list(v, e + 37);
    v.list(e + 45, 31, 1, [&](std::size_t a) {
      v.string(a);
      v.boolean(a + 8);
    });
  });
  v.plain_list(r + 16, 12, 1);
}

void check_stored_text_list(ArchiveValidator& v, std::size_t pos) {
  v.list(pos, 12, 1, [&](std::size_t e) { v.string(e); });
}

void check_stored_calendar_event(ArchiveValidator& v, std::size_t r) {
  check_stored_text_list(v, r);
  v.string(r + 8);
  stored_optional_text(v, r + 16);
  v.boolean(r + 63);
}

void check_stored_address_book(ArchiveValidator& v, std::size_t r) {
  v.string(r);
  v.list(r + 8, 25, 1, [&](std::size_t e) {
    v.string(e + 4);
    stored_optional_text(v, e + 12);
  });
  v.plain_list(r + 16, 4, 1);
  v.plain_list(r + 25, 12, 1);
}

void check_stored_contact_card(ArchiveValidator& v, std::size_t r) {
  check_stored_text_list(v, r);
  v.string(r + 8);
  stored_optional_text(v, r + 16);
}

void check_stored_file_node(ArchiveValidator& v, std::size_t r) {
  v.string(r + 4);
  v.tag(r + 12, 2);
  if (v.ok() && v.u8(r + 12) == 1) {
    stored_optional_text(v, r + 49);
    v.boolean(r + 58);
  } else if (v.ok() && v.u8(r + 12) == 2) {
    v.string(r + 13);
  }
  v.plain_list(r + 97, 4, 1);
  v.plain_list(r + 105, 12, 1);
}

void check_stored_event_notification(ArchiveValidator& v, std::size_t r) {
  v.boolean(r);
  stored_optional_text(v, r + 5);
  v.plain_list(r + 14, 4, 1);
  v.plain_list(r + 22, 4, 1);
}

StoredObjectCheck stored_check_of(std::size_t root_size, void (*check)(ArchiveValidator&, std::size_t)) {
  return {root_size, [root_size, check](ByteView payload) -> std::expected<void, std::string> {
            ArchiveValidator v(payload);
            std::size_t root = 0;
            if (v.root(root_size, 1, root)) check(v, root);
            if (!v.ok()) return std::unexpected(std::string("failed without error information"));
            return {};
          }};
}

}  // namespace

std::optional<StoredObjectCheck> stored_object_check(uint8_t collection) {
  switch (collection) {
    case 5: return stored_check_of(archived_root::kSieveScript, check_stored_sieve_script);
    case 8: return stored_check_of(archived_root::kCalendar, check_stored_calendar);
    case 9: return stored_check_of(archived_root::kCalendarEvent, check_stored_calendar_event);
    case 10: return stored_check_of(archived_root::kAddressBook, check_stored_address_book);
    case 11: return stored_check_of(archived_root::kContactCard, check_stored_contact_card);
    case 12: return stored_check_of(archived_root::kFileNode, check_stored_file_node);
    case 13: return stored_check_of(archived_root::kCalendarEventNotification, check_stored_event_notification);
    default: return std::nullopt;
  }
}

}  // namespace v1::store
