#include "v1/utils/public_suffix.h"

namespace v1::utils {
namespace {

constexpr const char* kPublicSuffixListFile = "/usr/share/publicsuffix/public_suffix_list.dafsa";

}  // namespace

const psl_ctx_t* public_suffix_list() {
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* loaded = psl_load_file(kPublicSuffixListFile);
    return loaded != nullptr ? loaded : psl_builtin();
  }();
  return list;
}

}  // namespace v1::utils
