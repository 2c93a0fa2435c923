// Entry writers of the client configuration document (compact JSON that a
// mail or groupware client reads to configure itself): protocol endpoints
// and logo dimensions. Each appends one entry to an open object:
//
//   url entry  := "key":{"url":"..."}
//   host entry := "key":{"host":"..."}
//   dimension  := "key":digits        -- unsigned 32-bit, no sign or leading zeros
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "v016/registry/json_object_writer.h"

namespace v016::registry::client_config {

struct UrlEndpoint {
  std::string url;
};

struct HostEndpoint {
  std::string host;
};

json_writer::WriteResult write_url_entry(json_writer::ObjectWriter& w, std::string_view key, const UrlEndpoint& e);
json_writer::WriteResult write_host_entry(json_writer::ObjectWriter& w, std::string_view key, const HostEndpoint& e);
json_writer::WriteResult write_dimension(json_writer::ObjectWriter& w, std::string_view key, std::uint32_t value);

}  // namespace v016::registry::client_config
