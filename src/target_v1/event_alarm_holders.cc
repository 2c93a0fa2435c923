#include "target_v1/event_alarm_holders.h"

#include "platform/codec/fixed.h"
#include "target_v1/event_record.h"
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
