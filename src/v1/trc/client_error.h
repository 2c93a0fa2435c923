// Failures of outside store clients as the version 1 server code names them;
// both versions share the records (generic/trc/client_error.h).
#pragma once

#include "generic/trc/client_error.h"

namespace v1::trc {

using generic::trc::ClientError;
using generic::trc::S3ClientError;
using generic::trc::ServerReport;

}  // namespace v1::trc
