// The settings object of the Sieve runtime: limits and defaults under which
// compiled scripts run, the allowed capabilities, the environment items and
// the functions compiled expressions call by id. This program builds and
// fills it but runs no script; the aux_* fields are carried with their
// defaults.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "v1/sieve/capability.h"
#include "v1/sieve/compiler.h"

namespace v1::sieve {

struct Runtime {
  std::vector<std::string> protected_headers;
  std::vector<std::string> aux_list;
  std::vector<ScriptFunction> functions;
  std::string local_hostname = "localhost";
  std::string default_subject = "Automated reply";
  std::string default_subject_prefix = "Auto: ";
  CapabilitySet allowed_capabilities;
  std::unordered_set<std::string> notify_uri_schemes;
  std::unordered_set<std::string> aux_set;
  std::unordered_map<std::string, std::string> environment;
  std::unordered_map<std::string, std::string> aux_map;
  std::uint64_t max_nested_includes = 3;
  std::uint64_t max_cpu_cycles = 5000;
  std::uint64_t aux_size = 33554432;
  std::uint64_t max_variable_size = 4096;
  std::uint64_t max_redirects = 1;
  std::uint64_t max_received_headers = 10;
  std::uint64_t max_header_size = 1024;
  // Header fields of a message and their total size: no limit by default.
  std::uint64_t max_message_header_count = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t max_message_header_size = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t max_out_messages = 3;
  std::uint64_t vacation_default_expiry = 2592000;
  std::uint64_t duplicate_default_expiry = 604800;
  bool aux_flag = false;

  // The defaults: every capability but Other, Expressions and While allowed
  // (47 entries with the four comparators), the environment "name" and
  // "version", and the protected headers Original-Subject and Original-From.
  static Runtime create();

  // Sets the environment item `name` (names compare byte for byte): an
  // existing item keeps its name and takes the new value, else one item is
  // added.
  Runtime with_environment_item(std::string_view name, std::string_view value) &&;
};

}  // namespace v1::sieve
