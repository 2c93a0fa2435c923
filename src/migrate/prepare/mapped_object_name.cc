#include "migrate/prepare/mapped_object_name.h"

namespace migrate::prepare {

std::string mapped_object_name(const mapping::LoadedEngine& engine, std::string_view kind) {
  std::string name = engine.map_object_name(true, kind);
  if (name.starts_with("x:")) name.erase(0, 2);
  return name;
}

}  // namespace migrate::prepare
