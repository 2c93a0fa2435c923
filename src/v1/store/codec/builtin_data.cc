// The dictionary files of dictionaries/ are embedded as read-only data.
#include "v1/store/codec/builtin_data.h"

#define TW_EMBED(sym, file)                                     \
  asm(".section .rodata\n"                                      \
      ".balign 16\n"                                            \
      ".global " #sym "\n" #sym ":\n"                           \
      ".incbin \"" TW_STORE_DICTIONARY_DIR "/" file "\"\n"      \
      ".global " #sym "_end\n" #sym "_end:\n"                   \
      ".previous\n")

TW_EMBED(tw_v1_store_dictionary_1, "dictionary-1.zdict");
TW_EMBED(tw_v1_store_dictionary_2, "dictionary-2.zdict");
TW_EMBED(tw_v1_store_dictionary_3, "dictionary-3.zdict");
TW_EMBED(tw_v1_store_dictionary_4, "dictionary-4.zdict");
TW_EMBED(tw_v1_store_dictionary_5, "dictionary-5.zdict");
TW_EMBED(tw_v1_store_dictionary_6, "dictionary-6.zdict");

extern "C" {
extern const uint8_t tw_v1_store_dictionary_1[], tw_v1_store_dictionary_1_end[];
extern const uint8_t tw_v1_store_dictionary_2[], tw_v1_store_dictionary_2_end[];
extern const uint8_t tw_v1_store_dictionary_3[], tw_v1_store_dictionary_3_end[];
extern const uint8_t tw_v1_store_dictionary_4[], tw_v1_store_dictionary_4_end[];
extern const uint8_t tw_v1_store_dictionary_5[], tw_v1_store_dictionary_5_end[];
extern const uint8_t tw_v1_store_dictionary_6[], tw_v1_store_dictionary_6_end[];
}

namespace v1::store::codec::compress {

const std::array<DictionaryInfo, 6>& builtin_dictionaries() {
  static const std::array<DictionaryInfo, 6> dicts = {{
      {{tw_v1_store_dictionary_1, tw_v1_store_dictionary_1_end}, 3},
      {{tw_v1_store_dictionary_2, tw_v1_store_dictionary_2_end}, 3},
      {{tw_v1_store_dictionary_3, tw_v1_store_dictionary_3_end}, 3},
      {{tw_v1_store_dictionary_4, tw_v1_store_dictionary_4_end}, 3},
      {{tw_v1_store_dictionary_5, tw_v1_store_dictionary_5_end}, 3},
      {{tw_v1_store_dictionary_6, tw_v1_store_dictionary_6_end}, 6},
  }};
  return dicts;
}

}  // namespace v1::store::codec::compress
