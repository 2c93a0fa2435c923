// The version 0.16 name of a version 1 settings kind, as the rollback keys
// the settings it restores.
#pragma once

#include <string>
#include <string_view>

#include "mapping/loaded_engine.h"

namespace migrate::prepare {

// The kind's name mapped from version 1 to version 0.16, without the "x:"
// prefix the lookup adds: a kind without a rename gives its own name, a
// result of exactly "x:" the empty name.
std::string mapped_object_name(const mapping::LoadedEngine& engine, std::string_view kind);

}  // namespace migrate::prepare
