// The leading fields of the change hash of a stored event or card record:
// the resource names with their container ids, the UID and the optional
// display name, each text with its 64-bit length, in this order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec/fixed.h"
#include "v1/store/bytes.h"

namespace target_v1::groupware {

template <class Name, class ContainerOf>
void put_named_record_fields(v1::store::Bytes& in, const std::vector<Name>& names, ContainerOf container_of,
                             const std::string& uid, const std::optional<std::string>& display_name) {
  using platform::codec::put_fixed_le;
  put_fixed_le(in, static_cast<uint32_t>(names.size()));
  for (const Name& n : names) {
    put_fixed_le(in, static_cast<uint64_t>(n.name.size()));
    in.insert(in.end(), n.name.begin(), n.name.end());
    put_fixed_le(in, static_cast<uint32_t>(container_of(n)));
  }
  put_fixed_le(in, static_cast<uint64_t>(uid.size()));
  in.insert(in.end(), uid.begin(), uid.end());
  if (display_name) {
    in.push_back(1);
    put_fixed_le(in, static_cast<uint64_t>(display_name->size()));
    in.insert(in.end(), display_name->begin(), display_name->end());
  } else {
    in.push_back(0);
  }
}

}  // namespace target_v1::groupware
