// Test helper: runs the parser of one action or editing command word, as the
// command dispatch does right after reading the word.
#pragma once

#include <gtest/gtest.h>

#include "v1/sieve/compiler_state.h"

namespace v1::sieve::test_support {

inline std::expected<void, CompileError> dispatch_action_word(CompilerState& s, Word w) {
  switch (w) {
    case Word::Keep: return s.parse_keep();
    case Word::Discard: return s.parse_discard();
    case Word::Fileinto: return s.parse_fileinto();
    case Word::Redirect: return s.parse_redirect();
    case Word::Vacation: return s.parse_vacation();
    case Word::Notify: return s.parse_notify();
    case Word::Setflag:
    case Word::Addflag:
    case Word::Removeflag: return s.parse_flag_action(w);
    case Word::Reject: return s.parse_reject(false);
    case Word::Ereject: return s.parse_reject(true);
    case Word::Error: return s.parse_error();
    case Word::Addheader: return s.parse_addheader();
    case Word::Deleteheader: return s.parse_deleteheader();
    case Word::Replace: return s.parse_replace();
    case Word::Enclose: return s.parse_enclose();
    case Word::Extracttext: return s.parse_extracttext();
    case Word::Convert: return s.parse_convert();
    default: ADD_FAILURE() << "not an action word"; return {};
  }
}

}  // namespace v1::sieve::test_support
