// The script function `uri_part`: one component of an HTTP request target.
#include "generic/uri/request_target.h"
#include "v016/common/scripts/functions/functions.h"
#include "v016/common/scripts/functions/shapes.h"

namespace v016::common::scripts::functions {

namespace {

Variable uri_component(std::string_view text, std::string_view component) {
  const auto target = generic::uri::parse_request_target(text);
  if (!target) return Variable();
  if (component == "scheme") return Variable::from_str(target->scheme);
  if (component == "authority") return Variable::from_str(target->authority);
  if (component == "host") return Variable::from_str(target->host());
  if (component == "port") {
    if (auto port = target->port()) return Variable(static_cast<std::int64_t>(*port));
    return Variable();
  }
  if (component == "path") return Variable::from_str(target->path());
  if (component == "query") return Variable::from_str(target->query().value_or(""));
  if (component == "path_query") {
    if (!target->authority.empty() && target->scheme.empty()) return Variable();
    const std::string& pq = target->path_query;
    if (pq.empty()) return Variable("/");
    if (pq.front() == '/' || pq.front() == '*') return Variable::from_str(pq);
    return Variable::from_string("/" + pq);
  }
  if (component == "scheme_host") {
    if (target->scheme.empty() || target->authority.empty()) return Variable();
    return Variable::from_string(target->scheme + "://" + std::string(target->host()));
  }
  return Variable();
}

}  // namespace

Variable fn_uri_part(const Context&, std::vector<Variable> args) {
  const auto component = args[1].to_string();
  return map_text(args[0], [&](std::string_view s) { return uri_component(s, component.view()); });
}

}  // namespace v016::common::scripts::functions
