// How a batch names a document: by its id, or by the slot of an id that the
// commit assigns (assigned_ids.h).
#pragma once

#include <cstdint>

namespace v1::store {

struct DocumentRef {
  enum class Kind : uint8_t { Literal, Assigned };
  Kind kind = Kind::Literal;
  uint32_t value = 0;  // the id (Literal) or the slot (Assigned)

  static DocumentRef literal(uint32_t id) { return {Kind::Literal, id}; }
  static DocumentRef assigned(uint32_t slot) { return {Kind::Assigned, slot}; }
  bool is_literal() const { return kind == Kind::Literal; }
  friend bool operator==(const DocumentRef&, const DocumentRef&) = default;
};

}  // namespace v1::store
