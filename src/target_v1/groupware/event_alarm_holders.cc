#include "target_v1/groupware/event_alarm_holders.h"

#include "platform/codec/fixed.h"
#include "target_v1/groupware/event_record.h"
#include "v1/groupware/checked_archive_reader.h"

namespace target_v1::groupware {
namespace {

// The user list at root offset 40; 20-byte entries (account u32 at 0,
// property list at 12) of 32-byte property entries (value u32 at 0, code
// u16 at 4).
constexpr std::size_t kUsersAt = 40;
constexpr std::size_t kUserSize = 20;
constexpr std::size_t kUserPropertySize = 32;

}  // namespace

std::optional<std::vector<v1::groupware::calendar::schedule::TaskRef>> stored_alarm_holders(
    v1::store::ByteView event_data, uint32_t owner) {
  using v1::groupware::calendar::schedule::TaskRef;
  std::vector<TaskRef> out{{TaskRef::Kind::Owner, 0}};
  if (event_data.size() < kEventDataRoot) return std::nullopt;
  const v1::groupware::CheckedArchiveReader r(event_data);
  const std::size_t root = event_data.size() - kEventDataRoot;
  auto users = r.list(root + kUsersAt, kUserSize);
  if (!users) return std::nullopt;
  for (std::size_t i = 0; i < users->second; ++i) {
    const std::size_t u = users->first + i * kUserSize;
    auto entries = r.list(u + 12, kUserPropertySize);
    if (!entries) return std::nullopt;
    const uint32_t account = r.u32(u);
    if (account == owner) continue;
    bool holds = false;
    for (std::size_t k = 0; k < entries->second && !holds; ++k) {
      const std::size_t e = entries->first + k * kUserPropertySize;
      const uint16_t code = platform::codec::decode_fixed_le<uint16_t>(event_data.data() + e + 4);
      holds = (r.u32(e) == 0 && (code & 0x1) != 0) || (code & 0x10) != 0;
    }
    if (holds) out.push_back({TaskRef::Kind::Account, account});
  }
  return out;
}

}  // namespace target_v1::groupware

#include "adapter_v1/store_error.h"
#include "v1/groupware/stored_records.h"
#include "v1/store/archive_access.h"

namespace target_v1::groupware {

model::Result<void> clean_up_previous_alarms(const writer::WriteContext& context, writer::ObjectWriteBatch& batch,
                                             uint32_t document_id, const ExistingPair& previous) {
  auto opened = v1::store::access(previous.record, v1::store::archived_root::kCalendarEvent,
                                  [](v1::store::ByteView payload) -> std::expected<void, std::string> {
                                    auto size = v1::groupware::stored_event_record_size(payload);
                                    if (!size) return std::unexpected(size.error());
                                    return {};
                                  });
  if (!opened) return std::unexpected(adapter_v1::from_v1_store(std::move(opened.error()).caused_by(TW_TRC_LOCATION)));
  const v1::store::ByteView record(opened->archive.payload);
  const auto flags = platform::codec::decode_fixed_le<uint16_t>(record.data() + opened->root_offset + 61);
  if ((flags & 0x20) == 0) return {};
  using v1::groupware::calendar::schedule::TaskRef;
  std::vector<TaskRef> holders{{TaskRef::Kind::Owner, 0}};
  if (previous.second) {
    auto read = stored_alarm_holders(v1::store::ByteView(previous.second->payload), context.account_id);
    if (!read) {
      return std::unexpected(adapter_v1::from_v1_store(
          std::move(v1::store::with_value(v1::store::Error(v1::trc::StoreEvent::DataCorruption),
                                          v1::store::ByteView(previous.second->payload)))
              .caused_by(TW_TRC_LOCATION)));
    }
    holders = std::move(*read);
  }
  v1::groupware::calendar::schedule::PendingTasks pending;
  auto withdrawn = v1::groupware::calendar::schedule::step(holders, batch.batch, pending, context.account_id,
                                                           document_id, context.store);
  if (!withdrawn) return std::unexpected(adapter_v1::from_v1_store(std::move(withdrawn.error())));
  return {};
}

}  // namespace target_v1::groupware
