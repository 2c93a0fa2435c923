#include "v1/utils/canonical_email.h"

#include "v1/utils/email_address.h"

namespace v1::utils {

std::optional<std::string> canonical_email_address(std::string_view text) { return sanitize_email(text); }

}  // namespace v1::utils
