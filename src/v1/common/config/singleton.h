// The settings singleton of kind T through the start-up context: the stored
// object, or the kind's defaults when it is absent, unreadable, filtered
// out or invalid (the context records the last two).
#pragma once

#include <utility>

#include "v1/registry/object.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {

template <class T>
T read_singleton(v1::store::registry::Bootstrap& context) {
  auto object = context.singleton(v1::registry::ObjectType(T::kKind));
  return std::move(*object.template get<T>());
}

}  // namespace v1::common::config
