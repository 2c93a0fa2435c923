// The report command: the rows of the state database's report table,
// filtered, as fixed-width text, CSV or compact JSON. The text form is also
// what the final report of a run lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "migrate/cli/cli.h"
#include "state/enums.h"
#include "state/report.h"

namespace migrate::commands::report {

// The whole output for `rows` in `format`:
//   text  a header line, one line per row, then "{n} rows\n"
//   csv   "id,run,severity,category,account,object,object_id,message\n" and
//         one line per row
//   json  one compact array of row objects, then "\n"
std::string format_rows(const std::vector<state::ReportRow>& rows, cli::ReportFormat format);

// Appends `field` as one CSV field: quoted, with every quote doubled, when it
// holds a comma, a double quote, a carriage return or a line feed; otherwise
// unchanged.
void write_csv_field(std::string& out, std::string_view field);

// The severity named by `text`, ignoring ASCII case.
std::optional<model::Severity> parse_severity(std::string_view text);

}  // namespace migrate::commands::report
