#include "v1/store/fs_error.h"

namespace v1::store {

Error fs_error_into_trc(const std::error_code& error) {
  return Error(trc::StoreEvent::FilesystemError).reason(error.message());
}

}  // namespace v1::store
