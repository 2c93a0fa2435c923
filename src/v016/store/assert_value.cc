#include "v016/store/assert_value.h"

#include "v1/store/assert_value.h"

namespace v016::store {
namespace {

v1::store::AssertValue shared_form(const AssertValue& a) {
  using V1 = v1::store::AssertValue;
  switch (a.kind) {
    case AssertValue::Kind::Archive:
      switch (a.archive.kind) {
        case ArchiveVersion::Kind::Versioned:
          return V1::archive_check(a.archive.check, V1::ArchiveForm::WithNumber);
        case ArchiveVersion::Kind::Hashed:
          return V1::archive_check(a.archive.check, V1::ArchiveForm::Plain);
        case ArchiveVersion::Kind::Unversioned:
          return V1::archive_check(0, V1::ArchiveForm::NoCheck);
      }
      break;
    case AssertValue::Kind::U32:
      return V1::last_u32(static_cast<uint32_t>(a.number));
    case AssertValue::Kind::U64:
      return V1::last_u64(a.number);
    case AssertValue::Kind::Hash:
      return V1::hash(a.number);
    case AssertValue::Kind::Some:
      return V1::exists();
    case AssertValue::Kind::None:
      return V1::absent();
  }
  return V1::absent();
}

}  // namespace

bool AssertValue::matches(std::optional<ByteView> stored) const {
  if (!stored) return kind == Kind::None;
  return shared_form(*this).matches(*stored);
}

}  // namespace v016::store
