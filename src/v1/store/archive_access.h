// Access to the root record of an archived object inside an unpacked stored
// value. A payload whose check value was verified (forms 0 and 1) is trusted
// and only its length is tested; a payload without a check value (form 2) is
// validated by the archived type's own validator first. The root record is
// the last `root_size` bytes of the payload.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "v1/store/archive.h"

namespace v1::store {

// Checks a whole payload as an archive of one type; the error is the
// validator's message.
using PayloadCheck = std::function<std::expected<void, std::string>(ByteView payload)>;

struct ArchivedRef {
  Archive archive;  // keeps the payload alive
  std::size_t root_offset = 0;
  ByteView root(std::size_t root_size) const { return ByteView(archive.payload).subspan(root_offset, root_size); }
};

// The root sizes of the archived types.
namespace archived_root {
inline constexpr std::size_t kMailbox = 39;
inline constexpr std::size_t kEmailSubmission = 63;
inline constexpr std::size_t kIdentity = 50;
inline constexpr std::size_t kSieveScript = 99;
inline constexpr std::size_t kFileNode = 113;
inline constexpr std::size_t kAddressBook = 49;
inline constexpr std::size_t kContactCard = 51;
inline constexpr std::size_t kCalendarEvent = 68;
inline constexpr std::size_t kGroupwareRecord = 48;
inline constexpr std::size_t kCalendarEventNotification = 56;
inline constexpr std::size_t kCalendar = 49;
}  // namespace archived_root

Result<ArchivedRef> access(Archive archive, std::size_t root_size, const PayloadCheck& validate);

}  // namespace v1::store
