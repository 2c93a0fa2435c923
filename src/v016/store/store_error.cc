#include "v016/store/store_error.h"

#include <utility>

namespace v016::store {

std::string format_error_chain(const ClientError& error) {
  return v016::trc::format_error_chain(error.text, error.causes);
}

Error filesystem_error_into_trc(std::string io_text) {
  return Error(v016::trc::StoreEvent::FilesystemError).reason(std::move(io_text));
}

Error channel_closed() {
  return Error(v016::trc::ServerEvent::ThreadError).ctx(v016::trc::Key::Reason, trc::Value::fixed("channel closed"));
}

}  // namespace v016::store
