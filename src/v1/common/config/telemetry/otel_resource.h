// OtelResource: the OpenTelemetry resource and instrumentation scope of this
// node, encoded once as OTLP protocol-buffer fields that export requests
// carry as they are, with an instance number and a fingerprint of the
// settings they came from.
//
//   resource  := 0x0A len attrs        attrs := (0x0A len kv)*
//   kv        := 0x0A len key 0x12 len (0x0A len value)
//   scope     := 0x0A 0x11 0x0A 0x08 "tarnwick" 0x12 0x05 "1.0.3"
//
// (every len a base-128 varint). Attributes: the seven built-in ones, then
// the stored ones in stored order, leaving out empty and built-in keys.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace v1::common::config::telemetry {

struct OtelResource {
  std::vector<std::uint8_t> resource;
  std::vector<std::uint8_t> scope;  // always 19 bytes
  std::uint64_t instance = 1;       // never 0
  std::uint64_t fingerprint = 0;

  static OtelResource build(const std::array<std::uint8_t, 16>& node_identity, const std::string& service_name,
                            const std::optional<std::string>& service_namespace,
                            const std::vector<std::pair<std::string, std::string>>& attributes);
};

// The identity as a version 4 UUID text (36 characters).
std::string identity_text(const std::array<std::uint8_t, 16>& node_identity);

}  // namespace v1::common::config::telemetry
