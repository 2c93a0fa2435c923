// Field numbers of the e-mail collection (collection 0): the field byte of
// the keys of a message's rows.
#pragma once

#include <cstdint>

namespace v1::email {

enum class EmailField : uint8_t {
  MessageData = 50,         // property class 'p': the message data value (and archived objects)
  Metadata = 71,            // second property class 'c': the metadata row
  SortKeys = 72,            // second property class 'c': the sort-key row
  ThreadName = 90,          // hashed index class 'v', 16-byte form: the thread row
  SpecialMailboxTime = 91,  // property class 'p'
};

}  // namespace v1::email
