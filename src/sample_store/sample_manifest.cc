#include "sample_store/sample_manifest.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "platform/json/json.h"

namespace sample_store {
namespace {

using platform::json::Json;

Json optional_json(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
Json optional_json(const std::optional<uint32_t>& v) { return v ? Json(*v) : Json(nullptr); }

Json containers_json(const std::vector<ManifestContainer>& items) {
  Json out = Json::array();
  for (const auto& c : items) {
    out.push_back({{"id", c.id}, {"name", c.name}, {"display_name", optional_json(c.display_name)},
                   {"role", optional_json(c.role)}});
  }
  return out;
}

Json entries_json(const std::vector<ManifestEntry>& items) {
  Json out = Json::array();
  for (const auto& e : items) {
    out.push_back({{"id", e.id}, {"container", e.container}, {"href", e.href}, {"marker", e.marker}});
  }
  return out;
}

// The readers below throw the JSON library's exceptions on a missing member
// or a wrong type; manifest_from_json turns them into its error.
template <class T>
std::optional<T> optional_member(const Json& j, const char* name) {
  const Json& v = j.at(name);
  if (v.is_null()) return std::nullopt;
  return v.get<T>();
}

std::vector<ManifestContainer> containers_from(const Json& j) {
  std::vector<ManifestContainer> out;
  for (const Json& c : j) {
    out.push_back({c.at("id").get<uint32_t>(), c.at("name").get<std::string>(),
                   optional_member<std::string>(c, "display_name"), optional_member<std::string>(c, "role")});
  }
  return out;
}

std::vector<ManifestEntry> entries_from(const Json& j) {
  std::vector<ManifestEntry> out;
  for (const Json& e : j) {
    out.push_back({e.at("id").get<uint32_t>(), e.at("container").get<uint32_t>(), e.at("href").get<std::string>(),
                   e.at("marker").get<std::string>()});
  }
  return out;
}

}  // namespace

ManifestAccount* SampleManifest::account(uint32_t id) {
  for (auto& a : accounts) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

Json manifest_to_json(const SampleManifest& m) {
  Json settings = Json::array();
  for (const auto& s : m.settings) settings.push_back({{"kind", s.kind}, {"id", s.id}, {"json", s.json}});
  Json accounts = Json::array();
  for (const auto& a : m.accounts) {
    Json identities = Json::array();
    for (const auto& i : a.identities) identities.push_back({{"id", i.id}, {"name", i.name}, {"email", i.email}});
    Json messages = Json::array();
    for (const auto& msg : a.messages) {
      messages.push_back({{"id", msg.id}, {"blake3", msg.blake3}, {"size", msg.size}, {"keywords", msg.keywords},
                          {"mailboxes", msg.mailboxes}});
    }
    Json scripts = Json::array();
    for (const auto& s : a.scripts) {
      scripts.push_back({{"id", s.id}, {"name", s.name}, {"blake3", s.blake3}, {"size", s.size},
                         {"vacation", s.vacation}});
    }
    accounts.push_back({{"id", a.id},
                        {"name", a.name},
                        {"address", a.address},
                        {"mailboxes", containers_json(a.mailboxes)},
                        {"identities", std::move(identities)},
                        {"messages", std::move(messages)},
                        {"scripts", std::move(scripts)},
                        {"active_script", optional_json(a.active_script)},
                        {"calendars", containers_json(a.calendars)},
                        {"events", entries_json(a.events)},
                        {"default_calendar", optional_json(a.default_calendar)},
                        {"address_books", containers_json(a.address_books)},
                        {"cards", entries_json(a.cards)},
                        {"default_address_book", optional_json(a.default_address_book)}});
  }
  return Json{{"settings", std::move(settings)}, {"accounts", std::move(accounts)}};
}

std::expected<SampleManifest, std::string> manifest_from_json(const Json& j) {
  try {
    SampleManifest m;
    for (const Json& s : j.at("settings")) {
      m.settings.push_back({s.at("kind").get<std::string>(), s.at("id").get<uint64_t>(), s.at("json").get<std::string>()});
    }
    for (const Json& a : j.at("accounts")) {
      ManifestAccount account;
      account.id = a.at("id").get<uint32_t>();
      account.name = a.at("name").get<std::string>();
      account.address = a.at("address").get<std::string>();
      account.mailboxes = containers_from(a.at("mailboxes"));
      for (const Json& i : a.at("identities")) {
        account.identities.push_back(
            {i.at("id").get<uint32_t>(), i.at("name").get<std::string>(), i.at("email").get<std::string>()});
      }
      for (const Json& msg : a.at("messages")) {
        account.messages.push_back({msg.at("id").get<uint32_t>(), msg.at("blake3").get<std::string>(),
                                    msg.at("size").get<uint64_t>(), msg.at("keywords").get<std::vector<std::string>>(),
                                    msg.at("mailboxes").get<std::vector<uint32_t>>()});
      }
      for (const Json& s : a.at("scripts")) {
        account.scripts.push_back({s.at("id").get<uint32_t>(), s.at("name").get<std::string>(),
                                   s.at("blake3").get<std::string>(), s.at("size").get<uint64_t>(),
                                   s.at("vacation").get<bool>()});
      }
      account.active_script = optional_member<uint32_t>(a, "active_script");
      account.calendars = containers_from(a.at("calendars"));
      account.events = entries_from(a.at("events"));
      account.default_calendar = optional_member<uint32_t>(a, "default_calendar");
      account.address_books = containers_from(a.at("address_books"));
      account.cards = entries_from(a.at("cards"));
      account.default_address_book = optional_member<uint32_t>(a, "default_address_book");
      m.accounts.push_back(std::move(account));
    }
    return m;
  } catch (const Json::exception& e) {
    return std::unexpected(fmt::format("the sample manifest is invalid: {}", e.what()));
  }
}

std::filesystem::path manifest_path(const std::filesystem::path& dir) { return dir / "manifest.json"; }

std::expected<SampleManifest, std::string> read_manifest(const std::filesystem::path& dir) {
  const auto path = manifest_path(dir);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("cannot read {}", path.string()));
  std::stringstream text;
  text << in.rdbuf();
  auto json = platform::json::parse(text.str());
  if (!json) return std::unexpected(fmt::format("{}: {}", path.string(), json.error().text()));
  return manifest_from_json(*json);
}

std::expected<void, std::string> write_manifest(const std::filesystem::path& dir, const SampleManifest& manifest) {
  const auto path = manifest_path(dir);
  auto text = platform::json::serialize_pretty(manifest_to_json(manifest));
  if (!text) return std::unexpected(fmt::format("cannot write {}: {}", path.string(), text.error()));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << *text << "\n";
  out.close();
  if (!out) return std::unexpected(fmt::format("cannot write {}", path.string()));
  return {};
}

}  // namespace sample_store
