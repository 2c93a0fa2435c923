// The error of the file-system blob back end for an I/O failure.
#pragma once

#include <system_error>

#include "v1/store/store_error.h"

namespace v1::store {

// "store.filesystem-error" with reason = the operating system's text.
Error fs_error_into_trc(const std::error_code& error);

}  // namespace v1::store
