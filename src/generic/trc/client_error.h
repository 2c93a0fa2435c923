// ClientError: a failure reported by an outside store client (MySQL,
// PostgreSQL, SQLite, S3, the file system), reduced to what the conversions
// into telemetry errors read. Each back end fills it from its real client.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace generic::trc {

// An error report sent by a database server.
struct ServerReport {
  std::string code;                   // SQLSTATE, five characters
  std::optional<uint32_t> number;     // the server's error number, where it has one
  std::optional<std::string> detail;  // sent by some servers beside the message
  std::optional<std::string> hint;
};

struct ClientError {
  // The client error's own text.
  std::string text;
  // The texts of its underlying causes, nearest first.
  std::vector<std::string> causes;
  // Set when the nearest cause is an error report of the server.
  std::optional<ServerReport> server_report;
};

// A failure of the S3 client: its display text ("S3 request failed: ...",
// "S3 returned status 503", ...) and the two kinds whose status the
// conversion into a telemetry error keeps as `code`.
struct S3ClientError {
  enum class Kind : uint8_t {
    Other,
    Status,           // "S3 returned status {}": `status` holds the HTTP status
    WriteNotVisible,  // "PUT acknowledged with 2xx but object not visible to read path; ..."
  };
  std::string text;
  Kind kind = Kind::Other;
  uint16_t status = 0;
};

}  // namespace generic::trc
