// The decoded objects of one collection as they travel from a source to a
// target: a source answers a page of objects as a batch, the collection copy
// cuts pages into batches that fit one target transaction, and the target
// converts and writes one batch at a time.
//
// A batch has one of eleven kinds, each fixing its collection, the blob its
// objects refer to and what an object adds to 256 bytes in the size
// estimate:
//
//   kind                          collection  blob                 added to 256
//   mailbox                       1           -                    -
//   calendar                      8           -                    -
//   address book                  10          -                    -
//   file node                     12          content, if any      -
//   identity                      3           -                    field[0] + field[1]
//   Sieve script                  5           script text          blob size
//   e-mail                        0           message              blob size + field[0]
//   e-mail submission             4           -                    -
//   calendar event                9           -                    2 * field[0]
//   calendar event notification   13          -                    2 * field[0]
//   contact card                  11          -                    2 * field[0]
//
// thread (2), pushSubscription (6) and principal (7) have no kind. Each
// object record carries its document id, the facts the operations below
// need (filled by the adapter that decoded it) and the decoded record: one
// alternative of ObjectValue per kind and store version, and one per kind
// for a record both versions store alike (model/records/common.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "model/blob.h"
#include "model/collection.h"
#include "model/records/v016/groupware.h"
#include "model/records/v016/mail.h"
#include "model/records/v1/groupware.h"
#include "model/records/v1/mail.h"

namespace model {

enum class ObjectKind : uint8_t {
  Mailbox = 0,
  Calendar = 1,
  AddressBook = 2,
  FileNode = 3,
  Identity = 4,
  SieveScript = 5,
  Email = 6,
  EmailSubmission = 7,
  CalendarEvent = 8,
  CalendarEventNotification = 9,
  ContactCard = 10,
};

inline constexpr std::size_t OBJECT_KIND_COUNT = 11;

// The collection of a kind.
Collection kind_collection(ObjectKind kind);

// The kind of a collection; none for thread, pushSubscription and principal.
std::optional<ObjectKind> kind_of(Collection c);

// The decoded record of a source object, as the source adapter of its
// store version read it; none (monostate) when an adapter hands on no
// record. The alternatives follow the kinds, version 0.16 first; an identity
// is stored alike by both versions and is one alternative.
using ObjectValue =
    std::variant<std::monostate, records::v016::Mailbox, records::v016::Calendar, records::v016::AddressBook,
                 records::v016::FileNode, records::Identity, records::v016::SieveScript, records::v016::Email,
                 records::v016::EmailSubmission, records::v016::CalendarEvent,
                 records::v016::CalendarEventNotification, records::v016::ContactCard, records::v1::MailboxRecord,
                 records::v1::CalendarRecord, records::v1::AddressBookRecord, records::v1::FileNodeRecord,
                 records::v1::SieveScriptRecord, records::v1::EmailRecord,
                 records::v1::EmailSubmissionRecord, records::v1::CalendarEventRecord,
                 records::v1::CalendarEventNotificationRecord, records::v1::ContactCardRecord>;

// One decoded source object.
struct SourceObject {
  SourceObject() = default;
  SourceObject(uint32_t id, bool content, ObjectValue decoded = {})
      : document_id(id), has_content(content), value(std::move(decoded)) {}

  uint32_t document_id = 0;
  // File nodes: whether the node carries file content (otherwise a folder).
  bool has_content = false;
  // The source adapter's decoded form of the object.
  ObjectValue value;

  // The decoded record when it is a `Record`, else null.
  template <class Record>
  const Record* get_if() const {
    return std::get_if<Record>(&value);
  }
  template <class Record>
  Record* get_if() {
    return std::get_if<Record>(&value);
  }
  template <class Record>
  bool holds() const {
    return std::holds_alternative<Record>(value);
  }

  // The blob the object refers to (message, script text, file content) and
  // its size in bytes; the size also counts in the estimate of a script or
  // an e-mail.
  std::optional<BlobHash> blob;
  uint64_t blob_size = 0;
  // The lengths of the object's variable-length fields that its kind counts
  // in the estimate (see the table above); the adapter chooses the fields.
  std::array<uint64_t, 2> field_lengths{};
  // File nodes: the folder holding the node, none at the top.
  std::optional<uint32_t> parent_id;
};

struct ObjectBatch {
  Collection collection = Collection::Email;
  std::vector<SourceObject> objects;

  // An empty batch of the kind.
  static ObjectBatch of_kind(ObjectKind kind);

  // None for a collection without a kind.
  std::optional<ObjectKind> kind() const { return kind_of(collection); }
  std::size_t size() const { return objects.size(); }
  bool empty() const { return objects.empty(); }
  // An empty batch of the same collection.
  ObjectBatch empty_like() const { return ObjectBatch{collection, {}}; }
  // Keeps the objects for which `keep` answers true, in order.
  void retain(const std::function<bool(const SourceObject&)>& keep);
  // Appends every document id, in batch order.
  void ids(std::vector<uint32_t>& out) const;
  std::optional<uint32_t> last_id() const;
  // Keeps the objects before `at`; answers the rest, in order, as a batch of
  // the same collection. `at` past the end counts as the end.
  ObjectBatch split_off(std::size_t at);

  // 256 plus what the kind counts; the sum saturates.
  static uint64_t object_estimate(std::optional<ObjectKind> kind, const SourceObject& object);
  // The sum of the object estimates, saturating.
  uint64_t estimated_bytes() const;
  // How many leading objects form one target transaction: none of an empty
  // batch; otherwise at most max(ops, 1), the first always, each further one
  // while the running sum of estimates stays at or below `bytes`.
  std::size_t count_fitting(uint64_t ops, uint64_t bytes) const;

  // The blob of every e-mail, Sieve script and file node with content, in
  // batch order; other kinds and folders give none.
  std::vector<BlobRef> blob_refs() const;
  // (blob hash, document id) of the same objects, in the same order.
  std::vector<std::pair<BlobHash, uint32_t>> blob_ids() const;
  // Removes the folders of a file-node batch; other kinds stay unchanged.
  void remove_folders();
};

}  // namespace model
