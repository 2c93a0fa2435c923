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
// and holds [[case]] tables with these members ("json" first read as a file
// reader does, a member given twice being refused):
//   name      what the case shows (required); named in its failure messages
//   json      the JSON input
//   error     reading "json" fails with exactly this message
//   errors    [[json, message], ...]: each input fails with its message
//   hex       the stored bytes: encoding the value read equals them, and
//             decoding them gives a value equal to it
//   round_trip true: decoding the value's own stored form gives it back (for
//             values whose bytes no case spells out)
//   decodes   further stored forms that decode to the value read
//   corrupt   stored forms that must not decode
//   findings  the validation messages in order ([] when there are none)
//   same_as   another JSON text that reads to an equal value
//   default   true: the value read equals the default value (false: differs)
//   written   the JSON written back from the value read (compared as JSON)
#include <gtest/gtest.h>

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

support::RegistrySubject type_subject(const desc::TypeDesc& t) {
  support::RegistrySubject s;
  s.read = [&t](const std::string& text) -> std::expected<Value, std::string> {
    platform::json::DuplicateKeys dups;
    auto j = parse_text(text, dups);
    if (!j) return std::unexpected(j.error());
    auto v = make_value(t);
    if (auto e = engine::read_json(t, *j, v.get(), engine::ReadContext{kNow, &dups})) return std::unexpected(e->text());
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

class KindCases : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(KindCases, Run) {
  auto file = support::load_table(GetParam());
  ASSERT_TRUE(file);
  const auto kind_name = support::text_of(*file, "kind");
  const auto type_name = support::text_of(*file, "type");
  ASSERT_NE(kind_name.has_value(), type_name.has_value()) << "a table names either a kind or a type";
  support::RegistrySubject s;
  std::function<Json(const void*)> written;
  if (kind_name) {
    auto kind = ObjectType::parse(*kind_name);
    ASSERT_TRUE(kind) << "no kind " << *kind_name;
    ASSERT_TRUE(desc::find_kind(*kind)) << "kind without a schema: " << *kind_name;
    s = kind_subject(*kind);
    written = written_of_kind;
  } else {
    const auto* t = desc::find_type(*type_name);
    ASSERT_TRUE(t && (t->structure || t->union_)) << "no structure or union " << *type_name;
    s = type_subject(*t);
    written = [t](const void* v) { return engine::write_json(*t, v); };
  }
  support::run_registry_cases(s, *file, {"written"}, [&](const toml::table& c, void* value) {
    if (const auto text = support::text_of(c, "written")) {
      auto expected = platform::json::parse(*text);
      ASSERT_TRUE(expected) << "the case's written JSON does not parse";
      EXPECT_EQ(written(value), *expected);
    }
  });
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

INSTANTIATE_TEST_SUITE_P(Tables, KindCases, ::testing::ValuesIn(tables()), file_name);

}  // namespace
}  // namespace v1::registry
