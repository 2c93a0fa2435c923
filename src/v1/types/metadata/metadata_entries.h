// The metadata entries of a WebDAV resource: keyed values kept in key order,
// stored as one value.
//
//   container := version:u8 (1) flags:u8 count:leb entry{count}
//   flags     := 0x01 any Named or Id | 0x02 any DeadProperty | 0x04 any NamedBytes
//   entry     := header:leb ((n << 3) | kind) [ns] [key bytes{n}] value
//   ns        := 0x00 | index:u8 (1 to 14) | 0xFF uri:lebbytes   (DeadProperty only)
//   n         := the key text's length (Named, NamedBytes, DeadProperty's local
//                name) or the number (Id)
// The value bytes are held as the stored form carries them: a typed value
// (Named, Id), an encoded dead property, or a length-prefixed byte string.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace v1::types::metadata {

struct MetadataKey {
  enum class Kind : uint8_t { Named = 0, Id = 1, DeadProperty = 2, NamedBytes = 3 };
  Kind kind = Kind::Named;
  std::string text;               // Named, NamedBytes: the key; DeadProperty: the local name
  uint16_t id = 0;                // Id
  std::optional<std::string> ns;  // DeadProperty: the namespace URI

  static MetadataKey named(std::string text) { return {Kind::Named, std::move(text), 0, std::nullopt}; }
  static MetadataKey number(uint16_t id) { return {Kind::Id, {}, id, std::nullopt}; }
  static MetadataKey dead_property(std::string name, std::optional<std::string> ns) {
    return {Kind::DeadProperty, std::move(name), 0, std::move(ns)};
  }
  static MetadataKey named_bytes(std::string text) { return {Kind::NamedBytes, std::move(text), 0, std::nullopt}; }

  // The key order: by kind, then text bytewise (Named, NamedBytes), number
  // (Id), or namespace (none first, then URI text bytewise) and local name.
  static int cmp(const MetadataKey& a, const MetadataKey& b);
  friend bool operator<(const MetadataKey& a, const MetadataKey& b) { return cmp(a, b) < 0; }
  friend bool operator==(const MetadataKey&, const MetadataKey&) = default;
};

class MetadataEntries {
 public:
  // The vector form holds at most this many entries; one more converts the
  // container to an ordered tree for the rest of its life.
  static constexpr std::size_t kVectorLimit = 256;

  // True when an entry was added or its value replaced by other bytes.
  bool insert(MetadataKey key, std::vector<uint8_t> value);
  std::optional<std::vector<uint8_t>> remove(const MetadataKey& key);
  std::vector<uint8_t> serialize() const;

  std::size_t size() const { return tree_mode_ ? tree_.size() : vector_.size(); }
  bool is_tree() const { return tree_mode_; }
  bool changed() const { return changed_; }
  void clear_changed() { changed_ = false; }

 private:
  std::vector<std::pair<MetadataKey, std::vector<uint8_t>>> vector_;
  std::map<MetadataKey, std::vector<uint8_t>> tree_;
  bool tree_mode_ = false;
  bool changed_ = false;
};

}  // namespace v1::types::metadata
