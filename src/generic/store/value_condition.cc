#include "generic/store/value_condition.h"

#include "platform/codec/fixed.h"
#include "platform/hash/xxh3.h"

namespace generic::store {

bool ValueCondition::matches(ByteView value) const {
  using platform::codec::decode_fixed_be;
  const std::size_t n = value.size();
  switch (kind) {
    case Kind::LastU32:
      return n >= 4 && decode_fixed_be<uint32_t>(value.data() + n - 4) == static_cast<uint32_t>(number);
    case Kind::LastU64:
      return n >= 8 && decode_fixed_be<uint64_t>(value.data() + n - 8) == number;
    case Kind::Hash:
      return platform::hash::xxh3_64(value) == number;
    case Kind::ArchiveCheck:
      switch (form) {
        case ArchiveForm::WithNumber:
          return n >= 13 && decode_fixed_be<uint32_t>(value.data() + n - 13) == static_cast<uint32_t>(number);
        case ArchiveForm::Plain:
          return n >= 5 && decode_fixed_be<uint32_t>(value.data() + n - 5) == static_cast<uint32_t>(number);
        case ArchiveForm::NoCheck:
          return false;
      }
      return false;
    case Kind::Exists:
      return true;
    case Kind::Absent:
      return false;
  }
  return false;
}

}  // namespace generic::store
