// Case tables kept as TOML files below tests/fixtures: finding them in the
// source tree and reading their members with a test failure (not a crash)
// when one is missing or of the wrong type.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/toml/toml.h"
#include "support/paths.h"

namespace support {

// The *.toml files of tests/fixtures/<folder>, in name order.
inline std::vector<std::filesystem::path> fixture_files(const std::string& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(tw::testing::source_dir() / "tests" / "fixtures" / folder, ec))
    if (e.path().extension() == ".toml") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The file's root table; a test failure and nothing when it does not parse.
inline std::optional<platform::toml::Table> load_table(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  auto t = platform::toml::parse(text.str());
  if (!t) {
    ADD_FAILURE() << file << ": " << t.error().text();
    return std::nullopt;
  }
  return std::move(*t);
}

// A text member; nothing when absent, a test failure when not a text.
inline std::optional<std::string> text_of(const toml::table& t, std::string_view key) {
  const auto* node = t.get(key);
  if (node == nullptr) return std::nullopt;
  if (!node->is_string()) {
    ADD_FAILURE() << "member " << key << " is not a text";
    return std::nullopt;
  }
  return node->value<std::string>();
}

// A list of texts; nothing when absent, a test failure when not one.
inline std::optional<std::vector<std::string>> texts_of(const toml::table& t, std::string_view key) {
  const auto* node = t.get(key);
  if (node == nullptr) return std::nullopt;
  std::vector<std::string> out;
  const auto* list = node->as_array();
  if (list == nullptr) {
    ADD_FAILURE() << "member " << key << " is not a list";
    return out;
  }
  for (const auto& e : *list) {
    if (!e.is_string()) {
      ADD_FAILURE() << "member " << key << " holds something other than texts";
      continue;
    }
    out.push_back(*e.value<std::string>());
  }
  return out;
}

// A list of [input, expected] text pairs; empty when absent.
inline std::vector<std::pair<std::string, std::string>> pairs_of(const toml::table& t, std::string_view key) {
  std::vector<std::pair<std::string, std::string>> out;
  const auto* node = t.get(key);
  if (node == nullptr) return out;
  const auto* list = node->as_array();
  if (list == nullptr) {
    ADD_FAILURE() << "member " << key << " is not a list";
    return out;
  }
  for (const auto& e : *list) {
    const auto* pair = e.as_array();
    if (pair == nullptr || pair->size() != 2 || !(*pair)[0].is_string() || !(*pair)[1].is_string()) {
      ADD_FAILURE() << "member " << key << " holds something other than pairs of texts";
      continue;
    }
    out.emplace_back(*(*pair)[0].value<std::string>(), *(*pair)[1].value<std::string>());
  }
  return out;
}


}  // namespace support
