#include "generic/calendar/charset.h"

#include <unicode/ucnv.h>

namespace generic::calendar {

std::optional<std::string> convert_to_utf8(std::string_view label, std::string_view bytes) {
  const std::string name(label);
  UErrorCode status = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(name.c_str(), &status);
  if (U_FAILURE(status) || conv == nullptr) return std::nullopt;
  UConverter* utf8 = ucnv_open("UTF-8", &status);
  if (U_FAILURE(status) || utf8 == nullptr) {
    ucnv_close(conv);
    return std::nullopt;
  }
  std::string out(bytes.size() * 4 + 4, '\0');
  char* target = out.data();
  const char* source = bytes.data();
  ucnv_convertEx(utf8, conv, &target, out.data() + out.size(), &source, bytes.data() + bytes.size(), nullptr,
                 nullptr, nullptr, nullptr, true, true, &status);
  ucnv_close(conv);
  ucnv_close(utf8);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

}  // namespace generic::calendar
