// The public suffix list, loaded once for the whole process: the list file
// of the system's public suffix package, or the library's own built-in list
// when the file cannot be read. Every check of registrable domains and
// public suffixes reads this one list.
#pragma once

#include <libpsl.h>

namespace v1::utils {

// The loaded list; never null.
const psl_ctx_t* public_suffix_list();

}  // namespace v1::utils
