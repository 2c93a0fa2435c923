#include "v016/registry/client_config.h"

namespace v016::registry::client_config {

using json_writer::ObjectWriter;
using json_writer::WriteResult;

namespace {

WriteResult write_single(ObjectWriter& w, std::string_view key, std::string_view inner, std::string_view value) {
  if (auto r = w.key(key); !r) return r;
  ObjectWriter endpoint(w.out());
  if (auto r = endpoint.string(inner, value); !r) return r;
  endpoint.close();
  return {};
}

}  // namespace

WriteResult write_url_entry(ObjectWriter& w, std::string_view key, const UrlEndpoint& e) {
  return write_single(w, key, "url", e.url);
}

WriteResult write_host_entry(ObjectWriter& w, std::string_view key, const HostEndpoint& e) {
  return write_single(w, key, "host", e.host);
}

WriteResult write_dimension(ObjectWriter& w, std::string_view key, std::uint32_t value) {
  return w.number(key, value);
}

}  // namespace v016::registry::client_config
