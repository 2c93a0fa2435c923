// Writing a version 0.16 sample store: options, the run and its counts.
//
// A sample is a new SQLite data store DIR/v016.sqlite written with the
// project's v0.16 code, its definition DIR/source.json (the DataStore JSON a
// source definition holds) and DIR/manifest.json, the generator's account of
// what it wrote (sample_manifest.h). Everything is decided by the seed: the
// generator's own random numbers and a clock that starts at a time fixed by
// the seed and advances one second per object.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sample_store {

struct SampleOptions {
  std::filesystem::path out;
  uint64_t seed = 0;
  uint32_t accounts = 3;
  uint32_t messages = 10;       // per account
  uint32_t calendars = 2;       // per account
  uint32_t events = 5;          // per calendar
  uint32_t address_books = 1;   // per account
  uint32_t contacts = 5;        // per address book
  uint32_t sieve = 3;           // per account
  // Messages to add to an existing sample (its keywords change too); 0 for
  // a new sample.
  uint32_t add = 0;
  // A folder whose files a new sample also holds as messages: each regular
  // file, in byte order of the names, becomes a message in the first
  // account's Inbox, written as the generated ones are.
  std::optional<std::filesystem::path> import;
  // "--help": print the usage and write nothing.
  bool help = false;
};

// A usage error: the text names the option.
struct UsageError {
  std::string message;
};

// The usage text "--help" prints and a usage error follows.
extern const char* const kSampleUsage;

// Reads the arguments after the program name. "--out" and "--seed" are
// required unless "--help" is given; every count is a decimal number.
// "--import" cannot be combined with "--add".
std::expected<SampleOptions, UsageError> parse_sample_arguments(const std::vector<std::string>& args);

// What a run wrote.
struct SampleCounts {
  uint32_t domains = 0;
  uint32_t accounts = 0;  // users
  uint32_t groups = 0;
  uint32_t mailboxes = 0;
  uint32_t identities = 0;
  uint32_t messages = 0;
  uint32_t calendars = 0;
  uint32_t events = 0;
  uint32_t address_books = 0;
  uint32_t contacts = 0;
  uint32_t sieve_scripts = 0;
};

// The counts as printed, one "name: N" line each.
std::string counts_text(const SampleCounts& counts);

// Writes the sample. The output folder may be missing or empty; a non-empty
// one is refused. A failed run removes what it created. With `add`, adds
// that many messages to each account of the sample in the folder instead
// (new document ids, UIDs, threads and change ids after the ones it holds)
// and changes the keywords of about a quarter of its messages, each with a
// change-log entry, and brings the manifest up to date; the counts are what
// it added.
std::expected<SampleCounts, std::string> write_sample(const SampleOptions& options);

// The command line: 0 success (counts on stdout; the usage for --help), 2
// usage error, 1 failure.
int run_sample_store(const std::vector<std::string>& args);

}  // namespace sample_store
