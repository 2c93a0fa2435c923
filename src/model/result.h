// The result of a source, target or store operation: a value or a classified
// model::Error.
#pragma once

#include <expected>

#include "model/error.h"

namespace model {

template <class T>
using Result = std::expected<T, Error>;

}  // namespace model
