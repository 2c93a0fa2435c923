#include "v1/types/metadata/metadata_entries.h"

#include <algorithm>

#include "platform/codec/leb128.h"
#include "v1/types/metadata/dead_property.h"

namespace v1::types::metadata {
namespace {

using platform::codec::leb128_size;
using platform::codec::put_leb128;

int bytewise(std::string_view a, std::string_view b) {
  int c = a.compare(b);  // char_traits<char>::compare is unsigned-byte order
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

uint8_t flag_of(MetadataKey::Kind kind) {
  switch (kind) {
    case MetadataKey::Kind::Named:
    case MetadataKey::Kind::Id: return 0x01;
    case MetadataKey::Kind::DeadProperty: return 0x02;
    case MetadataKey::Kind::NamedBytes: return 0x04;
  }
  return 0;
}

uint64_t header_of(const MetadataKey& k) {
  const uint64_t n = k.kind == MetadataKey::Kind::Id ? k.id : k.text.size();
  return (n << 3) | static_cast<uint64_t>(k.kind);
}

std::size_t entry_size(const MetadataKey& k, const std::vector<uint8_t>& value) {
  std::size_t n = leb128_size(header_of(k)) + value.size();
  if (k.kind != MetadataKey::Kind::Id) n += k.text.size();
  if (k.kind == MetadataKey::Kind::DeadProperty) {
    n += 1;
    if (k.ns && !known_namespace_index(*k.ns)) n += leb128_size(k.ns->size()) + k.ns->size();
  }
  return n;
}

void write_entry(std::vector<uint8_t>& out, const MetadataKey& k, const std::vector<uint8_t>& value) {
  put_leb128(out, header_of(k));
  if (k.kind == MetadataKey::Kind::DeadProperty) {
    if (!k.ns) {
      out.push_back(kNoNamespace);
    } else if (auto i = known_namespace_index(*k.ns)) {
      out.push_back(*i);
    } else {
      out.push_back(kInlineNamespace);
      put_leb128(out, k.ns->size());
      out.insert(out.end(), k.ns->begin(), k.ns->end());
    }
  }
  if (k.kind != MetadataKey::Kind::Id) out.insert(out.end(), k.text.begin(), k.text.end());
  out.insert(out.end(), value.begin(), value.end());
}

}  // namespace

int MetadataKey::cmp(const MetadataKey& a, const MetadataKey& b) {
  if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
  switch (a.kind) {
    case Kind::Id: return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
    case Kind::DeadProperty:
      if (a.ns.has_value() != b.ns.has_value()) return a.ns.has_value() ? 1 : -1;
      if (a.ns) {
        if (int c = bytewise(*a.ns, *b.ns); c != 0) return c;
      }
      return bytewise(a.text, b.text);
    default: return bytewise(a.text, b.text);
  }
}

bool MetadataEntries::insert(MetadataKey key, std::vector<uint8_t> value) {
  if (tree_mode_) {
    auto [it, added] = tree_.try_emplace(std::move(key), value);
    if (!added) {
      if (it->second == value) return false;
      it->second = std::move(value);
    }
    changed_ = true;
    return true;
  }
  auto it = std::lower_bound(vector_.begin(), vector_.end(), key,
                             [](const auto& e, const MetadataKey& k) { return MetadataKey::cmp(e.first, k) < 0; });
  if (it != vector_.end() && MetadataKey::cmp(it->first, key) == 0) {
    if (it->second == value) return false;
    it->second = std::move(value);
    changed_ = true;
    return true;
  }
  const bool full = vector_.size() >= kVectorLimit;
  vector_.insert(it, {std::move(key), std::move(value)});
  changed_ = true;
  if (full) {
    for (auto& e : vector_) tree_.emplace_hint(tree_.end(), std::move(e.first), std::move(e.second));
    vector_.clear();
    vector_.shrink_to_fit();
    tree_mode_ = true;
  }
  return true;
}

std::optional<std::vector<uint8_t>> MetadataEntries::remove(const MetadataKey& key) {
  if (tree_mode_) {
    auto it = tree_.find(key);
    if (it == tree_.end()) return std::nullopt;
    auto value = std::move(it->second);
    tree_.erase(it);
    return value;
  }
  auto it = std::lower_bound(vector_.begin(), vector_.end(), key,
                             [](const auto& e, const MetadataKey& k) { return MetadataKey::cmp(e.first, k) < 0; });
  if (it == vector_.end() || MetadataKey::cmp(it->first, key) != 0) return std::nullopt;
  auto value = std::move(it->second);
  vector_.erase(it);
  return value;
}

std::vector<uint8_t> MetadataEntries::serialize() const {
  std::size_t total = 2 + leb128_size(size());
  uint8_t flags = 0;
  auto visit = [&](auto&& f) {
    if (tree_mode_) {
      for (const auto& [k, v] : tree_) f(k, v);
    } else {
      for (const auto& [k, v] : vector_) f(k, v);
    }
  };
  visit([&](const MetadataKey& k, const std::vector<uint8_t>& v) {
    total += entry_size(k, v);
    flags |= flag_of(k.kind);
  });
  std::vector<uint8_t> out;
  out.reserve(total);
  out.push_back(1);
  out.push_back(flags);
  put_leb128(out, size());
  visit([&](const MetadataKey& k, const std::vector<uint8_t>& v) { write_entry(out, k, v); });
  return out;
}

}  // namespace v1::types::metadata
