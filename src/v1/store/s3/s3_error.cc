#include "v1/store/s3/s3_error.h"

namespace v1::store::s3 {

Error s3_error_into_trc(trc::S3ClientError error) {
  Error e = Error(trc::StoreEvent::S3Error).reason(std::move(error.text));
  switch (error.kind) {
    case trc::S3ClientError::Kind::WriteNotVisible:
      return std::move(e).ctx(trc::Key::Code, trc::Value::uint(404));
    case trc::S3ClientError::Kind::Status:
      return std::move(e).ctx(trc::Key::Code, trc::Value::uint(error.status));
    case trc::S3ClientError::Kind::Other:
      break;
  }
  return e;
}

}  // namespace v1::store::s3
