#include "v1/store/archive_access.h"

#include <fmt/format.h>

namespace v1::store {

Result<ArchivedRef> access(Archive archive, std::size_t root_size, const PayloadCheck& validate) {
  const std::size_t len = archive.payload.size();
  if (archive.form == 2) {
    auto valid = len >= root_size ? validate(archive.payload)
                                  : std::expected<void, std::string>(std::unexpect, "root record out of bounds");
    if (!valid) {
      return std::unexpected(std::move(with_value(Error(trc::StoreEvent::DeserializeError), archive.payload)
                                           .details("Archive access failed")
                                           .caused_by(TW_TRC_LOCATION))
                                 .reason(std::move(valid.error())));
    }
  } else if (len < root_size) {
    Error e(trc::StoreEvent::DataCorruption);
    e.ctx(trc::Key::Details,
          trc::Value::string(fmt::format("Archive size mismatch, expected {} bytes but got {} bytes.", root_size, len)));
    return std::unexpected(with_value(std::move(e), archive.payload).caused_by(TW_TRC_LOCATION));
  }
  return ArchivedRef{std::move(archive), len - root_size};
}

}  // namespace v1::store
