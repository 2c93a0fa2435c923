// Programming errors of the store code: conditions no caller produces. They
// print "internal error: entered unreachable code[: detail]" and abort.
#pragma once

#include <string_view>

namespace v1::store {

[[noreturn]] void unreachable(std::string_view detail = {});

}  // namespace v1::store
