// The stored bytes of the self-check's keyword sample.
#include "source_v016/self_check.h"

namespace source_v016 {

const v016::store::Bytes& keyword_fixture_bytes() {
  static const v016::store::Bytes bytes = {
#include "source_v016/self_check_keywords.inc"
  };
  return bytes;
}

}  // namespace source_v016
