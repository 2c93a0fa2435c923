// What stored event and card records share: their resource names (a text
// and a 32-bit container id each) laid into the archive, and the leading
// fields of their change hash.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec/fixed.h"
#include "v1/store/bytes.h"
#include "v1/types/archived_string.h"

namespace target_v1::groupware {

// Lays the names' out-of-line texts, then the array of names (12 bytes
// each: the text field and the container id); gives where the array starts.
template <class Name, class ContainerOf>
std::expected<std::size_t, std::string> lay_record_names(v1::store::Bytes& out, const std::vector<Name>& names,
                                                         ContainerOf container_of) {
  std::vector<std::size_t> texts;
  texts.reserve(names.size());
  for (const Name& n : names) {
    auto at = v1::types::lay_archived_string(out, n.name);
    if (!at) return std::unexpected(at.error());
    texts.push_back(*at);
  }
  const std::size_t names_at = out.size();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (auto put = v1::types::put_archived_string(out, names[i].name, out.size(), texts[i]); !put) {
      return std::unexpected(put.error());
    }
    platform::codec::put_fixed_le(out, static_cast<uint32_t>(container_of(names[i])));
  }
  return names_at;
}

// The resource names with their container ids, the UID and the optional
// display name, each text with its 64-bit length, in this order.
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
