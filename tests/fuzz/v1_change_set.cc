// Fuzz target: the values of a version 1 change log. The first byte picks
// the reading (low two bits: change set with plain ids, change set with
// paired item ids, vanished pairs, vanished names); the rest is the stored
// value. Every decoded row also goes through its conversion to the model's
// log row.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "fuzz/v1_fuzz_input.h"
#include "source_v1/change_log.h"
#include "source_v1/change_set.h"
#include "source_v1/log_rows.h"

namespace {

void convert_change_row(std::variant<source_v1::EmptyRow, source_v1::DecodedChangeSet, source_v1::VanishedItems> content) {
  source_v1::ChangeLogRow row;
  row.change_id = 1;
  row.content = std::move(content);
  (void)source_v1::model_log_row(std::move(row));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz_v1::FuzzInput in(data, size);
  const uint8_t selector = in.byte();
  const std::vector<uint8_t> value = in.rest_bytes();
  const v1::store::ByteView view(value);
  switch (selector & 0x03) {
    case 0:
    case 1: {
      auto decoded = source_v1::decode_change_set(view, (selector & 0x03) == 1);
      if (decoded) convert_change_row(std::move(*decoded));
      break;
    }
    case 2: {
      auto decoded = source_v1::decode_vanished_pairs(view);
      if (decoded) convert_change_row(source_v1::VanishedItems(std::move(*decoded)));
      break;
    }
    default: {
      auto decoded = source_v1::decode_vanished_strings(view);
      if (decoded) convert_change_row(source_v1::VanishedItems(std::move(*decoded)));
      break;
    }
  }
  return 0;
}
