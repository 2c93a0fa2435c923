// The scripts settings of the server: the compilers and runtimes of users'
// scripts and of the server's own (system) scripts, the expression blocks
// that address messages system scripts send, the compiled system and user
// global scripts, and the HTTP client scripts use. Built once per settings
// build from the SieveUserInterpreter, SieveSystemInterpreter and
// SystemSettings singletons and the SieveSystemScript and SieveUserScript
// objects. No script is run here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/http/client.h"
#include "v1/common/expr/if_block.h"
#include "v1/registry/object_type.h"
#include "v1/sieve/compiler.h"
#include "v1/sieve/program.h"
#include "v1/sieve/runtime.h"

namespace v1::store::registry {
class Bootstrap;
}

namespace v1::common::config {

// The two limits the user runtime takes from the e-mail settings.
struct ScriptsEmailLimits {
  std::uint64_t max_header_count = 0;  // already capped by the e-mail settings
  std::uint64_t max_header_size = 0;
};

// A remark that never fails a build (a user global script that does not
// compile); it names no property.
struct ScriptsWarning {
  std::string message;
  std::uint64_t id = 0;
  v1::registry::ObjectType object{0};
  friend bool operator==(const ScriptsWarning&, const ScriptsWarning&) = default;
};

// Compiled scripts by lower-cased name.
using CompiledScripts = std::unordered_map<std::string, sieve::Sieve>;

struct ScriptsConfig {
  sieve::Runtime user_runtime;
  sieve::Runtime system_runtime;
  expr::IfBlock from_address;
  expr::IfBlock from_name;
  expr::IfBlock return_path;
  expr::IfBlock system_dkim;
  expr::IfBlock user_dkim;
  sieve::Compiler user_compiler;
  sieve::Compiler system_compiler;
  CompiledScripts system_scripts;
  CompiledScripts user_global_scripts;
  // Redirects are returned, not followed. Absent only when the HTTP package
  // cannot build even its plain default client.
  std::optional<platform::http::HttpClient> http_client;
  // maxReceivedHeaders of users' scripts; the user runtime itself has no
  // received-header limit.
  std::uint64_t user_max_received_headers = 50;
};

// Reads the scripts settings. Never fails: invalid objects, expressions
// that do not compile, script compile failures and duplicate script names
// end as issues of `context` (or, for user global scripts that do not
// compile, in `warnings`) and the defaults or the remaining scripts are used.
// `node_hostname` is the host name of this node's record, used when
// SystemSettings has no defaultHostname.
ScriptsConfig parse_scripts(v1::store::registry::Bootstrap& context, const ScriptsEmailLimits& email,
                            std::string_view node_hostname, std::vector<ScriptsWarning>& warnings);

}  // namespace v1::common::config
