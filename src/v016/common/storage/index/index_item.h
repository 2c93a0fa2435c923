// IndexItem: one contribution of a version 0.16 object to the store besides
// its own stored value (an index entry, a separate value, a blob link, a
// quota share, a change-log mark, access-control entries or a search-index
// request). Every object kind yields a fixed sequence of items, the same
// kinds in the same order for every object of that kind, so the items of
// two versions of one object pair up by position.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "v016/store/bytes.h"
#include "v016/store/value_class.h"

namespace v016::common::storage::index {

// The key or value of an Index or Value item. Its byte view is what is
// written and what items compare:
//   Owned, Borrowed  the bytes
//   U32, U64         the 4 or 8 bytes as held (callers store them big-endian)
//   Inline           the first min(n, 15) + 1 bytes of 16, n = byte 0
//   None             no bytes
class IndexKey {
 public:
  struct None {};
  using U32 = std::array<uint8_t, 4>;
  using U64 = std::array<uint8_t, 8>;
  using Inline = std::array<uint8_t, 16>;
  using Borrowed = std::span<const uint8_t>;

  IndexKey() : v_(None{}) {}
  static IndexKey owned(v016::store::Bytes bytes) { return IndexKey(std::move(bytes)); }
  // REQUIRES: `bytes` outlives the key.
  static IndexKey borrowed(Borrowed bytes) { return IndexKey(bytes); }
  static IndexKey u32_be(uint32_t value);
  static IndexKey u64_be(uint64_t value);
  static IndexKey inline_text(const Inline& bytes) { return IndexKey(bytes); }
  static IndexKey none() { return IndexKey(); }

  v016::store::ByteView view() const;
  bool is_none() const { return std::holds_alternative<None>(v_); }
  // None, or Owned or Borrowed without bytes.
  bool empty() const;

  friend bool operator==(const IndexKey& a, const IndexKey& b);

 private:
  template <class T>
  explicit IndexKey(T v) : v_(std::move(v)) {}
  std::variant<v016::store::Bytes, Borrowed, U32, U64, Inline, None> v_;
};

// One access-control entry: the grantee and its rights bit set.
struct AclGrant {
  uint32_t account_id = 0;
  uint64_t rights = 0;
  friend bool operator==(const AclGrant&, const AclGrant&) = default;
};

struct IndexEntry {
  uint8_t field = 0;
  IndexKey key;
  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};
struct ValueEntry {
  IndexKey key;  // the value
  v016::store::ValueClass cls;
  friend bool operator==(const ValueEntry& a, const ValueEntry& b);
};
struct SearchIndex {
  uint64_t stamp = 0;
  uint8_t index = 0;  // 0 e-mail, 1 calendar, 2 contacts, 3 file
  friend bool operator==(const SearchIndex&, const SearchIndex&) = default;
};
struct BlobLink {
  std::array<uint8_t, 32> hash{};
  friend bool operator==(const BlobLink&, const BlobLink&) = default;
};
struct Quota {
  uint32_t used = 0;
  friend bool operator==(const Quota&, const Quota&) = default;
};
struct LogContainer {
  uint8_t collection = 0;
  friend bool operator==(const LogContainer&, const LogContainer&) = default;
};
struct LogContainerProperty {
  uint8_t collection = 0;
  std::vector<uint32_t> ids;
  friend bool operator==(const LogContainerProperty&, const LogContainerProperty&) = default;
};
struct LogItem {
  uint8_t collection = 0;
  std::optional<uint32_t> prefix;
  friend bool operator==(const LogItem&, const LogItem&) = default;
};
struct Acl {
  std::vector<AclGrant> grants;
  friend bool operator==(const Acl&, const Acl&) = default;
};

// The nine kinds in their order.
using IndexItem =
    std::variant<IndexEntry, ValueEntry, SearchIndex, BlobLink, Quota, LogContainer, LogContainerProperty, LogItem, Acl>;

}  // namespace v016::common::storage::index
