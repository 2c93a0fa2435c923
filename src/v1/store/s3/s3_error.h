// The error of the S3 blob back end for a failure of the S3 client.
#pragma once

#include "v1/store/store_error.h"
#include "v1/trc/client_error.h"

namespace v1::store::s3 {

// "store.s3-error" with reason = the S3 error's display text, then `code`:
// 404 for a write that the read path does not see, the HTTP status for a
// failed status; nothing further for any other kind.
Error s3_error_into_trc(trc::S3ClientError error);

}  // namespace v1::store::s3
