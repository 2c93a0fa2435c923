#include "migrate/cli/arg_parser.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/text/utf8.h"

namespace migrate::cli {
namespace {

std::string display(const OptionSpec& o) {
  if (o.kind == ValueKind::Flag) return "--" + o.long_name;
  return fmt::format("--{} <{}>", o.long_name, o.value_name);
}

// Undecodable bytes shown as U+FFFD, for echoing a refused enumeration value:
// each byte that does not start a well-formed character becomes one U+FFFD
// (so E1 80 gives two); well-formed characters stay as they are.
std::string lossy(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t len = platform::text::utf8_char_length(text, i);
    if (len > 0) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      out += platform::text::kReplacementCharacter;
      ++i;
    }
  }
  return out;
}

bool looks_like_option(std::string_view arg) { return arg.size() > 1 && arg.front() == '-'; }

class Parser {
 public:
  Parser(const CommandSpec& root, const std::vector<std::string>& args) : root_(root), args_(args) {}

  ParseResult run() {
    if (args_.empty()) return exit(render_help(root_, nullptr), true, 2);
    Matches top;
    Matches sub;
    for (std::size_t i = 0; i < args_.size(); ++i) {
      const std::string& arg = args_[i];
      if (arg == "-h" || arg == "--help") return exit(render_help(root_, current_), false, 0);
      if (current_ == nullptr && (arg == "-V" || arg == "--version")) {
        return exit(fmt::format("{} {}\n", root_.name, root_.version), false, 0);
      }
      if (arg.size() > 2 && arg.starts_with("--")) {
        if (auto failure = take_option(arg, i, top, sub)) return *failure;
        continue;
      }
      if (current_ == nullptr && !looks_like_option(arg)) {
        if (arg == "help") return help_subcommand(i + 1);
        current_ = find_subcommand(arg);
        if (current_ == nullptr) return error(fmt::format("unrecognized subcommand '{}'", arg), true);
        continue;
      }
      return error(fmt::format("unexpected argument '{}' found", arg), true);
    }
    if (current_ == nullptr) {
      std::string names;
      for (const auto& s : root_.subcommands) names += s.name + ", ";
      return error(fmt::format("'{}' requires a subcommand but one was not provided\n  [subcommands: {}help]",
                               root_.name, names),
                   true);
    }
    if (auto failure = finish(root_, top, true)) return *failure;
    if (auto failure = finish(*current_, sub, false)) return *failure;
    top.subcommand = current_->name;
    top.sub = std::make_shared<Matches>(std::move(sub));
    ParseResult result;
    result.matches = std::move(top);
    return result;
  }

 private:
  ParseResult exit(std::string text, bool to_stderr, int status) {
    ParseResult r;
    r.exit = Exit{std::move(text), to_stderr, status};
    return r;
  }

  ParseResult error(const std::string& message, bool with_usage) {
    return exit(render_error(root_, current_, message, with_usage), true, 2);
  }

  const CommandSpec* find_subcommand(std::string_view name) const {
    for (const auto& s : root_.subcommands) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }

  ParseResult help_subcommand(std::size_t next) {
    if (next >= args_.size()) return exit(render_help(root_, nullptr), false, 0);
    const CommandSpec* sub = find_subcommand(args_[next]);
    if (sub == nullptr || next + 1 < args_.size()) {
      const std::string& bad = sub == nullptr ? args_[next] : args_[next + 1];
      return error(fmt::format("unrecognized subcommand '{}'", bad), true);
    }
    return exit(render_help(root_, sub), false, 0);
  }

  // Finds the option and the matches it belongs to: the subcommand's own
  // options first, then the global options of the top level.
  const OptionSpec* find_option(std::string_view name, Matches& top, Matches& sub, Matches** into) {
    if (current_ != nullptr) {
      for (const auto& o : current_->options) {
        if (o.long_name == name) {
          *into = &sub;
          return &o;
        }
      }
    }
    for (const auto& o : root_.options) {
      if (o.long_name == name && (current_ == nullptr || o.global)) {
        *into = &top;
        return &o;
      }
    }
    return nullptr;
  }

  std::optional<ParseResult> take_option(const std::string& arg, std::size_t& i, Matches& top, Matches& sub) {
    const auto eq = arg.find('=');
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    Matches* into = nullptr;
    const OptionSpec* o = find_option(name, top, sub, &into);
    if (o == nullptr) return error(fmt::format("unexpected argument '{}' found", arg), true);
    const bool seen = given_.count(o->id) != 0;
    if (seen && !o->repeatable) {
      return error(fmt::format("the argument '{}' cannot be used multiple times", display(*o)), true);
    }
    given_.insert(o->id);
    if (o->kind == ValueKind::Flag) {
      if (eq != std::string::npos) {
        return error(fmt::format("unexpected value '{}' for '{}' found; no more were expected",
                                 arg.substr(eq + 1), display(*o)),
                     true);
      }
      into->flags.insert(o->id);
      return std::nullopt;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args_.size() && !looks_like_option(args_[i + 1])) {
      value = args_[++i];
    } else {
      return error(fmt::format("a value is required for '{}' but none was supplied", display(*o)), true);
    }
    if (auto failure = check_value(*o, value)) return failure;
    auto& slot = into->values[o->id];
    if (o->split_commas) {
      std::size_t start = 0;
      while (true) {
        const auto comma = value.find(',', start);
        slot.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else {
      slot.push_back(std::move(value));
    }
    return std::nullopt;
  }

  std::optional<ParseResult> check_value(const OptionSpec& o, const std::string& value) {
    switch (o.kind) {
      case ValueKind::Flag:
        break;
      case ValueKind::Path:
        if (value.empty()) {
          return error(fmt::format("a value is required for '{}' but none was supplied", display(o)), true);
        }
        break;
      case ValueKind::Text:
      case ValueKind::Checked:
        if (!platform::text::is_valid_utf8(value)) return error("invalid UTF-8 was detected in one or more arguments", true);
        if (o.kind == ValueKind::Checked && o.check) {
          if (auto reason = o.check(value)) {
            return error(fmt::format("invalid value '{}' for '{}': {}", value, display(o), *reason), false);
          }
        }
        break;
      case ValueKind::Enum:
        if (std::find(o.possible_values.begin(), o.possible_values.end(), value) == o.possible_values.end()) {
          return error(invalid_enum(o, value), false);
        }
        break;
    }
    return std::nullopt;
  }

  static std::string invalid_enum(const OptionSpec& o, const std::string& value) {
    std::string text = fmt::format("invalid value '{}' for '{}'\n  [possible values: ", lossy(value), display(o));
    const std::string* best = nullptr;
    double best_score = 0.7;
    for (std::size_t k = 0; k < o.possible_values.size(); ++k) {
      if (k > 0) text += ", ";
      text += o.possible_values[k];
      const double score = jaro_similarity(o.possible_values[k], value);
      if (score > best_score) {
        best_score = score;
        best = &o.possible_values[k];
      }
    }
    text += "]";
    if (best != nullptr) text += fmt::format("\n\n  tip: a similar value exists: '{}'", *best);
    return text;
  }

  // Conflicts, then the environment and default texts of absent options, then
  // the required options, all missing ones named at once.
  std::optional<ParseResult> finish(const CommandSpec& cmd, Matches& m, bool globals_only) {
    for (const auto& o : cmd.options) {
      if (globals_only && !o.global) continue;
      if (given_.count(o.id) == 0) continue;
      for (const auto& other_id : o.conflicts) {
        if (given_.count(other_id) == 0) continue;
        for (const auto& other : cmd.options) {
          if (other.id == other_id) {
            return error(fmt::format("the argument '{}' cannot be used with '{}'", display(o), display(other)),
                         true);
          }
        }
      }
    }
    std::vector<const OptionSpec*> missing;
    for (const auto& o : cmd.options) {
      if ((globals_only && !o.global) || o.kind == ValueKind::Flag || given_.count(o.id) != 0) continue;
      if (o.env_value && !o.env_value->empty()) {
        if (auto failure = check_value(o, *o.env_value)) return failure;
        m.values[o.id].push_back(*o.env_value);
      } else if (o.default_text) {
        m.values[o.id].push_back(*o.default_text);
      } else if (o.required) {
        missing.push_back(&o);
      }
    }
    if (!missing.empty()) {
      std::string text = "the following required arguments were not provided:";
      for (const auto* o : missing) text += "\n  " + display(*o);
      return error(text, true);
    }
    return std::nullopt;
  }

  const CommandSpec& root_;
  const std::vector<std::string>& args_;
  const CommandSpec* current_ = nullptr;
  std::set<std::string> given_;  // ids given on the command line
};

}  // namespace

const std::vector<std::string>* Matches::find(const std::string& id) const {
  const auto it = values.find(id);
  return it == values.end() ? nullptr : &it->second;
}

ParseResult parse(const CommandSpec& root, const std::vector<std::string>& args) {
  return Parser(root, args).run();
}

}  // namespace migrate::cli
