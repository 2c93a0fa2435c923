// Runs the version 1 kind case tables, tests/fixtures/registry/v1/*.toml,
// and those of named structures and unions, .../v1/types/*.toml. Adding a
// kind's cases is adding one file; each file is one test.
//
// A file names what its cases run against, one of:
//   kind = "Account"   a registered kind: the whole object (stored value with
//                      its format byte; validation includes the kind's hook)
//   type = "HttpAuth"  a named structure or union of the schema: the value on
//                      its own (stored body without format byte, read as at
//                      a fixed time), compared through its JSON form
//   types = ["A", "B"] a family of named structures or unions: each case runs
//                      against every one of them, unless it names its own
// A type table may add
//   as_body = true     the values are read as a union hands its variant's
//                      body on: a union's tag may be a number, a too long
//                      array names the field count
// and holds [[case]] tables with these members ("json" first read as a file
// reader does, a member given twice being refused):
//   name      what the case shows (required); named in its failure messages
//   type, types  (a type table only) the structures or unions this case runs
//             against instead of the file's
//   json      the JSON input
//   error     reading "json" fails with exactly this message
//   errors    [[json, message], ...]: each input fails with its message
//   hex       the stored bytes: encoding the value read equals them, and
//             decoding them gives a value equal to it
//   round_trip true: decoding the value's own stored form gives it back (for
//             values whose bytes no case spells out)
//   decodes   further stored forms that decode to the value read
//   corrupt   [{ hex, why }]: stored forms that must not decode, each with
//             the reason it is corrupt (required; shown when it decodes)
//   findings  the validation messages in order ([] when there are none)
//   same_as   another JSON text that reads to an equal value
//   default   true: the value read equals the default value (false: differs)
//   written   the JSON written back from the value read (compared as JSON)
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/json/json.h"
#include "support/case_table.h"
#include "support/registry_cases.h"
#include "v1/registry/engine.h"
#include "v1/registry/object.h"

namespace v1::registry {
namespace {

using platform::json::Json;
using Value = support::RegistrySubject::Value;

// Fixed reading and decoding time of the named-type cases (2024-01-01).
constexpr types::UTCDateTime kNow = 1704067200;

std::expected<Json, std::string> parse_text(const std::string& text, platform::json::DuplicateKeys& dups) {
  auto j = platform::json::parse(text, dups);
  if (!j) return std::unexpected("(the case's JSON does not parse)");
  return std::move(*j);
}

std::vector<std::string> texts(const ValidationErrors& errors) {
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.to_string());
  return out;
}

support::RegistrySubject kind_subject(ObjectType kind) {
  support::RegistrySubject s;
  s.read = [kind](const std::string& text) -> std::expected<Value, std::string> {
    platform::json::DuplicateKeys dups;
    auto j = parse_text(text, dups);
    if (!j) return std::unexpected(j.error());
    auto o = json::deserialize_object(kind, *j, &dups);
    if (!o) return std::unexpected(o.error().text());
    return std::make_shared<Object>(std::move(*o));
  };
  s.encode = [](const void* v) { return static_cast<const Object*>(v)->encode(); };
  s.make_default = [kind]() -> Value { return std::make_shared<Object>(*Object::make(kind)); };
  s.decode = [kind](const std::vector<std::uint8_t>& bytes) -> Value {
    auto o = pickle::decode_object(kind, bytes);
    if (!o) return nullptr;
    return std::make_shared<Object>(std::move(*o));
  };
  s.findings = [](const void* v) {
    ValidationErrors errors;
    static_cast<const Object*>(v)->validate(errors);
    return texts(errors);
  };
  s.equal = [](void* a, void* b) { return *static_cast<const Object*>(a) == *static_cast<const Object*>(b); };
  s.show = [](const void* v) { return static_cast<const Object*>(v)->serialize().dump(); };
  return s;
}

Json written_of_kind(const void* v) { return static_cast<const Object*>(v)->serialize(); }

// A default value of a named structure or union, freed with it.
Value make_value(const desc::TypeDesc& t) {
  if (t.structure) return Value(t.structure->create(), t.structure->destroy);
  return Value(t.union_->create(), t.union_->destroy);
}

support::RegistrySubject type_subject(const desc::TypeDesc& t, bool as_body) {
  support::RegistrySubject s;
  s.read = [&t, as_body](const std::string& text) -> std::expected<Value, std::string> {
    platform::json::DuplicateKeys dups;
    auto j = parse_text(text, dups);
    if (!j) return std::unexpected(j.error());
    auto v = make_value(t);
    if (auto e = engine::read_json(t, *j, v.get(), engine::ReadContext{kNow, &dups, as_body}))
      return std::unexpected(e->text());
    return v;
  };
  s.make_default = [&t] { return make_value(t); };
  s.encode = [&t](const void* v) {
    pickle::Writer w;
    engine::encode(t, v, w);
    return w.take();
  };
  s.decode = [&t](const std::vector<std::uint8_t>& bytes) -> Value {
    pickle::Reader r(std::span<const std::uint8_t>(bytes), 0);
    auto v = make_value(t);
    if (!engine::decode(t, v.get(), r, engine::DecodeContext{kNow}) || r.position() != bytes.size()) return nullptr;
    return v;
  };
  s.findings = [&t](const void* v) {
    ValidationErrors errors;
    engine::validate(t, v, errors);
    return texts(errors);
  };
  s.equal = [&t](void* a, void* b) { return engine::write_json(t, a) == engine::write_json(t, b); };
  s.show = [&t](const void* v) { return engine::write_json(t, v).dump(); };
  return s;
}

// The types a table or a case names: `type = "A"` or `types = ["A", ...]`.
std::optional<std::vector<std::string>> named_types(const toml::table& t) {
  if (const auto one = support::text_of(t, "type")) return std::vector<std::string>{*one};
  return support::texts_of(t, "types");
}

// Compares the JSON written from the value read with a case's "written".
std::function<void(const toml::table&, void*)> check_written(std::function<Json(const void*)> written) {
  return [written = std::move(written)](const toml::table& c, void* value) {
    if (const auto text = support::text_of(c, "written")) {
      auto expected = platform::json::parse(*text);
      ASSERT_TRUE(expected) << "the case's written JSON does not parse";
      EXPECT_EQ(written(value), *expected);
    }
  };
}

class KindCases : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(KindCases, Run) {
  auto file = support::load_table(GetParam());
  ASSERT_TRUE(file);
  const auto kind_name = support::text_of(*file, "kind");
  const auto type_names = named_types(*file);
  ASSERT_NE(kind_name.has_value(), type_names.has_value()) << "a table names either a kind or types";
  if (kind_name) {
    auto kind = ObjectType::parse(*kind_name);
    ASSERT_TRUE(kind) << "no kind " << *kind_name;
    ASSERT_TRUE(desc::find_kind(*kind)) << "kind without a schema: " << *kind_name;
    support::run_registry_cases(kind_subject(*kind), *file, {"written"}, check_written(written_of_kind));
    return;
  }
  ASSERT_FALSE(type_names->empty()) << "types lists no type";
  const bool as_body = (*file)["as_body"].value_or(false);
  // Each type runs the cases that concern it, in the file's order.
  std::vector<std::string> order;
  std::map<std::string, toml::array> cases;
  if (const auto* all = (*file)["case"].as_array()) {
    for (const auto& node : *all) {
      const auto* c = node.as_table();
      ASSERT_NE(c, nullptr);
      const auto own = named_types(*c);
      for (const auto& name : own.value_or(*type_names)) {
        if (!cases.contains(name)) order.push_back(name);
        cases[name].push_back(*c);
      }
    }
  }
  ASSERT_FALSE(order.empty()) << "no [[case]] tables";
  for (const auto& name : order) {
    SCOPED_TRACE("type " + name);
    const auto* t = desc::find_type(name);
    ASSERT_TRUE(t && (t->structure || t->union_)) << "no structure or union " << name;
    toml::table one;
    one.insert("case", cases[name]);
    support::run_registry_cases(type_subject(*t, as_body), one, {"written", "type", "types"},
                                check_written([t](const void* v) { return engine::write_json(*t, v); }));
  }
}

std::string file_name(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string out = (info.param.parent_path().filename() == "types" ? "type_" : "") + info.param.stem().string();
  for (auto& ch : out)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return out;
}

std::vector<std::filesystem::path> tables() {
  auto out = support::fixture_files("registry/v1");
  const auto types = support::fixture_files("registry/v1/types");
  out.insert(out.end(), types.begin(), types.end());
  return out;
}

// Every corrupt entry of a table carries the reason it is corrupt.
TEST(KindCaseTables, CorruptEntriesNeedAReason) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  const auto entries_of = [](std::string_view text) {
    const auto table = platform::toml::parse(text);
    EXPECT_TRUE(table);
    return table ? support::corrupt_entries(*table) : Entries{};
  };
  EXPECT_EQ(entries_of(R"(corrupt = [{ hex = "01 02", why = "a body of length 0" }])"),
            (Entries{{"01 02", "a body of length 0"}}));
  const char* bad[] = {R"(corrupt = ["01"])", R"(corrupt = [{ hex = "01" }])", R"(corrupt = [{ hex = "01", why = "" }])",
                       R"(corrupt = [{ hex = "01", why = "x", note = "y" }])"};
  for (const char* text : bad) {
    Entries got;
    EXPECT_NONFATAL_FAILURE(got = entries_of(text), "a corrupt entry is not");
    EXPECT_TRUE(got.empty()) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, KindCases, ::testing::ValuesIn(tables()), file_name);

}  // namespace
}  // namespace v1::registry
