#include "state/enums.h"

#include <gtest/gtest.h>

#include "state/content_hash.h"
#include "state/state_error.h"

namespace state {
namespace {

TEST(StateEnums, StoredNamesInMemberOrder) {
  EXPECT_EQ(stored_name(RunMode::Final), "final");
  EXPECT_EQ(stored_name(RunStatus::Interrupted), "interrupted");
  EXPECT_EQ(stored_name(AccountPhase::Error), "error");
  EXPECT_EQ(stored_name(CursorMode::Started), "started");
  EXPECT_EQ(stored_name(RegistryStatus::Dropped), "dropped");
  EXPECT_EQ(stored_name(Severity::Verify), "verify");
  EXPECT_EQ(stored_name(ReportCategory::Mismatch), "mismatch");
  EXPECT_EQ(stored_name(MetaKey::ClaimGenerationPending), "claim_generation_pending");
  EXPECT_EQ(stored_name(MetaKey::FinalDone), "final_done");
}

TEST(StateEnums, DecodingIsExact) {
  EXPECT_EQ(from_stored_name<RunMode>("final"), RunMode::Final);
  for (const char* text : {"Final", "FINAL", "final ", "", "1"}) EXPECT_FALSE(from_stored_name<RunMode>(text)) << text;
  EXPECT_EQ(from_stored_name<AccountPhase>("containers"), AccountPhase::Containers);
  EXPECT_FALSE(from_stored_name<AccountPhase>("Pending"));
}

TEST(ContentHash, EmptyInputAndLength) {
  const ContentHash empty = {0x99, 0xaa, 0x06, 0xd3, 0x01, 0x47, 0x98, 0xd8,
                             0x60, 0x01, 0xc3, 0x24, 0x46, 0x8d, 0x49, 0x7f};
  EXPECT_EQ(content_hash(std::string_view{}), empty);
  EXPECT_EQ(content_hash(std::span<const uint8_t>{}), empty);
  EXPECT_NE(content_hash("x"), empty);
}

TEST(StateError, Displays) {
  EXPECT_EQ(StateError::io("Permission denied").to_string(), "state database I/O error: Permission denied");
  EXPECT_EQ(StateError::sqlite("disk I/O error").to_string(), "state database error: disk I/O error");
  EXPECT_EQ(StateError::invalid_data("x").to_string(), "state database contains invalid data: x");
  EXPECT_EQ(StateError::not_found("/s/state.sqlite").to_string(), "state database not found: /s/state.sqlite");
  EXPECT_EQ(StateError::locked("/s").to_string(),
            "another tarnwick-migrate process is using the state directory /s");
  EXPECT_EQ(StateError::writer_stopped().to_string(), "state database writer has stopped");
  StateError copy = StateError::sqlite("a");
  EXPECT_EQ(copy, StateError::sqlite("a"));
}

}  // namespace
}  // namespace state
