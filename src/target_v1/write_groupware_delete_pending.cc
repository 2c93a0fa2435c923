// The removal of stored groupware objects is still to come: deleting one
// fails the call, so no deletion of those collections is recorded as done.
#include <string>

#include "target_v1/write_context.h"

namespace target_v1::groupware {

model::Result<void> delete_object(writer::WriteContext&, writer::ObjectWriteBatch&, model::Collection collection,
                                  uint32_t, const v1::store::Archive&) {
  const auto number = static_cast<uint8_t>(collection);
  if (number < 8 || number > 13) return {};
  return std::unexpected(model::Error::fatal("deleting v1 " + std::string(model::collection_name(collection)) +
                                             " objects is not yet available"));
}

}  // namespace target_v1::groupware
