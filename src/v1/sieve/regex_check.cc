#include "v1/sieve/regex_check.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace v1::sieve {
namespace {

// Largest compiled form accepted, in bytes.
constexpr std::size_t kMaxCompiledSize = 1048576;

struct ContextFree {
  void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};
struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};

}  // namespace

std::optional<std::string> check_regex(std::string_view pattern) {
  std::unique_ptr<pcre2_compile_context, ContextFree> context(pcre2_compile_context_create(nullptr));
  int error = 0;
  PCRE2_SIZE offset = 0;
  std::unique_ptr<pcre2_code, CodeFree> code(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF, &error, &offset,
                    context.get()));
  if (!code) {
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(error, buffer, sizeof buffer);
    if (n < 0) return "regular expression does not compile";
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  }
  std::size_t size = 0;
  pcre2_pattern_info(code.get(), PCRE2_INFO_SIZE, &size);
  if (size > kMaxCompiledSize) return "compiled regular expression exceeds the size limit";
  return std::nullopt;
}

}  // namespace v1::sieve
