#include <gtest/gtest.h>

#include "migrate/commands/fixture_state_db.h"
#include "migrate/commands/report.h"
#include "support/temp_dir.h"

namespace migrate::commands::report {
namespace {

std::vector<state::ReportRow> fixture_rows(state::ReportFilter filter = {}) {
  tw::testing::TempDir tmp;
  EXPECT_EQ(testing::write_fixture_state(tmp.path()), "");
  auto db = state::sqlite::StateDb::open(tmp.path(), state::sqlite::OpenMode::ReadOnly);
  EXPECT_TRUE(db);
  auto rows = db->report_rows(std::move(filter)).await_reply();
  EXPECT_TRUE(rows);
  return rows ? *rows : std::vector<state::ReportRow>{};
}

TEST(ReportFormat, TextColumnsArePaddedNeverCut) {
  auto rows = fixture_rows();
  rows[2].object = "anObjectNameLongerThanTwenty";
  EXPECT_EQ(format_rows(rows, cli::ReportFormat::Text),
            "run    severity category   account    object               id                   message\n"
            "1      error    failed     7          email                12                   could not copy\n"
            "2      warning  truncated  -          -                    -                    cut, \"short\"\nhere\n"
            "2      info     changed    3          anObjectNameLongerThanTwenty -                    status rewritten\n"
            "3 rows\n");
}

TEST(ReportFormat, Csv) {
  EXPECT_EQ(format_rows(fixture_rows(), cli::ReportFormat::Csv),
            "id,run,severity,category,account,object,object_id,message\n"
            "1,1,error,failed,7,email,12,could not copy\n"
            "2,2,warning,truncated,,,,\"cut, \"\"short\"\"\nhere\"\n"
            "3,2,info,changed,3,Task,,status rewritten\n");
}

TEST(ReportFormat, Json) {
  EXPECT_EQ(format_rows(fixture_rows(), cli::ReportFormat::Json),
            R"([{"account":7,"category":"failed","id":1,"message":"could not copy","object":"email","object_id":12,)"
            R"("run":1,"severity":"error"},{"account":null,"category":"truncated","id":2,)"
            R"("message":"cut, \"short\"\nhere","object":null,"object_id":null,"run":2,"severity":"warning"},)"
            R"({"account":3,"category":"changed","id":3,"message":"status rewritten","object":"Task",)"
            R"("object_id":null,"run":2,"severity":"info"}])"
            "\n");
}

TEST(ReportFormat, NoRows) {
  EXPECT_EQ(format_rows({}, cli::ReportFormat::Text),
            "run    severity category   account    object               id                   message\n0 rows\n");
  EXPECT_EQ(format_rows({}, cli::ReportFormat::Csv), "id,run,severity,category,account,object,object_id,message\n");
  EXPECT_EQ(format_rows({}, cli::ReportFormat::Json), "[]\n");
}

TEST(ReportFormat, RowWithoutIdLeavesTheCsvFieldEmpty) {
  state::ReportRow row;
  row.run_id = -3;
  row.category = "a,b";
  row.message = "m";
  EXPECT_EQ(format_rows({row}, cli::ReportFormat::Csv).substr(58), ",-3,info,\"a,b\",,,,m\n");
}

TEST(ReportFormat, TextColumnsCountCharacters) {
  state::ReportRow row;
  row.run_id = 1;
  row.category = "é";
  row.object = "日本";
  row.message = "m";
  EXPECT_EQ(format_rows({row}, cli::ReportFormat::Text).substr(88),
            "1      info     é          -          日本                   -                    m\n1 rows\n");
}

TEST(CsvField, QuotesOnlyWhenNeeded) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},           {"plain text", "plain text"}, {"a,b", "\"a,b\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\rb", "\"a\rb\""}, {"a\nb", "\"a\nb\""},         {"\"", "\"\"\"\""}, {"semi;colon", "semi;colon"},
  };
  for (const auto& [field, written] : cases) {
    std::string out = "x";
    write_csv_field(out, field);
    EXPECT_EQ(out, "x" + written) << field;
  }
}

TEST(Severity, NamesIgnoreAsciiCase) {
  EXPECT_EQ(parse_severity("ERROR"), model::Severity::Error);
  EXPECT_EQ(parse_severity("Warning"), model::Severity::Warning);
  EXPECT_EQ(parse_severity("verify"), model::Severity::Verify);
  EXPECT_EQ(parse_severity("info"), model::Severity::Info);
  EXPECT_EQ(parse_severity("fatal"), std::nullopt);
  EXPECT_EQ(parse_severity(""), std::nullopt);
  EXPECT_EQ(parse_severity("infos"), std::nullopt);
}

}  // namespace
}  // namespace migrate::commands::report
