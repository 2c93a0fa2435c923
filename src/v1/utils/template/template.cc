#include "v1/utils/template/template.h"

namespace v1::utils::template_ {

bool read_block_tag(std::string_view rest, BlockTag& out) {
  if (rest.starts_with("each ")) {
    out = BlockTag{BlockKind::Each, rest.substr(5)};
    return true;
  }
  if (rest.starts_with("if ")) {
    out = BlockTag{BlockKind::If, rest.substr(3)};
    return true;
  }
  return false;
}

}  // namespace v1::utils::template_
