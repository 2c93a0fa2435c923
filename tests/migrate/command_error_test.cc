#include <cerrno>

#include <gtest/gtest.h>

#include "migrate/command_error.h"
#include "migrate/orchestrator/settings_conversion_error.h"

namespace migrate {
namespace {

using orchestrator::RunError;
using orchestrator::SettingsConversionError;

TEST(CommandError, DisplayAndExitStatus) {
  struct Case {
    CommandError error;
    std::string display;
    int status;
  };
  const Case cases[] = {
      {RunError::interrupted(), "interrupted by shutdown request", 130},
      {RunError::worker("task 3 panicked"), "worker task failed: task 3 panicked", 1},
      {RunError::preflight("target not empty"), "preflight check failed: target not empty", 1},
      {RunError::store(model::Error(model::ErrorClass::Fatal, "disk gone")), "fatal error: disk gone", 1},
      {RunError::state(state::StateError::writer_stopped()), "state database writer has stopped", 1},
      {state::StateError::writer_stopped(), "state database writer has stopped", 1},
      // A --state that holds no migration is refused as run refuses one
      // without answers ("... not found; run prepare first").
      {state::StateError::not_found("st/state.sqlite"), "state database not found: st/state.sqlite", 2},
      {CommandError::from_errno(ENOENT), std::error_code(ENOENT, std::system_category()).message(), 1},
      {CommandError::usage("unknown severity x (info, warning, error, verify)"),
       "unknown severity x (info, warning, error, verify)", 2},
      {CommandError::failed("cannot open the store"), "cannot open the store", 1},
      {CommandError::mapping("prompts.toml: bad"), "prompts.toml: bad", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.to_string(), c.display);
    EXPECT_EQ(exit_status_of(c.error), c.status) << c.display;
  }
}

TEST(CommandError, StoreErrorsInContextNameNoSourceFileLocation) {
  const auto v1_error = CommandError::with_context(
      "cannot check the v1 target",
      v1::trc::Error(v1::trc::StoreEvent::SqliteError).reason("file is not a database").caused_by("pool.cc:7"));
  const auto v016_error = CommandError::with_context(
      "cannot open the v0.16 store",
      v016::trc::Error(v016::trc::StoreEvent::SqliteError).reason("file is not a database").caused_by("pool.cc:7"));
  for (const auto& e : {v1_error, v016_error}) {
    EXPECT_NE(e.to_string().find("file is not a database"), std::string::npos) << e.to_string();
    EXPECT_EQ(e.to_string().find("pool.cc"), std::string::npos) << e.to_string();
  }
}

TEST(SettingsConversionError, Display) {
  EXPECT_EQ(SettingsConversionError::failed("bad rule").to_string(), "settings conversion failed: bad rule");
  EXPECT_EQ(SettingsConversionError::incomplete({"a", "b"}).to_string(),
            "settings conversion is incomplete; run prepare:\n  a\n  b");
  EXPECT_EQ(SettingsConversionError::incomplete({}).to_string(), "settings conversion is incomplete; run prepare:");
}

}  // namespace
}  // namespace migrate
