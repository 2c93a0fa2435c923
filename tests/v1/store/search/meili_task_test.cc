#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "v1/store/search/meili_task.h"

namespace v1::store::search {
namespace {

TEST(MeiliTask, StatusTexts) {
  struct Case {
    const char* json;
    TaskStatus status;
  };
  const Case cases[] = {
      {R"("enqueued")", TaskStatus::Enqueued},   {R"("processing")", TaskStatus::Processing},
      {R"("succeeded")", TaskStatus::Succeeded}, {R"("failed")", TaskStatus::Failed},
      {R"("canceled")", TaskStatus::Canceled},   {R"("Succeeded")", TaskStatus::Unknown},
      {R"("cancelled")", TaskStatus::Unknown},   {R"("")", TaskStatus::Unknown},
      {R"({"failed": null})", TaskStatus::Failed}, {R"({"other": null})", TaskStatus::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto status = read_task_status(*platform::json::parse(c.json));
    ASSERT_TRUE(status) << status.error().text();
    EXPECT_EQ(*status, c.status);
  }
}

TEST(MeiliTask, StatusOfAnotherJsonTypeIsAParseError) {
  for (const char* json : {"5", "null", "true", R"(["failed"])", R"({})", R"({"failed": 1})"}) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(read_task_status(*platform::json::parse(json)));
  }
  EXPECT_EQ(read_task_status(*platform::json::parse("5")).error().text(),
            "invalid type: integer `5`, expected enum TaskStatus");
}

TEST(MeiliTask, Records) {
  struct Case {
    const char* json;
    Task task;
  };
  const Case cases[] = {
      {R"({"status": "succeeded", "error": null})", {TaskStatus::Succeeded, std::nullopt}},
      {R"({"uid": 4, "status": "processing", "type": "documentAdditionOrUpdate"})",
       {TaskStatus::Processing, std::nullopt}},
      {R"({"status": "failed", "error": {"message": "Index `x` already exists.", "code": "index_already_exists",
           "type": "invalid_request", "link": "https://example.invalid/"}})",
       {TaskStatus::Failed, TaskError{"Index `x` already exists.", "index_already_exists"}}},
      {R"({"status": "failed", "error": {"message": "m", "code": null}})", {TaskStatus::Failed, TaskError{"m", {}}}},
      {R"({"status": "failed", "error": {"message": "m"}})", {TaskStatus::Failed, TaskError{"m", {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto task = parse_task(c.json);
    ASSERT_TRUE(task) << task.error().text();
    EXPECT_EQ(*task, c.task);
  }
}

TEST(MeiliTask, UnreadableRecords) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"status": "failed", "error": {"code": "x"}})", "missing field `message`"},
      {R"({"error": null})", "missing field `status`"},
      {R"({"status": "failed", "error": {"message": 5}})", "invalid type: integer `5`, expected a string"},
      {R"({"status": "failed", "error": {"message": "m", "code": 1}})", "invalid type: integer `1`, expected a string"},
      {R"({"status": "failed", "error": {"message": "a", "message": "b"}})", "duplicate field `message`"},
      {R"({"status": "failed", "status": "succeeded"})", "duplicate field `status`"},
      {R"({"status": "failed", "error": "boom"})", "invalid type: string \"boom\", expected struct TaskError"},
      {R"([1])", "invalid type: sequence, expected struct Task"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto task = parse_task(c.json);
    ASSERT_FALSE(task);
    EXPECT_EQ(task.error().text(), c.message);
  }
  EXPECT_FALSE(parse_task("{"));  // not JSON
}

TEST(MeiliTask, TaskUidOfAWriteReply) {
  auto uid = parse_task_uid(R"({"taskUid": 18446744073709551615, "indexUid": "i", "status": "enqueued"})");
  ASSERT_TRUE(uid);
  EXPECT_EQ(uid->task_uid, 18446744073709551615ull);
  EXPECT_EQ(parse_task_uid("{}").error().text(), "missing field `taskUid`");
  EXPECT_EQ(parse_task_uid(R"({"taskUid": -1})").error().text(), "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(parse_task_uid(R"({"taskUid": "1"})").error().text(), "invalid type: string \"1\", expected u64");
}

}  // namespace
}  // namespace v1::store::search
