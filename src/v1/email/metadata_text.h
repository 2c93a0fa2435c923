// The text pool of a MessageMetadata under construction and its text lists.
//
// Pool rule: the room is 4194304 minus the pool length (0 when longer),
// capped at 65534, and at least `min_room`. A longer text is cut to the room
// and then back to a UTF-8 character boundary; a non-empty text cut to
// nothing is not stored (its reference is absent). An empty text is a present
// reference of length 0.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "v1/email/metadata.h"

namespace v1::email {

class MetadataText {
 public:
  explicit MetadataText(MessageMetadata& m) : m_(m) {}

  TextRef append(std::string_view text, std::size_t min_room = 0);
  // "<" text ">", the reference covering the text alone.
  TextRef append_bracketed(std::string_view text);
  // Pushes one list item into `text_refs` (bracketed items after the first
  // are preceded by a space); false when the list must stop.
  bool push_list_item(std::string_view text, std::size_t index, bool bracketed);
  // A text or text list value as a run of `text_refs`; nothing when no item
  // was pushed (an empty text list gives an empty run).
  std::optional<ListRange> collect_list(const mime::HeaderValue& value, bool bracketed);
  // The text, or the last item of a text list; absent otherwise.
  TextRef store_last(const mime::HeaderValue& value);
  TextRef absent() const;

 private:
  MessageMetadata& m_;
};

}  // namespace v1::email
