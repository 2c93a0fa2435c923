// The worker count of a store's pool: the configured number when it is set
// and not 0, else the online processors (at least 1).
#pragma once

#include <cstdint>
#include <optional>

namespace generic::store {

uint32_t worker_count(std::optional<uint32_t> configured);

}  // namespace generic::store
