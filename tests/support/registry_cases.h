// The runner both registry versions share for their kind case tables
// (tests/fixtures/registry/<version>/<kind>.toml; the grammar is described at
// the top of each version's kind_cases_test.cc). A version supplies a
// Subject: how to read, store, decode, validate and compare the values of
// one kind or named structure; the members only one version has are left
// to its `extra` callback.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/case_table.h"
#include "support/hex.h"

namespace support {

struct RegistrySubject {
  using Value = std::shared_ptr<void>;
  // Reads a JSON text as a file reader does (a member given twice is refused).
  std::function<std::expected<Value, std::string>(const std::string& json)> read;
  std::function<std::vector<std::uint8_t>(const void*)> encode;
  // Nothing when the bytes are not a stored value of the subject.
  std::function<Value(const std::vector<std::uint8_t>&)> decode;
  std::function<std::vector<std::string>(const void*)> findings;
  // The default value (a kind's new object, a structure's defaults).
  std::function<Value()> make_default;
  // May consume both values (the runner reads the JSON again for each
  // comparison).
  std::function<bool(void*, void*)> equal;
  // A readable form for failure messages (of a value not compared yet).
  std::function<std::string(const void*)> show;
};

inline std::string show_bytes(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (auto b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The "corrupt" entries of a case: [{ hex = "...", why = "..." }, ...], each
// a stored form that must not decode and the reason it is corrupt. An entry
// without a `why` text (or with other members) is a test failure.
inline std::vector<std::pair<std::string, std::string>> corrupt_entries(const toml::table& c) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto* node = c.get("corrupt");
  if (node == nullptr) return out;
  const auto* list = node->as_array();
  if (list == nullptr) {
    ADD_FAILURE() << "member corrupt is not a list";
    return out;
  }
  for (const auto& e : *list) {
    const auto* entry = e.as_table();
    const auto stored = entry ? entry->get_as<std::string>("hex") : nullptr;
    const auto why = entry ? entry->get_as<std::string>("why") : nullptr;
    if (stored == nullptr || why == nullptr || why->get().empty() || entry->size() != 2) {
      ADD_FAILURE() << "a corrupt entry is not { hex = \"...\", why = \"...\" } with a reason: "
                    << (stored ? stored->get() : std::string("?"));
      continue;
    }
    out.emplace_back(stored->get(), why->get());
  }
  return out;
}

// Runs one [[case]] table. `extra(case, value)` checks the version's own
// members on the value read from "json" (it may consume the value).
inline void run_registry_case(const RegistrySubject& s, const toml::table& c,
                              const std::function<void(const toml::table&, void*)>& extra) {
  // Many read errors in one case: [[json, message], ...].
  for (const auto& [json, message] : pairs_of(c, "errors")) {
    auto v = s.read(json);
    EXPECT_EQ(v ? std::string("(reads)") : v.error(), message) << json;
  }
  for (const auto& [stored, why] : corrupt_entries(c))
    EXPECT_FALSE(s.decode(hex(stored))) << "decodes: " << stored << " (" << why << ")";

  const auto json = text_of(c, "json");
  if (!json) return;
  auto read = s.read(*json);
  if (const auto error = text_of(c, "error")) {
    EXPECT_EQ(read ? std::string("(reads)") : read.error(), *error) << *json;
    return;
  }
  ASSERT_TRUE(read) << *json << ": " << read.error();
  const void* value = read->get();
  // A value read from "json" for one comparison.
  const auto fresh = [&] { return *s.read(*json); };

  if (const auto stored = text_of(c, "hex")) {
    const auto bytes = hex(*stored);
    EXPECT_EQ(show_bytes(s.encode(value)), show_bytes(bytes)) << "stored form of " << *json;
    auto back = s.decode(bytes);
    EXPECT_TRUE(back) << "does not decode: " << *stored;
    if (back) {
      const auto shown = s.show(back.get());
      EXPECT_TRUE(s.equal(back.get(), fresh().get())) << "decoded " << shown << "\nread " << s.show(value);
    }
  }
  for (const auto& stored : texts_of(c, "decodes").value_or(std::vector<std::string>{})) {
    auto back = s.decode(hex(stored));
    EXPECT_TRUE(back) << "does not decode: " << stored;
    if (back) {
      const auto shown = s.show(back.get());
      EXPECT_TRUE(s.equal(back.get(), fresh().get())) << stored << "\ndecoded " << shown << "\nread " << s.show(value);
    }
  }
  if (c.get("round_trip") != nullptr) {
    EXPECT_TRUE(c["round_trip"].value_or(false)) << "round_trip is only ever true";
    const auto bytes = s.encode(value);
    auto back = s.decode(bytes);
    EXPECT_TRUE(back) << "its own stored form does not decode: " << show_bytes(bytes);
    if (back) {
      EXPECT_TRUE(s.equal(back.get(), fresh().get())) << "stored " << show_bytes(bytes);
    }
  }
  if (const auto* is_default = c.get("default")) {
    EXPECT_TRUE(is_default->is_boolean()) << "default is true or false";
    auto d = s.make_default();
    const auto shown = s.show(d.get());
    EXPECT_EQ(s.equal(d.get(), fresh().get()), is_default->value_or(false)) << "default " << shown << "\nread " << s.show(value);
  }
  if (const auto expected = texts_of(c, "findings")) {
    EXPECT_EQ(s.findings(value), *expected) << *json;
  }
  if (const auto other = text_of(c, "same_as")) {
    auto v = s.read(*other);
    EXPECT_TRUE(v) << *other << ": " << (v ? "" : v.error());
    if (v) {
      const auto shown = s.show(v->get());
      EXPECT_TRUE(s.equal(v->get(), fresh().get())) << *other << " reads as " << shown << "\n" << *json << " as "
                                                    << s.show(value);
    }
  }
  extra(c, read->get());
}

// Runs every [[case]] of a table; each case's name is in the messages of its failures.
inline void run_registry_cases(const RegistrySubject& s, const toml::table& file,
                               std::initializer_list<std::string_view> extra_members,
                               const std::function<void(const toml::table&, void*)>& extra) {
  const auto* cases = file["case"].as_array();
  ASSERT_TRUE(cases != nullptr && !cases->empty()) << "no [[case]] tables";
  for (const auto& node : *cases) {
    const auto* c = node.as_table();
    ASSERT_NE(c, nullptr);
    const auto name = text_of(*c, "name");
    EXPECT_TRUE(name) << "a case without a name";
    SCOPED_TRACE("case " + name.value_or("?"));
    std::vector<std::string_view> known = {"name", "json", "error", "errors", "hex", "decodes", "corrupt",
                                           "findings", "same_as", "default", "round_trip"};
    known.insert(known.end(), extra_members.begin(), extra_members.end());
    for (const auto& [key, member] : *c) {
      (void)member;
      EXPECT_TRUE(std::find(known.begin(), known.end(), key.str()) != known.end()) << "unknown member " << key.str();
    }
    run_registry_case(s, *c, extra);
  }
}

}  // namespace support
