// What the message functions read of the context's message.
#pragma once

#include <string>

#include "generic/email/mime/message.h"
#include "v016/sieve/function_map.h"

namespace v016::common::scripts::functions {

// The current part; none without a message or when the index lies beyond
// the last part.
const generic::email::mime::Part* current_part(const sieve::Context& context);

// A part's content: the decoded text of a text or HTML body, the decoded
// bytes of a binary one, the raw bytes of an attached message (its first
// part's headers to that part's end), nothing for a container.
std::string part_content(const generic::email::mime::ParsedMessage& message, const generic::email::mime::Part& part);

}  // namespace v016::common::scripts::functions
