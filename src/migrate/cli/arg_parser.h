// A small command-line parser: long options only (plus -h and -V), one level
// of subcommands, value checks, enumerations, defaults, an environment
// fallback, repeatable and comma-split options, conflicts and hidden options.
// The command line is declared as data (CommandSpec); parse() checks it and
// returns the values as texts (Matches), or what to print and the exit status.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace migrate::cli {

// Returns the reason text when the value is refused, nothing when accepted.
using ValueCheck = std::function<std::optional<std::string>(std::string_view)>;

enum class ValueKind {
  Flag,     // no value; present or not
  Path,     // any non-empty argument, taken literally (need not be UTF-8)
  Text,     // any UTF-8 text, empty included
  Checked,  // UTF-8 text that `check` accepts
  Enum,     // exactly one of `possible_values`, compared byte for byte
};

struct OptionSpec {
  std::string long_name;   // without the leading "--"
  std::string id;          // key of the value in Matches
  std::string value_name;  // shown as <VALUE_NAME>
  ValueKind kind = ValueKind::Flag;
  ValueCheck check;
  std::vector<std::string> possible_values;
  std::optional<std::string> default_text;
  std::string env;                       // environment variable name, or empty
  std::optional<std::string> env_value;  // its value when the definition was built
  bool required = false;
  bool repeatable = false;
  bool split_commas = false;
  bool hidden = false;
  bool global = false;  // on the top level; accepted after the subcommand name too
  std::vector<std::string> conflicts;  // ids
  std::string help;
};

struct CommandSpec {
  std::string name;
  std::string about;
  std::string version;  // top level only
  std::vector<OptionSpec> options;
  std::vector<CommandSpec> subcommands;
};

// The values of a successful parse. Value options hold their texts (the
// default or environment text when absent from the command line); flags hold
// nothing and are listed in `flags` when given.
struct Matches {
  std::map<std::string, std::vector<std::string>> values;
  std::set<std::string> flags;
  std::string subcommand;
  std::shared_ptr<Matches> sub;

  bool flag(const std::string& id) const { return flags.count(id) != 0; }
  const std::vector<std::string>* find(const std::string& id) const;
};

// Text to print and the status to end with, for help, version and errors.
struct Exit {
  std::string text;
  bool to_stderr = false;
  int status = 0;
};

struct ParseResult {
  std::optional<Matches> matches;
  Exit exit;  // meaningful when matches is empty
};

// Parses the arguments (without the program name) against the definition.
ParseResult parse(const CommandSpec& root, const std::vector<std::string>& args);

// Help of the top level (sub == nullptr) or of one subcommand.
std::string render_help(const CommandSpec& root, const CommandSpec* sub);

// A usage error as printed: "error: {message}", optionally the usage line,
// and the hint to use --help.
std::string render_error(const CommandSpec& root, const CommandSpec* sub, const std::string& message,
                         bool with_usage);

// Jaro similarity of two texts, 0 to 1; used to suggest enumeration names.
double jaro_similarity(std::string_view a, std::string_view b);

}  // namespace migrate::cli
