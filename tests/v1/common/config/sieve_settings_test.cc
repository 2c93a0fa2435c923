// The scripts settings reader on SQLite registries: defaults of an empty
// registry, the stored interpreter settings of both sides, the system and
// user global script lists with their compile failures and duplicate names,
// and what the two function tables let scripts call.
#include "v1/common/config/sieve_settings.h"

#include <gtest/gtest.h>

#include <variant>

#include "support/temp_dir.h"
#include "support/v1_forwarding_backend.h"
#include "v1/registry/object.h"
#include "v1/registry/property.h"
#include "v1/registry/schema/sieve.h"
#include "v1/registry/schema/system_settings.h"
#include "v1/sieve/program.h"
#include "v1/store/registry/bootstrap.h"
#include "v1/store/registry/keys.h"
#include "v1/store/registry/registry.h"
#include "v1/store/sqlite/sqlite_store.h"
#include "v1/store/store.h"
#include "support/sqlite_store.h"
#include "v1/store/write_batch.h"

namespace v1::common::config {
namespace {

using sieve::Capability;
using sieve::CapabilityKind;
using v1::registry::Object;
using v1::registry::ObjectType;
using v1::registry::schema::SieveSystemInterpreter;
using v1::registry::schema::SieveSystemScript;
using v1::registry::schema::SieveUserInterpreter;
using v1::registry::schema::SieveUserScript;
using v1::registry::schema::SystemSettings;
using v1::store::registry::BootstrapIssue;
using v1::store::registry::InvalidIssue;
using v1::store::registry::MessageIssue;

constexpr std::uint64_t kSingleton = ObjectType::kSingletonId;
constexpr ScriptsEmailLimits kEmailLimits{.max_header_count = 512, .max_header_size = 51200};

class SieveSettingsTest : public ::testing::Test {
 protected:
  SieveSettingsTest()
      : store_(tw::testing::open_sqlite_with_tables<v1::store::sqlite::SqliteStore>(dir_ / "store.sqlite")), registry_(store_, {}) {}

  // Stores the record unchecked, so invalid objects can be stored too.
  void put(const Object& object, std::uint64_t id) {
    v1::store::WriteBatch batch;
    batch.set(v1::store::registry::object_class(object.object_type().id(), id), object.encode());
    ASSERT_TRUE(store_.commit(batch));
  }
  template <class T>
  void put_singleton(T record) {
    put(Object::from(std::move(record)), kSingleton);
  }
  template <class Script>
  void put_script(std::uint64_t id, std::string name, std::string contents, bool active = true) {
    Script s;
    s.name = std::move(name);
    s.contents = std::move(contents);
    s.isActive = active;
    put(Object::from(std::move(s)), id);
  }

  ScriptsConfig parse(ScriptsEmailLimits email = kEmailLimits) {
    context_.emplace(registry_);
    return parse_scripts(*context_, email, "node.example.org", warnings_);
  }
  const std::vector<BootstrapIssue>& issues() const { return context_->issues(); }

  tw::testing::TempDir dir_;
  v1::store::Store store_;
  v1::store::Registry registry_;
  std::optional<v1::store::registry::Bootstrap> context_;
  std::vector<ScriptsWarning> warnings_;
};

std::uint16_t property_id(std::string_view name) { return v1::registry::Property::parse(name)->id(); }

// The single issue an expression that does not compile leaves.
void expect_expression_issue(const BootstrapIssue& issue, std::string_view property, std::string_view message) {
  const auto* invalid = std::get_if<InvalidIssue>(&issue);
  ASSERT_NE(invalid, nullptr);
  EXPECT_EQ(invalid->id, kSingleton);
  EXPECT_EQ(invalid->kind, ObjectType(SieveSystemInterpreter::kKind));
  ASSERT_EQ(invalid->errors.size(), 1u);
  EXPECT_EQ(invalid->errors[0].property.id(), property_id(property));
  EXPECT_EQ(invalid->errors[0].text, message);
}

TEST_F(SieveSettingsTest, EmptyRegistryGivesTheDefaultsOfBothSides) {
  const ScriptsConfig c = parse();
  EXPECT_TRUE(issues().empty());
  EXPECT_TRUE(warnings_.empty());
  EXPECT_TRUE(c.system_scripts.empty());
  EXPECT_TRUE(c.user_global_scripts.empty());
  EXPECT_TRUE(c.http_client.has_value());

  // User side: the function table, the four environment items, the limits.
  EXPECT_EQ(c.user_runtime.functions.size(), 43u);
  EXPECT_EQ(c.user_compiler.functions.size(), 44u);
  EXPECT_EQ(c.user_compiler.functions.at("llm_prompt"), (sieve::FunctionEntry{4294967295u - 14, 3}));
  EXPECT_EQ(c.user_runtime.environment,
            (std::unordered_map<std::string, std::string>{
                {"name", "Tarnwick Server"}, {"version", "1.0.0"}, {"location", "MS"}, {"phase", "during"}}));
  EXPECT_EQ(c.user_compiler.max_script_size, 102400u);
  EXPECT_EQ(c.user_compiler.max_includes, 3u);
  EXPECT_FALSE(c.user_compiler.no_capability_check);
  EXPECT_EQ(c.user_compiler.disabled_capabilities, (sieve::CapabilitySet{Capability(CapabilityKind::ImapSieve)}));
  EXPECT_EQ(c.user_runtime.max_received_headers, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(c.user_max_received_headers, 50u);
  EXPECT_EQ(c.user_runtime.max_message_header_count, 512u);
  EXPECT_EQ(c.user_runtime.max_message_header_size, 51198u);
  EXPECT_EQ(c.user_runtime.vacation_default_expiry, 2592000u);
  EXPECT_EQ(c.user_runtime.duplicate_default_expiry, 604800u);
  EXPECT_EQ(c.user_runtime.protected_headers,
            (std::vector<std::string>{"Original-Subject", "Original-From", "Received", "Auto-Submitted"}));
  EXPECT_EQ(c.user_runtime.notify_uri_schemes, (std::unordered_set<std::string>{"mailto"}));
  // 47 defaults, plus expressions, minus imapsieve.
  EXPECT_EQ(c.user_runtime.allowed_capabilities.size(), 47u);
  EXPECT_TRUE(c.user_runtime.allowed_capabilities.contains(Capability(CapabilityKind::Expressions)));
  EXPECT_FALSE(c.user_runtime.allowed_capabilities.contains(Capability(CapabilityKind::While)));
  EXPECT_FALSE(c.user_runtime.allowed_capabilities.contains(Capability(CapabilityKind::ImapSieve)));
  EXPECT_FALSE(c.user_dkim.conditions.empty());

  // System side: fixed compiler limits, 66 built-ins and 13 host functions,
  // ten capabilities fewer and two more than the runtime defaults.
  EXPECT_EQ(c.system_compiler.functions.size(), 79u);
  EXPECT_EQ(c.system_runtime.functions.size(), 66u);
  EXPECT_EQ(c.system_compiler.max_string_size, 52428800u);
  EXPECT_EQ(c.system_compiler.max_local_variables, 8192u);
  EXPECT_TRUE(c.system_compiler.no_capability_check);
  EXPECT_TRUE(c.system_compiler.disabled_capabilities.empty());
  EXPECT_EQ(c.system_runtime.allowed_capabilities.size(), 39u);
  EXPECT_TRUE(c.system_runtime.allowed_capabilities.contains(Capability(CapabilityKind::While)));
  EXPECT_FALSE(c.system_runtime.allowed_capabilities.contains(Capability(CapabilityKind::Duplicate)));
  EXPECT_EQ(c.system_runtime.max_cpu_cycles, 1048576u);
  EXPECT_EQ(c.system_runtime.max_variable_size, 52428800u);
  EXPECT_EQ(c.system_runtime.max_header_size, 10240u);
  EXPECT_EQ(c.system_runtime.max_received_headers, 50u);
  EXPECT_EQ(c.system_runtime.environment.at("name"), "Tarnwick Sieve");
  EXPECT_EQ(c.system_runtime.environment.at("version"), "1.0.3");
  EXPECT_EQ(c.system_runtime.notify_uri_schemes, (std::unordered_set<std::string>{"mailto"}));
  // SystemSettings absent: the node's host name on both runtimes.
  EXPECT_EQ(c.system_runtime.local_hostname, "node.example.org");
  EXPECT_EQ(c.user_runtime.local_hostname, "node.example.org");

  // The return path has no built-in default; the others compile theirs.
  EXPECT_TRUE(c.return_path.program.instructions.empty());
  EXPECT_FALSE(c.from_address.program.instructions.empty());
  EXPECT_FALSE(c.from_name.program.instructions.empty());
  EXPECT_FALSE(c.system_dkim.program.instructions.empty());
}

TEST_F(SieveSettingsTest, SystemScriptsKeepTheFirstActiveCompilingScriptOfEachName) {
  put_script<SieveSystemScript>(10, "Spam", "keep;");
  put_script<SieveSystemScript>(11, "spam", "discard;");
  put_script<SieveSystemScript>(12, "Filter", "discard;", /*active=*/false);
  put_script<SieveSystemScript>(13, "filter", "keep;");
  put_script<SieveSystemScript>(14, "Broken", "if true {");
  put_script<SieveSystemScript>(15, "BROKEN", "keep;");
  put_script<SieveSystemScript>(16, "Empty", "");
  // Users' global scripts live in a map of their own.
  put_script<SieveUserScript>(17, "spam", "keep;");

  const ScriptsConfig c = parse();
  ASSERT_EQ(c.system_scripts.size(), 3u);
  auto program_of = [](std::string_view script) {
    sieve::Compiler compiler = sieve::Compiler::create();
    compiler.no_capability_check = true;
    return compiler.compile(script)->code;
  };
  EXPECT_EQ(c.system_scripts.at("spam").code, program_of("keep;"));
  EXPECT_EQ(c.system_scripts.at("filter").code, program_of("keep;"));
  EXPECT_TRUE(c.system_scripts.contains("broken"));
  EXPECT_EQ(c.user_global_scripts.size(), 1u);
  EXPECT_TRUE(warnings_.empty());

  const ObjectType kind(SieveSystemScript::kKind);
  // The listing reports invalid objects before any script is compiled.
  ASSERT_EQ(issues().size(), 3u);
  const auto* empty = std::get_if<InvalidIssue>(&issues()[0]);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->id, 16u);
  EXPECT_EQ(empty->kind, kind);
  const auto* duplicate = std::get_if<MessageIssue>(&issues()[1]);
  ASSERT_NE(duplicate, nullptr);
  EXPECT_EQ(duplicate->id, 11u);
  EXPECT_EQ(duplicate->kind, kind);
  EXPECT_EQ(duplicate->message,
            "Another active system Sieve script is already named spam, script names are case insensitive");
  const auto* failed = std::get_if<MessageIssue>(&issues()[2]);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->id, 14u);
  EXPECT_EQ(failed->kind, kind);
  EXPECT_TRUE(failed->message.starts_with("Failed to compile system Sieve script: ")) << failed->message;
  EXPECT_TRUE(failed->message.ends_with(".")) << failed->message;
}

TEST_F(SieveSettingsTest, UserGlobalScriptsThatDoNotCompileAreWarningsOnly) {
  put_script<SieveUserScript>(20, "Flags", "require \"imapsieve\"; keep;");
  put_script<SieveUserScript>(21, "Vacation", "require \"vacation\"; vacation \"away\";");
  put_script<SieveUserScript>(22, "VACATION", "keep;");

  const ScriptsConfig c = parse();
  EXPECT_EQ(c.user_global_scripts.size(), 1u);
  EXPECT_TRUE(c.user_global_scripts.contains("vacation"));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_EQ(warnings_[0].id, 20u);
  EXPECT_EQ(warnings_[0].object, ObjectType(SieveUserScript::kKind));
  EXPECT_TRUE(warnings_[0].message.starts_with("Failed to compile user global Sieve script, skipping it: "))
      << warnings_[0].message;
  ASSERT_EQ(issues().size(), 1u);
  const auto* duplicate = std::get_if<MessageIssue>(&issues()[0]);
  ASSERT_NE(duplicate, nullptr);
  EXPECT_EQ(duplicate->id, 22u);
  EXPECT_EQ(duplicate->message,
            "Another active user global Sieve script is already named VACATION, script names are case insensitive");
}

TEST_F(SieveSettingsTest, FunctionTablesDecideWhatEachCompilerAccepts) {
  struct CallCase {
    const char* script;
    bool user;
    bool system;
  };
  const CallCase cases[] = {
      {"require \"vnd.tarnwick.expressions\"; let \"x\" \"trim(' a ')\";", true, true},
      {"require \"vnd.tarnwick.expressions\"; let \"x\" \"key_get('a', 'b')\";", false, true},
      {"require \"vnd.tarnwick.expressions\"; let \"x\" \"dns_query('a', 'mx')\";", false, true},
      {"require \"vnd.tarnwick.expressions\"; let \"x\" \"llm_prompt('a', 'b', 'c')\";", true, true},
      {"require \"vnd.tarnwick.expressions\"; let \"x\" \"llm_prompt('a', 'b')\";", false, false},
      // A built-in beyond the users' 43.
      {"require \"vnd.tarnwick.expressions\"; let \"x\" \"is_local_domain('a')\";", false, true},
      // System scripts may use extensions without declaring them.
      {"vacation \"away\";", false, true},
      {"require \"imapsieve\"; keep;", false, true},
  };
  const ScriptsConfig c = parse();
  for (const CallCase& t : cases) {
    EXPECT_EQ(c.user_compiler.compile(t.script).has_value(), t.user) << t.script;
    EXPECT_EQ(c.system_compiler.compile(t.script).has_value(), t.system) << t.script;
  }
}

TEST_F(SieveSettingsTest, StoredUserInterpreterSettingsReachCompilerAndRuntime) {
  SieveUserInterpreter s;
  s.disableCapabilities = {v1::registry::schema::SieveCapability::vnd_tarnwick_expressions,
                           v1::registry::schema::SieveCapability::comparator_i_octet};
  s.maxReceivedHeaders = 20;
  s.defaultExpiryVacation = {5400, 500000000};
  s.protectedHeaders = {"X-Bad:", "RECEIVED", "X-Own"};
  s.allowedNotifyUris = {"mailto", "xmpp"};
  s.maxScriptSize = 64;
  s.defaultSubject = "Away";
  put_singleton(s);

  const ScriptsConfig c = parse({.max_header_count = 100, .max_header_size = 1024});
  EXPECT_TRUE(issues().empty());
  EXPECT_EQ(c.user_max_received_headers, 20u);
  EXPECT_EQ(c.user_runtime.max_received_headers, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(c.user_runtime.vacation_default_expiry, 5400u);
  EXPECT_EQ(c.user_runtime.max_message_header_size, 1022u);
  EXPECT_EQ(c.user_runtime.max_message_header_count, 100u);
  EXPECT_EQ(c.user_runtime.protected_headers, (std::vector<std::string>{"Received", "X-Own"}));
  EXPECT_EQ(c.user_runtime.notify_uri_schemes, (std::unordered_set<std::string>{"mailto", "xmpp"}));
  EXPECT_EQ(c.user_runtime.default_subject, "Away");
  EXPECT_FALSE(c.user_runtime.allowed_capabilities.contains(Capability(CapabilityKind::Expressions)));
  EXPECT_FALSE(c.user_runtime.allowed_capabilities.contains(
      Capability::of_comparator({sieve::ComparatorKind::Octet, {}})));
  EXPECT_EQ(c.user_compiler.disabled_capabilities.size(), 3u);
  EXPECT_FALSE(c.user_compiler.compile("require \"vnd.tarnwick.expressions\"; keep;").has_value());
  EXPECT_FALSE(c.user_compiler.compile("keep; keep; keep; keep; keep; keep; keep; keep; keep; keep; keep; keep; keep;")
                   .has_value());
}

TEST_F(SieveSettingsTest, StoredSystemSettingsAndExpressionsThatDoNotCompile) {
  SieveSystemInterpreter s;
  s.defaultFromName.else_ = "subject";
  s.defaultReturnPath.else_ = "no_such_function('a')";
  s.noCapabilityCheck = false;
  s.maxCpuCycles = 77;
  put_singleton(s);
  SystemSettings settings;
  settings.defaultHostname = "mx.example.com";
  settings.defaultDomainId = 1;
  put_singleton(settings);

  const ScriptsConfig c = parse();
  ASSERT_EQ(issues().size(), 2u);
  expect_expression_issue(issues()[0], "defaultFromName", "Error parsing 'else' expression: Variable subject not allowed in this context");
  EXPECT_EQ(std::get<InvalidIssue>(issues()[1]).errors[0].property.id(), property_id("defaultReturnPath"));
  EXPECT_TRUE(c.return_path.program.instructions.empty());

  // The from-name block falls back to the built-in default.
  v1::store::registry::Bootstrap fresh(registry_);
  const v1::registry::schema::Expression built_in = SieveSystemInterpreter{}.defaultFromName;
  expr::IfBlockSpec spec{.default_value = built_in, .value = &built_in, .variables = {}, .constants = {},
                         .property = property_id("defaultFromName")};
  EXPECT_EQ(c.from_name.program.instructions,
            expr::IfBlock::from_default_text(fresh, kSingleton, ObjectType(SieveSystemInterpreter::kKind), spec)
                .program.instructions);

  EXPECT_EQ(c.system_runtime.max_cpu_cycles, 77u);
  EXPECT_EQ(c.system_runtime.local_hostname, "mx.example.com");
  EXPECT_EQ(c.user_runtime.local_hostname, "mx.example.com");
  const char* loop = "while \"1\" { if true { continue; } }";
  EXPECT_FALSE(c.system_compiler.compile(loop).has_value());
  EXPECT_TRUE(c.system_compiler.compile(std::string("require \"vnd.tarnwick.while\"; ") + loop).has_value());
}

TEST_F(SieveSettingsTest, InvalidInterpreterObjectsGiveOneEntryAndAllDefaults) {
  SieveSystemInterpreter system;
  system.defaultFromAddress = {};
  system.defaultFromAddress.match.push_back({.number = 0, .value = {.if_ = "true", .then_ = "'a@b'"}});
  system.maxCpuCycles = 9;
  put_singleton(system);
  SieveUserInterpreter user;
  user.maxCpuCycles = 0;
  put_singleton(user);

  const ScriptsConfig c = parse();
  ASSERT_EQ(issues().size(), 2u);
  EXPECT_EQ(std::get<InvalidIssue>(issues()[0]).kind, ObjectType(SieveUserInterpreter::kKind));
  EXPECT_EQ(std::get<InvalidIssue>(issues()[1]).kind, ObjectType(SieveSystemInterpreter::kKind));
  EXPECT_EQ(c.user_runtime.max_cpu_cycles, 5000u);
  EXPECT_EQ(c.system_runtime.max_cpu_cycles, 1048576u);
  EXPECT_TRUE(c.from_address.conditions.empty());
}

// A back end whose reads all fail: every registry read and listing fails.
class FailingSieveReads : public support::ForwardingBackend {
 public:
  using ForwardingBackend::ForwardingBackend;
  v1::store::Result<bool> get(uint8_t, v1::store::ByteView, const v1::store::ValueFn&) override { return fail(); }
  v1::store::Result<bool> exists(uint8_t, v1::store::ByteView) override { return fail(); }
  v1::store::Result<int64_t> get_counter(uint8_t, v1::store::ByteView) override { return fail(); }
  v1::store::Result<void> iterate(const v1::store::IterateParams&, const v1::store::ScanFn&) override {
    return fail();
  }

 private:
  static std::unexpected<v1::store::Error> fail() {
    return std::unexpected(v1::store::Error(trc::StoreEvent::DataCorruption));
  }
};

TEST(SieveSettingsStoreFailure, OnlyTheFirstFailedReadIsRecordedAndEverythingFallsBack) {
  tw::testing::TempDir dir;
  v1::store::Store store(std::make_shared<FailingSieveReads>(
      tw::testing::open_sqlite_with_tables<v1::store::sqlite::SqliteStore>(dir / "store.sqlite")));
  v1::store::Registry registry(store, {});
  v1::store::registry::Bootstrap context(registry);
  std::vector<ScriptsWarning> warnings;
  const ScriptsConfig c = parse_scripts(context, kEmailLimits, "node.example.org", warnings);

  ASSERT_EQ(context.issues().size(), 1u);
  const auto* failure = std::get_if<v1::store::registry::StoreErrorIssue>(&context.issues()[0]);
  ASSERT_NE(failure, nullptr);
  ASSERT_TRUE(failure->object.has_value());
  EXPECT_EQ(failure->object->kind, ObjectType(SieveUserInterpreter::kKind));
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(c.system_scripts.empty());
  EXPECT_TRUE(c.user_global_scripts.empty());
  EXPECT_EQ(c.user_compiler.max_script_size, 102400u);
  EXPECT_EQ(c.system_runtime.local_hostname, "node.example.org");
}

TEST(SieveRuntimeEnvironment, SettingAnItemReplacesOrAddsExactlyOne) {
  sieve::Runtime runtime = sieve::Runtime::create();
  ASSERT_EQ(runtime.environment.size(), 2u);
  runtime = std::move(runtime).with_environment_item("name", "Tarnwick Server");
  EXPECT_EQ(runtime.environment.size(), 2u);
  EXPECT_EQ(runtime.environment.at("name"), "Tarnwick Server");
  EXPECT_EQ(runtime.environment.at("version"), "1.0.3");
  runtime = std::move(runtime).with_environment_item("Name", "other");
  EXPECT_EQ(runtime.environment.size(), 3u);
  EXPECT_EQ(runtime.environment.at("name"), "Tarnwick Server");
}

}  // namespace
}  // namespace v1::common::config
