// The WebDAV dead properties of one groupware object (calendar, event,
// address book, card, file node) as the version 1 metadata container that
// object keeps, and the plan of what the object's writer must store.
//
// The events are rebuilt into property trees (dead_property_parser.h), each
// put into a fresh container with the version 1 checks, the file node's
// display name added as {DAV:}displayname, and the container held to the
// Metadata limits of the target. What version 1 cannot take is left out with
// a warning in the writer's report list; the conversion fails only when the
// stored container cannot be read or the account's principal not be found.
//
// The writer hands every plan but Untouched to the metadata store step,
// which writes nothing (Unchanged), removes the stored container (Delete) or
// writes `container` (Store).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/collection.h"
#include "model/dead_property_event.h"
#include "model/report_item.h"
#include "model/result.h"
#include "v1/common/config/mail_store.h"
#include "v1/common/server.h"
#include "v1/store/store.h"
#include "v1/trc/error.h"

namespace target_v1::dead {

// The container limits of the target's Metadata settings.
struct MetadataLimits {
  uint64_t max_entry_size = 8192;  // encoded value of one property
  uint64_t max_size = 65536;       // encoded container
  uint64_t max_entries = 128;

  static MetadataLimits of(const v1::common::config::MetadataConfig& config) {
    return {config.max_entry_size, config.max_size, config.max_entries};
  }
};

// The account's principal as the store step charges it.
struct PrincipalIds {
  uint32_t id = 0;
  std::optional<uint32_t> tenant;
};

// What the conversion reads of the target: the data store, the limits and
// the principal lookup. `of` takes them from the started server stage.
struct MetadataTarget {
  v1::store::Store store;
  MetadataLimits limits;
  std::function<std::expected<PrincipalIds, v1::trc::Error>(uint32_t account_id)> principal;

  // The limits of `server.core` (the defaults when it has none) and
  // Server::principal.
  static MetadataTarget of(const v1::common::Server& server, v1::store::Store store);
};

// One object of a writer's batch.
struct DeadPropertyObject {
  uint32_t account_id = 0;
  uint32_t document_id = 0;
  // Calendar, CalendarEvent, AddressBook, ContactCard or FileNode.
  model::Collection collection = model::Collection::Calendar;
  // The writer found a previous version of the object in the target: its
  // stored container is read and compared.
  bool existing = false;
  // File nodes only: the node's display name.
  std::optional<std::string> display_name;
  std::span<const model::DeadPropertyEvent> events;
};

// A container limit the new container exceeds; its debug text is the one
// reports show ("Entries { count: 129, max: 128 }").
struct LimitError {
  enum class Kind : uint8_t { ContainerSize, Entries };
  Kind kind = Kind::Entries;
  uint64_t count = 0;  // the container's length or entry count
  uint64_t max = 0;
  std::string debug_text() const;
};

struct MetadataPlan {
  enum Outcome : uint8_t {
    Untouched = 0,  // no events, no display name, nothing stored: skip the store step
    Unchanged = 1,  // the stored container is already right (or there is none either way)
    Delete = 2,     // remove the stored container
    Store = 3,      // write `container`
  };
  // The store step records no change entry for these writes.
  static constexpr uint8_t kChangeMode = 4;

  Outcome outcome = Untouched;
  // Store only: the new container's encoding, entry count and kinds byte.
  std::vector<uint8_t> container;
  uint64_t container_entries = 0;
  uint8_t container_kinds = 0;
  // The container stored before, when there is one.
  bool previous_present = false;
  uint32_t previous_size = 0;  // the stored value's length, capped at 2^32 - 1
  uint32_t previous_check = 0;
  uint8_t previous_kinds = 0;
  uint8_t change_mode = kChangeMode;
  // Delete and Store: the account's principal.
  uint32_t principal_id = 0;
  std::optional<uint32_t> tenant;
  model::Collection collection = model::Collection::Calendar;
  // The container the object ends with: its kinds byte (0x02, or 0 without
  // one) and summary bits (0x1 other metadata, 0x2 a dead property other
  // than {DAV:}displayname, 0x4 {DAV:}displayname).
  uint8_t kinds = 0;
  uint8_t summary = 0;
};

// Appends the warnings about left-out properties to `reports`, also when it
// then fails on the principal lookup.
model::Result<MetadataPlan> convert_dead_properties(const MetadataTarget& target, const DeadPropertyObject& object,
                                                    std::vector<model::ReportItem>& reports);

}  // namespace target_v1::dead
