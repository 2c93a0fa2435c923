// One item of a version 1 search filter list, written in prefix form with
// explicit group ends: conditions, and And / Or / Not groups closed by End.
// The top level behaves as an And group.
//
//   text condition    field, text, match: the text unchanged (a phrase),
//                     every word, or every word as a word prefix
//   number condition  field, less / equal / greater, unsigned 64-bit value
//   key condition     field, key name (a header), and equal to a text,
//                     contains a text, or present
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "v1/store/search/search_field.h"

namespace v1::store::search {

struct SearchFilter {
  enum class TextMatch : uint8_t { Unchanged, AllWords, AllPrefixes };
  enum class Comparison : int8_t { Less = -1, Equal = 0, Greater = 1 };
  enum class KeyMatch : uint8_t { Equal, Contains, Present };
  enum class Group : uint8_t { And, Or, Not, End };

  struct Text {
    SearchField field;
    std::string text;
    TextMatch match;
  };
  struct Number {
    SearchField field;
    Comparison comparison;
    uint64_t value;
  };
  struct Key {
    SearchField field;
    std::string key;
    KeyMatch match;
    std::string value;  // unused for Present
  };

  std::variant<Text, Number, Key, Group> item;

  static SearchFilter text(SearchField f, std::string text, TextMatch m) { return {Text{f, std::move(text), m}}; }
  static SearchFilter number(SearchField f, Comparison c, uint64_t v) { return {Number{f, c, v}}; }
  static SearchFilter key(SearchField f, std::string key, KeyMatch m, std::string value = {}) {
    return {Key{f, std::move(key), m, std::move(value)}};
  }
  static SearchFilter group(Group g) { return {g}; }
};

}  // namespace v1::store::search
