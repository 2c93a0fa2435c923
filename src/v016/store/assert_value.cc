#include "v016/store/assert_value.h"

#include "generic/store/value_condition.h"

namespace v016::store {
namespace {

generic::store::ValueCondition shared_form(const AssertValue& a) {
  using Shared = generic::store::ValueCondition;
  switch (a.kind) {
    case AssertValue::Kind::Archive:
      switch (a.archive.kind) {
        case ArchiveVersion::Kind::Versioned:
          return Shared::archive_check(a.archive.check, Shared::ArchiveForm::WithNumber);
        case ArchiveVersion::Kind::Hashed:
          return Shared::archive_check(a.archive.check, Shared::ArchiveForm::Plain);
        case ArchiveVersion::Kind::Unversioned:
          return Shared::archive_check(0, Shared::ArchiveForm::NoCheck);
      }
      break;
    case AssertValue::Kind::U32:
      return Shared::last_u32(static_cast<uint32_t>(a.number));
    case AssertValue::Kind::U64:
      return Shared::last_u64(a.number);
    case AssertValue::Kind::Hash:
      return Shared::hash(a.number);
    case AssertValue::Kind::Some:
      return Shared::exists();
    case AssertValue::Kind::None:
      return Shared::absent();
  }
  return Shared::absent();
}

}  // namespace

bool AssertValue::matches(std::optional<ByteView> stored) const {
  if (!stored) return kind == Kind::None;
  return shared_form(*this).matches(*stored);
}

}  // namespace v016::store
