// The message data value: where a message is filed, its keywords, thread,
// size and times, and the change id of the commit that wrote it.
//
//   value    := count:leb64 (mailbox:leb32 uid:leb32){count} thread_id:leb32
//               size:leb32 number:leb64 signed:zigzag32-leb32 word:u32be
//               (length:leb64 keyword:bytes)* change_id:u64be
//
// There is no keyword count: keywords follow one another until exactly 8
// bytes remain. The value is written at commit, since it embeds the batch's
// change id and, on request, ids the commit assigns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "v1/common/storage/index_builder.h"
#include "v1/store/operation.h"
#include "v1/store/store_error.h"
#include "v1/store/write_batch.h"

namespace v1::email {

struct MailboxUid {
  uint32_t mailbox_id = 0;
  uint32_t uid = 0;  // 0 in a value to write: assigned at commit
  friend bool operator==(const MailboxUid&, const MailboxUid&) = default;
};

// A list of mailboxes with room for two inside the value itself.
class MailboxList {
 public:
  static constexpr std::size_t kInline = 2;
  MailboxList() = default;
  MailboxList(std::initializer_list<MailboxUid> items);

  void reserve(std::size_t n);
  void push_back(MailboxUid m);
  std::size_t size() const { return spilled_ ? heap_.size() : inline_size_; }
  bool is_inline() const { return !spilled_; }
  std::span<const MailboxUid> items() const;
  const MailboxUid* begin() const { return items().data(); }
  const MailboxUid* end() const { return items().data() + size(); }
  const MailboxUid& operator[](std::size_t i) const { return items()[i]; }
  friend bool operator==(const MailboxList& a, const MailboxList& b);

 private:
  std::array<MailboxUid, kInline> inline_{};
  uint8_t inline_size_ = 0;
  bool spilled_ = false;
  std::vector<MailboxUid> heap_;
};

struct MessageData {
  std::vector<std::string> keywords;  // custom keyword texts
  MailboxList mailboxes;
  uint64_t number = 0;          // received time, Unix seconds
  uint64_t change_id = 0;
  uint32_t keyword_word = 0;    // bit n-1: system keyword n; plus the attachment bits
  uint32_t thread_id = 0;
  uint32_t size = 0;
  int32_t signed_number = 0;    // sent time minus received time
  friend bool operator==(const MessageData&, const MessageData&) = default;

  // Fails with "store.data-corruption" (empty key, the value) on any
  // malformed input.
  static v1::store::Result<MessageData> deserialize(v1::store::ByteView stored);

  // The message's index items, in this order:
  //   Value     property 91: the current Unix time, u64be (0 before 1970),
  //             only when a mailbox id is 1 or 2 (else no value)
  //   Quota     the size
  //   Counter   0
  //   LogItem   sync collection 0, prefix id(number, thread_id)
  //   LogContainerProperty  sync collection 1: id(number, thread_id)
  //   LogContainerProperty  sync collection 0: a known id per mailbox, in order
  // id(number, value) is a known id for number 0, the assigned id of slot
  // `value` for 1, and none otherwise.
  std::vector<v1::common::storage::IndexItem> index_items(uint32_t number, uint32_t thread_id) const;
};

// The value handed to a batch: MessageData whose change id, thread id and
// zero uids may be filled at commit.
class MessageDataValue final : public v1::store::CommitValue {
 public:
  MessageData data;                   // data.change_id is not used
  std::optional<uint64_t> change_id;  // else the batch's change id
  bool thread_id_from_batch = false;
  uint32_t thread_id_index = 0;
  uint32_t first_uid_index = 0;
  uint32_t uid_count = 0;

  // Fails with "store.unexpected-error", reason "No change id was allocated
  // for this message", when neither the value nor the batch has a change id.
  v1::store::Result<Output> serialize_at_commit(const v1::store::AssignedIds& ids) const override;
  // 88 + sum(keyword length + 1) + 8 per mailbox beyond the second.
  std::size_t size_hint() const override;
};

// Appends the value under property field 50 of the batch's current document.
void set_commit_value(v1::store::WriteBatch& batch, MessageDataValue value);

}  // namespace v1::email
