// The generator's own account of what a sample holds: DIR/manifest.json,
// written beside the store from the values the generator wrote (never read
// back from the store), and brought up to date by every --add. A migrated
// sample can be checked against it without reading the source store.
//
// Texts are as written; message and Sieve script bytes are given by their
// BLAKE3 hash (lower-case hex) and size; keywords are their names ("$seen",
// "project-x"), sorted.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/json_fwd.h"

namespace sample_store {

// A settings object as inserted: its kind, the id the registry gave it and
// the JSON it was written from.
struct ManifestSetting {
  std::string kind;
  uint64_t id = 0;
  std::string json;  // the inserted value, serialized
  friend bool operator==(const ManifestSetting&, const ManifestSetting&) = default;
};

// A named container: a mailbox, calendar or address book (its display name
// from the owner's preferences; a mailbox's role, none for a plain folder).
struct ManifestContainer {
  uint32_t id = 0;
  std::string name;
  std::optional<std::string> display_name;
  std::optional<std::string> role;
  friend bool operator==(const ManifestContainer&, const ManifestContainer&) = default;
};

struct ManifestIdentity {
  uint32_t id = 0;
  std::string name;
  std::string email;
  friend bool operator==(const ManifestIdentity&, const ManifestIdentity&) = default;
};

struct ManifestMessage {
  uint32_t id = 0;
  std::string blake3;  // of the message bytes
  uint64_t size = 0;
  std::vector<std::string> keywords;
  std::vector<uint32_t> mailboxes;
  friend bool operator==(const ManifestMessage&, const ManifestMessage&) = default;
};

struct ManifestScript {
  uint32_t id = 0;
  std::string name;
  std::string blake3;  // of the script text
  uint64_t size = 0;
  bool vacation = false;
  friend bool operator==(const ManifestScript&, const ManifestScript&) = default;
};

// An event or a card: its resource name in its container, and a text its
// iCalendar or vCard body holds (the event's UID, the card's e-mail address).
struct ManifestEntry {
  uint32_t id = 0;
  uint32_t container = 0;
  std::string href;
  std::string marker;
  friend bool operator==(const ManifestEntry&, const ManifestEntry&) = default;
};

struct ManifestAccount {
  uint32_t id = 0;
  std::string name;
  std::string address;
  std::vector<ManifestContainer> mailboxes;
  std::vector<ManifestIdentity> identities;
  std::vector<ManifestMessage> messages;
  std::vector<ManifestScript> scripts;
  std::optional<uint32_t> active_script;
  std::vector<ManifestContainer> calendars;
  std::vector<ManifestEntry> events;
  std::optional<uint32_t> default_calendar;
  std::vector<ManifestContainer> address_books;
  std::vector<ManifestEntry> cards;
  std::optional<uint32_t> default_address_book;
  friend bool operator==(const ManifestAccount&, const ManifestAccount&) = default;
};

struct SampleManifest {
  // Every settings object in the order written (domains, accounts and
  // groups among them).
  std::vector<ManifestSetting> settings;
  // The user accounts with their data, ascending by id.
  std::vector<ManifestAccount> accounts;
  friend bool operator==(const SampleManifest&, const SampleManifest&) = default;

  // The account of that id; none when the manifest has no such account.
  ManifestAccount* account(uint32_t id);
};

platform::json::Json manifest_to_json(const SampleManifest& manifest);
// A value that is not a manifest: "the sample manifest is invalid: {reason}".
std::expected<SampleManifest, std::string> manifest_from_json(const platform::json::Json& json);

// DIR/manifest.json.
std::filesystem::path manifest_path(const std::filesystem::path& dir);
std::expected<SampleManifest, std::string> read_manifest(const std::filesystem::path& dir);
std::expected<void, std::string> write_manifest(const std::filesystem::path& dir, const SampleManifest& manifest);

}  // namespace sample_store
