// The fixed names of version 1 expressions: variables (id = position in the
// list, the registry's variable enumeration), named constants, functions with
// their argument counts, and the system values reachable through system(...).
// Names compare as exact bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace v1::common::expr {

struct FunctionInfo {
  std::string_view name;
  std::uint32_t id;
  std::uint32_t args;
};

// The variable names in id order (95).
std::span<const std::string_view> variable_names();
// The named constants in id order (20).
std::span<const std::string_view> constant_names();
// The functions in id order (53).
std::span<const FunctionInfo> functions();

std::optional<std::uint16_t> find_variable(std::string_view name);
std::optional<std::uint16_t> find_constant(std::string_view name);
std::optional<FunctionInfo> find_function(std::string_view name);
// The setting id of a system value (399 to 404).
std::optional<std::uint16_t> find_system_value(std::string_view name);
// The setting id of a metric: its index in the metric catalogue (0 to 398).
std::optional<std::uint16_t> find_metric(std::string_view name);

// Function ids the compiler and the index analysis look at.
namespace fn {
inline constexpr std::uint32_t kContains = 28;
inline constexpr std::uint32_t kContainsIgnoreCase = 29;
inline constexpr std::uint32_t kStartsWith = 31;
inline constexpr std::uint32_t kEndsWith = 32;
inline constexpr std::uint32_t kKeySet = 49;
inline constexpr std::uint32_t kKeyIncr = 50;
inline constexpr std::uint32_t kSqlQuery = 51;
// The first function run by the server's services rather than built in.
inline constexpr std::uint32_t kFirstService = 45;
}  // namespace fn

}  // namespace v1::common::expr
