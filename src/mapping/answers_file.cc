#include "mapping/answers_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>

#include <fmt/format.h>

#include "mapping/issue.h"
#include "platform/text/utf8.h"
#include "platform/toml/toml.h"
#include "platform/try.h"

namespace mapping {

namespace {

using platform::json::Json;

std::string escaped_basic_string(std::string_view text, bool multi_line);

// A value as written in the file; a string always in double quotes.
std::string toml_node_text(const ::toml::node& node) {
  if (const auto* text = node.as_string()) return escaped_basic_string(text->get(), false);
  std::ostringstream text;
  node.visit([&](const auto& value) { text << value; });
  return text.str();
}

std::expected<FieldAnswers, Error> read_answer_table(const ::toml::node& node, std::string_view name) {
  const auto* table = node.as_table();
  if (table == nullptr) return std::unexpected(Error::answers(fmt::format("{} must be a table", name)));
  // toml++ keeps keys in byte order, as the answers are walked.
  FieldAnswers answer;
  for (const auto& [key, value] : *table) {
    Json converted = toml_to_json(value);
    if (converted.is_number_float()) {
      const double d = converted.get<double>();
      if (d != d || d - d != 0) converted = nullptr;
    }
    answer.insert_or_assign(std::string(key.str()), std::move(converted));
  }
  return answer;
}

std::expected<void, Error> read_global_answers(const ::toml::node& node, Answers& answers) {
  const auto* table = node.as_table();
  if (table == nullptr) return std::unexpected(Error::answers("unexpected key global"));
  for (const auto& [key, value] : *table) {
    if (key.str() == "target_store") continue;
    const auto prompt = prompt_id_from_name(key.str());
    if (!prompt) return std::unexpected(Error::answers(fmt::format("unknown prompt {}", key.str())));
    TW_TRY(auto answer, read_answer_table(value, key.str()));
    answers.global.insert_or_assign(*prompt, std::move(answer));
  }
  return {};
}

std::expected<void, Error> read_instance_answers(const ::toml::node& node, Answers& answers) {
  const auto* table = node.as_table();
  if (table == nullptr) return std::unexpected(Error::answers("unexpected key instance"));
  for (const auto& [key, value] : *table) {
    const auto prompt = prompt_id_from_name(key.str());
    if (!prompt) return std::unexpected(Error::answers(fmt::format("unknown prompt {}", key.str())));
    const auto* objects = value.as_table();
    if (objects == nullptr) return std::unexpected(Error::answers(fmt::format("instance.{} must be a table", key.str())));
    for (const auto& [object_key, entry] : *objects) {
      const auto object = parse_object_key(object_key.str());
      if (!object) return std::unexpected(Error::answers(fmt::format("invalid object key {}", object_key.str())));
      TW_TRY(auto answer, read_answer_table(entry, object_key.str()));
      answers.instance.insert_or_assign(std::make_tuple(*prompt, object->kind, object->id), std::move(answer));
    }
  }
  return {};
}

bool is_answers_control(unsigned char c) { return (c < 32 && c != '\t' && c != '\n') || c == 127; }

bool has_control(std::string_view text) {
  for (const char c : text)
    if (is_answers_control(static_cast<unsigned char>(c))) return true;
  return false;
}

std::string escaped_basic_string(std::string_view text, bool multi_line) {
  std::string out = multi_line ? "\"\"\"" : "\"";
  if (multi_line && text.starts_with('\n')) out += '\n';  // the first line feed after """ is dropped by readers
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += multi_line ? "\n" : "\\n"; break;
      default:
        if (is_answers_control(c)) out += fmt::format("\\u{:04X}", c);
        else out += ch;
    }
  }
  out += multi_line ? "\"\"\"" : "\"";
  return out;
}

std::string toml_string(std::string_view text) {
  const bool control = has_control(text);
  const bool line_feed = text.find('\n') != std::string_view::npos;
  const bool backslash = text.find('\\') != std::string_view::npos;
  if (!control && !line_feed && !backslash && text.find('"') == std::string_view::npos)
    return fmt::format("\"{}\"", text);
  if (!control && !line_feed && text.find('\'') == std::string_view::npos) return fmt::format("'{}'", text);
  const std::string_view lead = text.starts_with('\n') ? "\n" : "";
  if (!control && !backslash && text.find("\"\"\"") == std::string_view::npos)
    return fmt::format("\"\"\"{}{}\"\"\"", lead, text);
  if (!control && text.find("'''") == std::string_view::npos) return fmt::format("'''{}{}'''", lead, text);
  return escaped_basic_string(text, line_feed);
}

std::string toml_key(std::string_view key) {
  bool bare = !key.empty();
  for (const char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) bare = false;
  }
  return bare ? std::string(key) : escaped_basic_string(key, false);
}

std::string object_key_text(const ObjectRef& object) { return display(object); }

void append_answer_table(std::string& out, const Prompt& prompt, const ObjectRef* object, std::string_view prefix,
                         const FieldAnswers& values, const FieldAnswers& conditions) {
  if (object != nullptr && prompt.scope == Scope::instance)
    out += fmt::format("{}[instance.{}.{}]\n", prefix, prompt_name(prompt.id), toml_string(object_key_text(*object)));
  else
    out += fmt::format("{}[global.{}]\n", prefix, prompt_name(prompt.id));
  for (const auto& field : prompt.fields) {
    if (field.when && !field.when->holds(conditions)) continue;
    const auto it = values.find(field.name);
    if (it == values.end() || it->second.is_null()) continue;
    out += fmt::format("{}{} = {}\n", prefix, toml_key(field.name), toml_inline(it->second));
  }
  for (const auto& [name, value] : values) {
    if (value.is_null()) continue;
    bool known = false;
    for (const auto& field : prompt.fields) known = known || field.name == name;
    if (known) continue;
    out += fmt::format("{}{} = {}\n", prefix, toml_key(name), toml_inline(value));
  }
}

// The length in bytes of the Unicode white-space character at `pos`, or 0.
std::size_t answers_space_length(std::string_view text, std::size_t pos) {
  const auto c = static_cast<unsigned char>(text[pos]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  const std::size_t length = platform::text::utf8_char_length(text, pos);
  if (length < 2 || pos + length > text.size()) return 0;
  char32_t cp = 0;
  if (length == 2) cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[pos + 1]) & 0x3F);
  if (length == 3)
    cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(text[pos + 1]) & 0x3F) << 6) |
         (static_cast<unsigned char>(text[pos + 2]) & 0x3F);
  const bool space = cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
                     cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
  return space ? length : 0;
}

void append_trimmed_line(std::string& out, std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  out += line;
  out += '\n';
}

std::expected<void, Error> write_whole_file(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
    return std::unexpected(Error::io(temp, std::error_code(errno, std::generic_category())));
  int fd = -1;
  do fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(Error::io(temp, std::error_code(errno, std::generic_category())));
  const auto fail = [&](const std::filesystem::path& named, std::error_code code) {
    ::close(fd);
    ::unlink(temp.c_str());
    return std::unexpected(Error::io(named, code));
  };
  if (::fchmod(fd, 0600) != 0) return fail(temp, std::error_code(errno, std::generic_category()));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(temp, std::error_code(errno, std::generic_category()));
    if (n == 0) return fail(temp, std::make_error_code(std::errc::io_error));  // "failed to write whole buffer"
    done += static_cast<std::size_t>(n);
  }
  int rc = 0;
  do rc = ::fsync(fd);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(temp, std::error_code(errno, std::generic_category()));
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail(path, std::error_code(errno, std::generic_category()));
  ::close(fd);
  const auto parent = path.parent_path();
  if (!parent.empty()) {
    const int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return std::unexpected(Error::io(parent, std::error_code(errno, std::generic_category())));
    do rc = ::fsync(dir);
    while (rc != 0 && errno == EINTR);
    const int saved = errno;
    ::close(dir);
    if (rc != 0) return std::unexpected(Error::io(parent, std::error_code(saved, std::generic_category())));
  }
  return {};
}

}  // namespace

std::optional<ObjectRef> parse_object_key(std::string_view key) {
  if (key.empty()) return std::nullopt;
  const auto slash = key.find('/');
  if (slash == std::string_view::npos) return schema_name(key, ObjectId::singleton());
  const auto name = key.substr(0, slash);
  const auto identity = key.substr(slash + 1);
  if (name.empty() || identity.empty()) return std::nullopt;
  if (identity.front() == '#') return schema_name(name, ObjectId::named(std::string(identity.substr(1))));
  if (identity.front() == '=') return schema_name(name, ObjectId::keyed(std::string(identity.substr(1))));
  auto id = parse_reference(identity);
  if (!id || !id->number()) return std::nullopt;
  return schema_name(name, std::move(*id));
}

std::expected<Answers, Error> load_answers(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(Error::io(path, std::error_code(errno ? errno : ENOENT, std::generic_category())));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::unexpected(Error::io(path, std::make_error_code(std::errc::io_error)));
  if (!platform::text::is_valid_utf8(text))
    return std::unexpected(Error::io(path, std::make_error_code(std::errc::illegal_byte_sequence)));
  auto document = platform::toml::parse(text);
  if (!document) return std::unexpected(Error::toml("answers.toml", std::move(document.error())));
  Answers answers;
  for (const auto& [key, value] : *document) {
    if (key.str() == "version") {
      const auto* number = value.as_integer();
      if (number == nullptr || number->get() != 1)
        return std::unexpected(Error::answers(fmt::format("unsupported version {}", toml_node_text(value))));
    } else if (key.str() == "global") {
      TW_CHECK(read_global_answers(value, answers));
    } else if (key.str() == "instance") {
      TW_CHECK(read_instance_answers(value, answers));
    } else {
      return std::unexpected(Error::answers(fmt::format("unexpected key {}", key.str())));
    }
  }
  return answers;
}

std::string toml_inline(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return {};
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::string: return toml_string(value.get_ref<const std::string&>());
    case Json::value_t::array: {
      std::string out = "[";
      bool first = true;
      for (const auto& element : value) {
        if (element.is_null()) continue;
        if (!first) out += ", ";
        first = false;
        out += toml_inline(element);
      }
      return out + "]";
    }
    case Json::value_t::object: {
      if (value.empty()) return "{}";
      std::string out = "{";
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (member.is_null()) continue;
        out += first ? " " : ", ";
        first = false;
        out += fmt::format("{} = {}", toml_key(key), toml_inline(member));
      }
      return out + " }";
    }
    default: return compact_json(value);
  }
}

void append_comment_block(std::string& out, std::string_view lead_in, std::string_view text) {
  std::string line = fmt::format("# {}", lead_in);
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (const auto space = answers_space_length(text, pos)) {
      pos += space;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && answers_space_length(text, end) == 0) {
      const auto length = platform::text::utf8_char_length(text, end);
      end += length == 0 ? 1 : length;
    }
    const auto word = text.substr(pos, end - pos);
    pos = end;
    if (line.size() + word.size() >= 78 && line.size() > 2) {
      append_trimmed_line(out, line);
      line = "#   ";
    }
    line += word;
    line += ' ';
  }
  append_trimmed_line(out, line);
}

std::string answers_text(const Answers& answers, const Catalogue& catalogue, const std::vector<PromptUse>& uses) {
  std::string out;
  out.reserve(4096);
  out +=
      "# Answers for tarnwick-migrate and vantrel/convert_plan.py.\n"
      "# Written by `prepare`; it can be edited by hand. Fields left out take the\n"
      "# recommended value shown in the comments. Secrets are stored in clear.\n"
      "\n"
      "version = 1\n";
  for (std::size_t section = 0; section < catalogue.sections().size(); ++section) {
    bool section_started = false;
    for (const auto& prompt : catalogue.prompts()) {
      if (prompt.section != section) continue;
      for (const auto& use : uses) {
        if (use.prompt != prompt.id) continue;
        if (!section_started) {
          out += fmt::format("\n# ==== {} ====\n", catalogue.sections()[section].title);
          section_started = true;
        }
        out += fmt::format("\n# {}\n", prompt.title);
        append_comment_block(out, "v0.16: ", prompt.v016);
        append_comment_block(out, "v1: ", prompt.v1);
        if (prompt.recommendation) append_comment_block(out, "Recommendation: ", *prompt.recommendation);
        for (const auto& [property, value] : use.context) out += fmt::format("# Source {}: {}\n", property, value);
        for (const auto& field : prompt.fields) {
          out += fmt::format("#   {}: {}", field.name, field.label);
          if (field.kind.tag == FieldKind::Tag::choice || field.kind.tag == FieldKind::Tag::multi_choice) {
            out += " (";
            for (std::size_t i = 0; i < field.kind.options.size(); ++i)
              out += (i == 0 ? "" : ", ") + field.kind.options[i].value;
            out += ")";
          }
          const auto recommended = use.defaults.find(field.name);
          if (recommended != use.defaults.end() && !recommended->second.is_null())
            out += fmt::format("; recommended {}", compact_json(recommended->second));
          out += '\n';
        }
        const ObjectRef* object = use.object ? &*use.object : nullptr;
        if (const auto* answer = answers.lookup(prompt.id, object)) {
          FieldAnswers conditions = use.defaults;
          for (const auto& [name, value] : *answer) conditions.insert_or_assign(name, value);
          append_answer_table(out, prompt, object, "", *answer, conditions);
        } else {
          out += "# Not answered yet: uncomment the table to accept the recommended values.\n";
          append_answer_table(out, prompt, object, "# ", use.defaults, use.defaults);
        }
      }
    }
  }
  std::string stale;
  for (const auto& [prompt, answer] : answers.global) {
    bool used = false;
    for (const auto& use : uses) used = used || (use.prompt == prompt && !use.object);
    if (used) continue;
    stale += '\n';
    append_answer_table(stale, catalogue.prompt(prompt), nullptr, "", answer, answer);
  }
  for (const auto& [key, answer] : answers.instance) {
    const ObjectRef object{std::get<2>(key), std::get<1>(key)};
    bool used = false;
    for (const auto& use : uses) used = used || (use.prompt == std::get<0>(key) && use.object == object);
    if (used) continue;
    stale += '\n';
    append_answer_table(stale, catalogue.prompt(std::get<0>(key)), &object, "", answer, answer);
  }
  if (!stale.empty()) out += "\n# ==== Answers that no longer apply to the source ====\n" + stale;
  return out;
}

std::expected<void, Error> write_answers(const Answers& answers, const std::filesystem::path& path,
                                         const Catalogue& catalogue, const std::vector<PromptUse>& uses) {
  return write_whole_file(path, answers_text(answers, catalogue, uses));
}

}  // namespace mapping
