// Runs the version 0.16 kind case tables, tests/fixtures/registry/v016/*.toml,
// and those of named structures and unions, .../v016/types/*.toml. Adding a
// kind's cases is adding one file; each file is one test.
//
// A file names what its cases run against, one of:
//   kind = "Account"   a registered kind: the whole object (stored value with
//                      its revision byte)
//   type = "Tenant"    a named structure or union of the schema: the value on
//                      its own, stored as a record (revision byte 00, then
//                      the value; read at time 0), compared through its
//                      generic value with secrets shown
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
//   corrupt   [{ hex, why }]: stored forms that must not decode, each with
//             the reason it is corrupt (required; shown when it decodes)
//   findings  the validation messages in order ([] when there are none)
//   same_as   another JSON text that reads to an equal value
//   default   true: the value read equals the default value (false: differs)
//   value     the generic value of the value read (secrets in clear): a JSON
//             object whose members are each compared with the generic
//             value's member of that name (members not given are not checked)
//   whole     true: "value" and "masked" are the whole generic value (no
//             member more)
//   masked    as value, for the generic value outside a whole-object
//             conversion, where secrets are masked (kinds only; checked
//             when the environment does not ask for secrets in clear)
#include <gtest/gtest.h>

#include "platform/json/json.h"
#include "support/case_table.h"
#include "support/registry_cases.h"
#include "v016/registry/engine.h"
#include "v016/registry/object.h"
#include "v016/registry/pickle.h"
#include "v016/registry/secrets.h"

namespace v016::registry {
namespace {

using platform::json::Json;
using Value = support::RegistrySubject::Value;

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

struct Subject {
  support::RegistrySubject s;
  std::function<Json(void*)> value;  // the generic value; may consume
  std::function<Json(void*)> masked;  // the same with secrets masked; kinds only
};

Subject kind_subject(ObjectType kind) {
  Subject out;
  auto& s = out.s;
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
  s.show = [](const void* v) { return Object(*static_cast<const Object*>(v)).to_value().to_json().dump(); };
  out.value = [](void* v) { return std::move(*static_cast<Object*>(v)).to_value().to_json(); };
  out.masked = [](void* v) {
    Object copy(*static_cast<const Object*>(v));  // texts are moved out of the record
    return engine::to_value(*copy.descriptor().type, copy.record()).to_json();
  };
  return out;
}

// A default value of a named structure or union, freed with it.
Value make_value(const desc::TypeDesc& t) {
  if (t.structure) return Value(t.structure->create(), t.structure->destroy);
  return Value(t.union_->create(), t.union_->destroy);
}

Subject type_subject(const desc::TypeDesc& t) {
  Subject out;
  auto& s = out.s;
  s.read = [&t](const std::string& text) -> std::expected<Value, std::string> {
    platform::json::DuplicateKeys dups;
    auto j = parse_text(text, dups);
    if (!j) return std::unexpected(j.error());
    auto v = make_value(t);
    engine::ReadContext ctx{0};
    ctx.duplicates = &dups;
    if (auto e = engine::read_json(t, *j, v.get(), ctx)) return std::unexpected(e->text());
    return v;
  };
  s.make_default = [&t] { return make_value(t); };
  s.encode = [&t](const void* v) {
    pickle::Writer w(0);
    engine::encode(t, v, w);
    return pickle::compress(w.take());
  };
  s.decode = [&t](const std::vector<std::uint8_t>& bytes) -> Value {
    auto r = pickle::open(bytes);
    if (!r) return nullptr;
    auto v = make_value(t);
    if (!engine::decode(t, v.get(), *r)) return nullptr;
    return v;
  };
  s.findings = [&t](const void* v) {
    ValidationErrors errors;
    engine::validate(t, v, errors);
    return texts(errors);
  };
  // The generic value moves texts out, so each side is compared once; secrets
  // are shown so that they are compared too.
  s.equal = [&t](void* a, void* b) {
    ShowSecrets show;
    return engine::to_value(t, a).to_json() == engine::to_value(t, b).to_json();
  };
  s.show = [&t](const void* v) {
    pickle::Writer w(0);
    engine::encode(t, v, w);
    return "stored " + support::show_bytes(w.take());
  };
  out.value = [&t](void* v) {
    ShowSecrets show;
    return engine::to_value(t, v).to_json();
  };
  return out;
}

class KindCases : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(KindCases, Run) {
  auto file = support::load_table(GetParam());
  ASSERT_TRUE(file);
  const auto kind_name = support::text_of(*file, "kind");
  const auto type_name = support::text_of(*file, "type");
  ASSERT_NE(kind_name.has_value(), type_name.has_value()) << "a table names either a kind or a type";
  Subject subject;
  if (kind_name) {
    auto kind = ObjectType::parse(*kind_name);
    ASSERT_TRUE(kind) << "no kind " << *kind_name;
    ASSERT_TRUE(desc::find_kind(*kind)) << "kind without a schema: " << *kind_name;
    subject = kind_subject(*kind);
  } else {
    const auto* t = desc::find_type(*type_name);
    ASSERT_TRUE(t && (t->structure || t->union_)) << "no structure or union " << *type_name;
    subject = type_subject(*t);
  }
  const auto expect_members = [](const std::string& text, const Json& actual, bool whole) {
    auto expected = platform::json::parse(text);
    ASSERT_TRUE(expected && expected->is_object()) << "the case's value is not a JSON object";
    if (whole) {
      EXPECT_EQ(actual, *expected);
      return;
    }
    for (const auto& [member, v] : expected->items()) {
      ASSERT_TRUE(actual.contains(member)) << "the generic value has no member " << member << ": " << actual.dump();
      EXPECT_EQ(actual[member], v) << member;
    }
  };
  support::run_registry_cases(subject.s, *file, {"value", "masked", "whole"}, [&](const toml::table& c, void* value) {
    const bool whole = c["whole"].value_or(false);
    if (const auto text = support::text_of(c, "masked")) {
      ASSERT_TRUE(subject.masked) << "masked is for kinds";
      if (!include_secrets()) expect_members(*text, subject.masked(value), whole);
    }
    if (const auto text = support::text_of(c, "value")) expect_members(*text, subject.value(value), whole);
  });
}

std::string file_name(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string out = (info.param.parent_path().filename() == "types" ? "type_" : "") + info.param.stem().string();
  for (auto& ch : out)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return out;
}

std::vector<std::filesystem::path> tables() {
  auto out = support::fixture_files("registry/v016");
  const auto types = support::fixture_files("registry/v016/types");
  out.insert(out.end(), types.begin(), types.end());
  return out;
}

INSTANTIATE_TEST_SUITE_P(Tables, KindCases, ::testing::ValuesIn(tables()), file_name);

}  // namespace
}  // namespace v016::registry
