// Help, usage and error texts of the argument parser, and the Jaro
// similarity it uses to suggest enumeration names.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "migrate/cli/arg_parser.h"

namespace migrate::cli {
namespace {

std::string usage_line(const CommandSpec& root, const CommandSpec* sub) {
  if (sub == nullptr) return fmt::format("Usage: {} [OPTIONS] <COMMAND>", root.name);
  std::string line = fmt::format("Usage: {} {} [OPTIONS]", root.name, sub->name);
  for (const auto& o : sub->options) {
    if (o.required && !o.hidden) line += fmt::format(" --{} <{}>", o.long_name, o.value_name);
  }
  return line;
}

struct Row {
  std::string left;
  std::string right;
};

std::string option_row_text(const OptionSpec& o) {
  std::string text = o.help;
  auto add = [&text](const std::string& part) {
    if (!text.empty()) text += ' ';
    text += part;
  };
  if (o.default_text) add(fmt::format("[default: {}]", *o.default_text));
  if (!o.env.empty()) add(fmt::format("[env: {}={}]", o.env, o.env_value.value_or("")));
  if (!o.possible_values.empty()) add(fmt::format("[possible values: {}]", fmt::join(o.possible_values, ", ")));
  return text;
}

void append_rows(std::string& out, const std::vector<Row>& rows) {
  std::size_t width = 0;
  for (const auto& r : rows) width = std::max(width, r.left.size());
  for (const auto& r : rows) {
    out += r.left;
    if (!r.right.empty()) out += std::string(width - r.left.size() + 2, ' ') + r.right;
    out += '\n';
  }
}

}  // namespace

std::string render_help(const CommandSpec& root, const CommandSpec* sub) {
  const CommandSpec& cmd = sub == nullptr ? root : *sub;
  std::string out = cmd.about + "\n\n" + usage_line(root, sub) + "\n\n";
  if (sub == nullptr) {
    out += "Commands:\n";
    std::vector<Row> rows;
    for (const auto& s : root.subcommands) rows.push_back({"  " + s.name, s.about});
    rows.push_back({"  help", "Print this message or the help of the given subcommand(s)"});
    append_rows(out, rows);
    out += '\n';
  }
  out += "Options:\n";
  std::vector<Row> rows;
  auto add_option = [&rows](const OptionSpec& o) {
    if (o.hidden) return;
    std::string left = "      --" + o.long_name;
    if (o.kind != ValueKind::Flag) left += fmt::format(" <{}>", o.value_name);
    rows.push_back({left, option_row_text(o)});
  };
  for (const auto& o : cmd.options) add_option(o);
  if (sub != nullptr) {
    for (const auto& o : root.options) {
      if (o.global) add_option(o);
    }
  }
  rows.push_back({"  -h, --help", "Print help"});
  if (sub == nullptr) rows.push_back({"  -V, --version", "Print version"});
  append_rows(out, rows);
  return out;
}

std::string render_error(const CommandSpec& root, const CommandSpec* sub, const std::string& message,
                         bool with_usage) {
  std::string out = "error: " + message + "\n\n";
  if (with_usage) out += usage_line(root, sub) + "\n\n";
  out += "For more information, try '--help'.\n";
  return out;
}

double jaro_similarity(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  const std::size_t longer = std::max(a.size(), b.size());
  const std::size_t window = longer / 2 > 0 ? longer / 2 - 1 : 0;
  std::vector<bool> a_matched(a.size(), false);
  std::vector<bool> b_matched(b.size(), false);
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t lo = i > window ? i - window : 0;
    const std::size_t hi = std::min(b.size(), i + window + 1);
    for (std::size_t j = lo; j < hi; ++j) {
      if (!b_matched[j] && a[i] == b[j]) {
        a_matched[i] = b_matched[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  std::size_t transpositions = 0;
  std::size_t j = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a_matched[i]) continue;
    while (!b_matched[j]) ++j;
    if (a[i] != b[j]) ++transpositions;
    ++j;
  }
  const double m = static_cast<double>(matches);
  return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
          (m - static_cast<double>(transpositions) / 2.0) / m) /
         3.0;
}

}  // namespace migrate::cli
