#include "v1/common/config/sieve_settings.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <utility>

#include "v1/common/expr/vocabulary.h"
#include "v1/common/scripts/functions/function_table.h"
#include "v1/registry/descriptor.h"
#include "v1/registry/property.h"
#include "v1/registry/schema/sieve.h"
#include "v1/registry/schema/system_settings.h"
#include "v1/sieve/capability.h"
#include "v1/sieve/case_map.h"
#include "v1/sieve/header_name.h"
#include "v1/store/registry/bootstrap.h"

namespace v1::common::config {
namespace {

using v1::registry::ObjectType;
using v1::registry::schema::SieveSystemInterpreter;
using v1::registry::schema::SieveSystemScript;
using v1::registry::schema::SieveUserInterpreter;
using v1::registry::schema::SieveUserScript;
using v1::registry::schema::SystemSettings;
using v1::store::registry::Bootstrap;
using v1::store::registry::MessageIssue;

constexpr std::uint64_t kScriptsSingletonId = ObjectType::kSingletonId;

std::uint16_t sieve_property_id(std::string_view name) {
  auto property = v1::registry::Property::parse(name);
  if (!property) {
    std::fputs("Sieve settings property missing from the property table\n", stderr);
    std::abort();
  }
  return property->id();
}

std::vector<std::uint16_t> sieve_block_variables(std::initializer_list<std::string_view> names) {
  std::vector<std::uint16_t> ids;
  ids.reserve(names.size());
  for (std::string_view name : names) {
    auto id = expr::find_variable(name);
    if (!id) {
      std::fputs("Sieve settings variable missing from the expression vocabulary\n", stderr);
      std::abort();
    }
    ids.push_back(*id);
  }
  return ids;
}

// The compiled block of one expression property of the singleton `kind`:
// the stored value, else (when it does not compile) the built-in default.
expr::IfBlock sieve_settings_block(Bootstrap& context, ObjectType kind, std::string_view property,
                                   const v1::registry::schema::Expression& stored,
                                   std::optional<v1::registry::schema::Expression> built_in,
                                   const std::vector<std::uint16_t>& variables) {
  expr::IfBlockSpec spec;
  spec.default_value = std::move(built_in);
  spec.value = &stored;
  spec.variables = variables;
  spec.property = sieve_property_id(property);
  return expr::IfBlock::from_default_text(context, kScriptsSingletonId, kind, spec);
}

// The capability named by a SieveCapability value (its schema name).
sieve::Capability sieve_capability_of(std::uint16_t value) {
  static const v1::registry::desc::TypeDesc* type = v1::registry::desc::find_type("SieveCapability");
  if (type && type->enumeration && value < type->enumeration->values.size())
    return sieve::Capability::parse(type->enumeration->values[value]);
  return sieve::Capability::other(std::to_string(value));
}

// A protected header entry as the runtime holds it: dropped (nullopt) when
// it is empty or holds a byte outside 33 to 126 or a colon; a known header
// name in its canonical form; else the entry as written.
std::optional<std::string> sieve_protected_header(std::string_view entry) {
  if (entry.empty()) return std::nullopt;
  for (unsigned char c : entry)
    if (c < 33 || c > 126 || c == ':') return std::nullopt;
  if (entry.size() >= 63) return std::string(entry);
  return std::string(sieve::HeaderName::parse(entry).text());
}

struct UserSide {
  sieve::Compiler compiler;
  sieve::Runtime runtime;
  expr::IfBlock dkim;
  std::uint64_t max_received_headers = 50;
};

UserSide build_user_side(Bootstrap& context, const ScriptsEmailLimits& email) {
  const ObjectType kind(SieveUserInterpreter::kKind);
  const v1::registry::Object object = context.singleton(kind);
  const SieveUserInterpreter& s = *object.get<SieveUserInterpreter>();

  UserSide user;
  // The built-in defaults of the expression blocks are the schema defaults.
  user.dkim = sieve_settings_block(context, kind, "dkimSignDomain", s.dkimSignDomain,
                                   SieveUserInterpreter{}.dkimSignDomain,
                                   sieve_block_variables({"sender", "sender_domain", "priority", "recipients"}));

  sieve::FunctionRegistry functions = scripts::functions::build_user_function_table();

  std::vector<sieve::Capability> disabled;
  disabled.reserve(s.disableCapabilities.size());
  for (std::uint16_t value : s.disableCapabilities) disabled.push_back(sieve_capability_of(value));

  sieve::Compiler compiler = sieve::Compiler::create();
  compiler.max_script_size = s.maxScriptSize;
  compiler.max_string_size = s.maxStringLength;
  compiler.max_variable_name_size = s.maxVarNameLength;
  compiler.max_nested_blocks = s.maxNestedBlocks;
  compiler.max_nested_tests = s.maxNestedTests;
  compiler.max_nested_foreverypart = s.maxNestedForEvery;
  compiler.max_match_variables = s.maxMatchVars;
  compiler.max_local_variables = s.maxLocalVars;
  compiler.max_header_size = s.maxHeaderSize;
  compiler.max_includes = s.maxIncludes;
  compiler.no_capability_check = false;
  for (const sieve::Capability& c : disabled) compiler.disabled_capabilities.insert(c);
  compiler.disabled_capabilities.insert(sieve::Capability(sieve::CapabilityKind::ImapSieve));
  user.compiler = std::move(compiler).with_function_map(functions);

  sieve::Runtime runtime = sieve::Runtime::create();
  runtime.functions = std::move(functions.functions);
  runtime.max_nested_includes = s.maxNestedIncludes;
  runtime.max_cpu_cycles = s.maxCpuCycles;
  runtime.max_variable_size = s.maxVarSize;
  runtime.max_redirects = s.maxRedirects;
  runtime.max_header_size = s.maxHeaderSize;
  runtime.max_out_messages = s.maxOutMessages;
  runtime.max_received_headers = std::numeric_limits<std::uint64_t>::max();
  runtime.max_message_header_count = email.max_header_count;
  runtime.max_message_header_size = email.max_header_size < 2 ? 0 : email.max_header_size - 2;
  runtime.vacation_default_expiry = s.defaultExpiryVacation.seconds;
  runtime.duplicate_default_expiry = s.defaultExpiryDuplicate.seconds;
  runtime.allowed_capabilities.insert(sieve::Capability(sieve::CapabilityKind::Expressions));
  for (const sieve::Capability& c : disabled) runtime.allowed_capabilities.erase(c);
  runtime.allowed_capabilities.erase(sieve::Capability(sieve::CapabilityKind::ImapSieve));
  runtime.notify_uri_schemes.clear();
  runtime.notify_uri_schemes.insert(s.allowedNotifyUris.begin(), s.allowedNotifyUris.end());
  runtime.protected_headers.clear();
  for (const std::string& entry : s.protectedHeaders)
    if (auto header = sieve_protected_header(entry)) runtime.protected_headers.push_back(std::move(*header));
  runtime.default_subject = s.defaultSubject;
  runtime.default_subject_prefix = s.defaultSubjectPrefix;
  user.runtime = std::move(runtime)
                     .with_environment_item("name", "Tarnwick Server")
                     .with_environment_item("version", "1.0.0")
                     .with_environment_item("location", "MS")
                     .with_environment_item("phase", "during");
  user.max_received_headers = s.maxReceivedHeaders;
  return user;
}

sieve::Compiler build_system_compiler(const SieveSystemInterpreter& s, sieve::FunctionRegistry& functions) {
  sieve::Compiler compiler = sieve::Compiler::create();
  compiler.max_script_size = 1048576;
  compiler.max_string_size = 52428800;
  compiler.max_variable_name_size = 100;
  compiler.max_nested_blocks = 50;
  compiler.max_nested_tests = 50;
  compiler.max_nested_foreverypart = 10;
  compiler.max_match_variables = 30;
  compiler.max_local_variables = 8192;
  compiler.max_header_size = 10240;
  compiler.max_includes = 10;
  compiler.no_capability_check = s.noCapabilityCheck;
  return std::move(compiler).with_function_map(functions);
}

sieve::Runtime build_system_runtime(const SieveSystemInterpreter& s, sieve::FunctionRegistry& functions) {
  using sieve::CapabilityKind;
  sieve::Runtime runtime = sieve::Runtime::create();
  for (CapabilityKind removed :
       {CapabilityKind::FileInto, CapabilityKind::Vacation, CapabilityKind::VacationSeconds, CapabilityKind::Fcc,
        CapabilityKind::Mailbox, CapabilityKind::MailboxId, CapabilityKind::MboxMetadata,
        CapabilityKind::ServerMetadata, CapabilityKind::ImapSieve, CapabilityKind::Duplicate})
    runtime.allowed_capabilities.erase(sieve::Capability(removed));
  runtime.allowed_capabilities.insert(sieve::Capability(CapabilityKind::Expressions));
  runtime.allowed_capabilities.insert(sieve::Capability(CapabilityKind::While));
  runtime.max_variable_size = s.maxVarSize;
  runtime.max_header_size = 10240;
  runtime.max_nested_includes = s.maxNestedIncludes;
  runtime.max_cpu_cycles = s.maxCpuCycles;
  runtime.max_redirects = s.maxRedirects;
  runtime.max_received_headers = s.maxReceivedHeaders;
  runtime.max_out_messages = s.maxOutMessages;
  runtime.notify_uri_schemes.insert("mailto");
  runtime.functions = std::move(functions.functions);
  functions.functions.clear();
  return runtime;
}

// The texts of one script kind's messages.
struct ScriptKindTexts {
  const char* compile_failed;
  const char* duplicate_name;
  bool compile_failure_is_warning;
};

constexpr ScriptKindTexts kSystemScriptTexts{
    "Failed to compile system Sieve script: {}",
    "Another active system Sieve script is already named {}, script names are case insensitive", false};
constexpr ScriptKindTexts kUserScriptTexts{
    "Failed to compile user global Sieve script, skipping it: {}",
    "Another active user global Sieve script is already named {}, script names are case insensitive", true};

void record_script_issue(Bootstrap& context, std::uint64_t id, ObjectType kind, std::string message) {
  v1::store::registry::BootstrapIssue issue(std::in_place_type<MessageIssue>, id, kind, std::move(message));
  context.push_issue(std::move(issue));
}

template <class ScriptKind>
CompiledScripts compile_script_list(Bootstrap& context, const sieve::Compiler& compiler, const ScriptKindTexts& texts,
                                    std::vector<ScriptsWarning>& warnings) {
  const ObjectType kind(ScriptKind::kKind);
  CompiledScripts scripts;
  // The listing applies the object filter and records invalid objects and a
  // failed listing; what comes back is valid, in ascending id order.
  for (const auto& listed : context.list(kind)) {
    const ScriptKind& script = *listed.object.template get<ScriptKind>();
    if (!script.isActive) continue;
    auto compiled = compiler.compile(script.contents);
    if (!compiled) {
      std::string message = fmt::format(fmt::runtime(texts.compile_failed), compiled.error().to_string());
      if (texts.compile_failure_is_warning)
        warnings.push_back(ScriptsWarning{std::move(message), listed.id, kind});
      else
        record_script_issue(context, listed.id, kind, std::move(message));
      continue;
    }
    std::string key = sieve::unicode_lowercase(script.name);
    if (scripts.contains(key)) {
      record_script_issue(context, listed.id, kind, fmt::format(fmt::runtime(texts.duplicate_name), script.name));
      continue;
    }
    scripts.emplace(std::move(key), std::move(*compiled));
  }
  return scripts;
}

std::optional<platform::http::HttpClient> build_scripts_http_client() {
  platform::http::HttpClientBuilder builder;
  builder.redirect(platform::http::RedirectPolicy::none());
  if (auto client = builder.build()) return std::move(*client);
  if (auto client = platform::http::HttpClientBuilder().build()) return std::move(*client);
  return std::nullopt;
}

}  // namespace

ScriptsConfig parse_scripts(Bootstrap& context, const ScriptsEmailLimits& email, std::string_view node_hostname,
                            std::vector<ScriptsWarning>& warnings) {
  UserSide user = build_user_side(context, email);
  sieve::FunctionRegistry system_functions = scripts::functions::build_system_function_table();

  const ObjectType system_kind(SieveSystemInterpreter::kKind);
  const v1::registry::Object system_object = context.singleton(system_kind);
  const SieveSystemInterpreter& system = *system_object.get<SieveSystemInterpreter>();
  const v1::registry::Object settings_object = context.singleton(ObjectType(SystemSettings::kKind));
  const SystemSettings& settings = *settings_object.get<SystemSettings>();
  const std::string hostname =
      settings.defaultHostname.empty() ? std::string(node_hostname) : settings.defaultHostname;

  sieve::Compiler system_compiler = build_system_compiler(system, system_functions);
  sieve::Runtime system_runtime = build_system_runtime(system, system_functions);
  system_runtime.local_hostname = hostname;
  user.runtime.local_hostname = hostname;

  CompiledScripts system_scripts =
      compile_script_list<SieveSystemScript>(context, system_compiler, kSystemScriptTexts, warnings);
  CompiledScripts user_scripts =
      compile_script_list<SieveUserScript>(context, user.compiler, kUserScriptTexts, warnings);

  auto http_client = build_scripts_http_client();

  const std::vector<std::uint16_t> variables = sieve_block_variables(
      {"sender", "sender_domain", "recipients", "rcpt", "rcpt_domain", "authenticated_as", "listener", "remote_ip",
       "remote_port", "local_ip", "local_port", "protocol", "is_tls", "priority", "helo_domain", "asn", "country"});
  const SieveSystemInterpreter defaults;
  expr::IfBlock from_address =
      sieve_settings_block(context, system_kind, "defaultFromAddress", system.defaultFromAddress,
                           defaults.defaultFromAddress, variables);
  expr::IfBlock from_name = sieve_settings_block(context, system_kind, "defaultFromName", system.defaultFromName,
                                                 defaults.defaultFromName, variables);
  expr::IfBlock return_path = sieve_settings_block(context, system_kind, "defaultReturnPath",
                                                   system.defaultReturnPath, std::nullopt, variables);
  expr::IfBlock system_dkim = sieve_settings_block(context, system_kind, "dkimSignDomain", system.dkimSignDomain,
                                                   defaults.dkimSignDomain, variables);

  return ScriptsConfig{
      .user_runtime = std::move(user.runtime),
      .system_runtime = std::move(system_runtime),
      .from_address = std::move(from_address),
      .from_name = std::move(from_name),
      .return_path = std::move(return_path),
      .system_dkim = std::move(system_dkim),
      .user_dkim = std::move(user.dkim),
      .user_compiler = std::move(user.compiler),
      .system_compiler = std::move(system_compiler),
      .system_scripts = std::move(system_scripts),
      .user_global_scripts = std::move(user_scripts),
      .http_client = std::move(http_client),
      .user_max_received_headers = user.max_received_headers,
  };
}

}  // namespace v1::common::config
