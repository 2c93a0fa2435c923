// The 26 subspaces of a version 1 store and the subspace of registry records.
#pragma once

#include <cstdint>
#include <string_view>

namespace v1::store {

// Every subspace letter, in the order used whenever all subspaces are visited.
inline constexpr std::string_view kSubspaces = "abcdefghijklnopqrstvwxzmyu";

// Subspaces named by role.
inline constexpr uint8_t kSubspaceIndex = 'i';
inline constexpr uint8_t kSubspaceLog = 'l';
inline constexpr uint8_t kSubspaceCounter = 'n';

// The subspace that registry records of an object type live in: 'd', 'h',
// 'j', 'r', 'w', or 's' for every other type (also for 114 and above).
uint8_t registry_object_subspace(uint16_t object_type);

}  // namespace v1::store
