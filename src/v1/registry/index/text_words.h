// Splitting free text into the lower-case words that are indexed for search.
#pragma once

#include <string_view>

#include "v1/registry/index/index_entry.h"

namespace v1::registry::index {

// Adds one Indexed entry with a Text value under `property` for each word
// of `text`. A word is a maximal run of alphanumeric characters (ASCII
// letters and digits, Alphabetic characters from U+00AA, numeric ones (Nd,
// Nl, No) from U+00B2); words shorter than two bytes as written are dropped.
// A word holding an Alphabetic character that is not Lowercase is replaced
// by its full Unicode lower-case form; other words are borrowed from `text`.
// REQUIRES: `text` is UTF-8 and outlives `set`.
void index_text_words(IndexKeySet& set, Property property, std::string_view text);

}  // namespace v1::registry::index

// The registry's callers name these without the folder.
namespace v1::registry {
using index::index_text_words;
}  // namespace v1::registry
