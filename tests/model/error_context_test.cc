// The fixed classes and texts of the adapters' and orchestrator's own errors.
#include "model/error_context.h"

#include <gtest/gtest.h>

namespace model {
namespace {

TEST(ErrorContextTest, ClassesAndTexts) {
  struct Case {
    Error error;
    ErrorClass error_class;
    const char* message;
  };
  const Case cases[] = {
      {v1_target_open_error("file is not a database"), ErrorClass::Fatal,
       "cannot open the v1 target store: file is not a database"},
      {v1_target_check_error("disk I/O error"), ErrorClass::Fatal,
       "cannot check that the v1 target is a new empty store, refusing to open it: disk I/O error"},
      {v016_target_open_error("locked"), ErrorClass::Fatal, "cannot open the v0.16 target store: locked"},
      {share_notification_log_row_error(), ErrorClass::Account,
       "log collection 9 cannot be written as a change log row"},
      {vanished_row_shape_error(18446744073709551615u, 251), ErrorClass::Account,
       "vanished row 18446744073709551615 of collection 251 has the wrong shape"},
      {v1_copy_log_row_error(7, 3, 4294967295u), ErrorClass::Account,
       "invalid v1 data: changelog row 7 of collection 3 for account 4294967295"},
      {v1_log_row_error(7, 3, 12), ErrorClass::Account, "invalid v1 data: changelog row 7 of AddressBook for account 12"},
      {v1_log_row_error(8, 254, 1), ErrorClass::Account,
       "invalid v1 data: changelog row 8 of VanishedFileNode for account 1"},
      {v1_no_records_error(Collection::Thread), ErrorClass::Account, "invalid v1 data: collection thread has no records"},
      {v016_no_records_error(Collection::PushSubscription), ErrorClass::Account,
       "invalid v0.16 data: collection pushSubscription has no records"},
      {v1_object_json_error("tlsReport", 42, "expected value at line 1 column 1"), ErrorClass::Account,
       "invalid v1 data: tlsReport/42: expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.error_class(), c.error_class) << c.message;
    EXPECT_EQ(c.error.message(), c.message);
  }
}

TEST(ErrorContextTest, LogCollectionNames) {
  EXPECT_EQ(v1_log_collection_name(0), "Email");
  EXPECT_EQ(v1_log_collection_name(8), "CalendarEventNotification");
  EXPECT_EQ(v1_log_collection_name(9), "ShareNotification");
  EXPECT_EQ(v1_log_collection_name(251), "VanishedEmail");
  EXPECT_EQ(v1_log_collection_name(253), "VanishedAddressBook");
  EXPECT_EQ(v1_log_collection_name(10), "10");
  EXPECT_EQ(v1_log_collection_name(255), "255");
}

}  // namespace
}  // namespace model
