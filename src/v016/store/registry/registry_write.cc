// Registry writes: inserts, updates and deletes of one settings object, and
// the local registry file.
#include "v016/store/registry/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "generic/trc/location.h"
#include "platform/codec/fixed.h"
#include "v016/registry/data_store_text.h"
#include "v016/registry/data_store_writer.h"
#include "v016/registry/schema/store.h"
#include "v016/store/key_reader.h"
#include "v016/store/registry/index_entries.h"
#include "v016/types/id.h"

namespace v016::store::registry {
namespace {

using v016::registry::IndexKey;
using v016::registry::IndexKeys;
using v016::registry::Object;
using v016::registry::ObjectId;
using v016::registry::ObjectType;

constexpr uint8_t kSingletonFlag = 1;
constexpr uint8_t kCounterFlag = 2;

ValueKey object_key(uint16_t kind, uint64_t id) { return ValueKey{0, 0, 0, RegistryClass::Object{kind, id}}; }

uint64_t now_ms() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// The owner of a unique value's entry: its stored kind:u16be id:u64be.
Result<std::optional<ObjectId>> unique_owner(const Store& store, const ValueKey& key) {
  return store.get_value<ObjectId>(key, [](ByteView, ByteView value) -> Result<ObjectId> {
    if (value.size() < 10) return std::unexpected(Error(v016::trc::StoreEvent::DataCorruption).caused_by(TW_TRC_LOCATION));
    return ObjectId{ObjectType(platform::codec::decode_fixed_be<uint16_t>(value.data())),
                    platform::codec::decode_fixed_be<uint64_t>(value.data() + 2)};
  });
}

}  // namespace

uint64_t Registry::generate_id(uint64_t now) const {
  const uint64_t elapsed = now > kIdEpochMs ? now - kIdEpochMs : 0;
  const uint64_t sequence = sequence_->fetch_add(1, std::memory_order_relaxed) % 4096;
  return (elapsed << 21) | (sequence << 9) | (node_id_ & 0x1FF);
}

std::expected<std::optional<v016::registry::schema::DataStore>, std::string> Registry::get_local() const {
  std::ifstream in(local_path_, std::ios::binary);
  if (!in) {
    const int err = errno;
    if (err == ENOENT) return std::nullopt;
    return std::unexpected(fmt::format("Failed to read data store settings at {}: {}", local_path_, std::strerror(err)));
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    return std::unexpected(
        fmt::format("Failed to read data store settings at {}: {}", local_path_, std::strerror(errno)));
  }
  auto parsed = v016::registry::data_store::deserialize_value(text);
  if (!parsed) {
    return std::unexpected(
        fmt::format("Failed to parse data store settings at {}: {}", local_path_, parsed.error().text()));
  }
  return std::move(*parsed);
}

Result<void> Registry::write_local(const v016::registry::schema::DataStore& store) const {
  auto fail = [](std::string reason) {
    return std::unexpected(
        Error(v016::trc::RegistryEvent::LocalWriteError).reason(std::move(reason)).caused_by(TW_TRC_LOCATION));
  };
  auto text = v016::registry::data_store::to_json_text(store);
  if (!text) return fail(std::move(text.error()));
  // A new file is readable by its owner only: it may hold the store's
  // credentials. An existing file keeps its permissions.
  const int fd = ::open(local_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(std::strerror(errno));
  std::size_t done = 0;
  while (done < text->size()) {
    const ssize_t n = ::write(fd, text->data() + done, text->size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return fail(std::strerror(err));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return fail(std::strerror(errno));
  return {};
}

Result<WriteResult> Registry::write(RegistryWrite request) const {
  if (auto* d = std::get_if<RegistryWrite::Delete>(&request.v)) return remove(std::move(*d));
  return insert_or_update(std::move(request));
}

Result<WriteResult> Registry::insert_or_update(RegistryWrite request) const {
  auto* insert = std::get_if<RegistryWrite::Insert>(&request.v);
  auto* update = std::get_if<RegistryWrite::Update>(&request.v);
  const Object& object = insert ? insert->object : update->object;
  const uint16_t kind = object.kind().id();
  const uint8_t flags = object.flags();

  // 1. The index keys to add and to remove.
  IndexKeys add;
  object.index_keys(add);
  IndexKeys drop;
  if (update) {
    IndexKeys current;
    update->current.object.index_keys(current);
    for (auto it = current.begin(); it != current.end();) {
      if (add.erase(*it) > 0) {
        it = current.erase(it);
      } else {
        ++it;
      }
    }
    drop = std::move(current);
  }

  // 2. The id.
  WriteBatch batch;
  std::optional<uint64_t> id;
  bool singleton_id = false;
  if (insert) {
    if (insert->id) {
      id = insert->id;
    } else if (flags & kSingletonFlag) {
      id = registry::SINGLETON_ID;
      singleton_id = true;
    } else if (!(flags & kCounterFlag)) {
      id = generate_id(now_ms());
    }
  } else {
    if ((flags & kSingletonFlag) && update->id != registry::SINGLETON_ID) return WriteResult::InvalidSingletonId{};
    id = update->id;
    batch.assert_value(RegistryClass::Object{kind, update->id}, AssertValue::hash(update->current.hash));
  }

  // 3. Validation.
  v016::registry::ValidationErrors errors;
  if (!object.validate(errors) || !errors.empty()) return WriteResult::ValidationError{std::move(errors)};

  // 4. The data store definition lives in the local file.
  if (kind == kDataStoreKind) {
    if (!id) return WriteResult::NotSupported{};
    auto written = write_local(*static_cast<const v016::registry::schema::DataStore*>(object.record()));
    if (!written) return std::unexpected(std::move(written.error()));
    return WriteResult::Success{*id};
  }

  // 5. Unique values held by others, references to missing objects.
  for (const IndexKey& key : add) {
    if (key.kind == IndexKey::Kind::PrimaryKey) {
      const ValueKey entry{0, 0, 0, registry::index_entry_class(kind, id.value_or(0), key)};
      auto owner = unique_owner(store_, entry);
      if (!owner) return std::unexpected(std::move(owner.error()).caused_by(TW_TRC_LOCATION));
      if (*owner) return WriteResult::PrimaryKeyConflict{key.property, **owner};
    } else if (key.kind == IndexKey::Kind::ForeignKey) {
      auto exists = store_.exists(object_key(key.object.id(), key.id));
      if (!exists) return std::unexpected(std::move(exists.error()).caused_by(TW_TRC_LOCATION));
      if (!*exists) return WriteResult::InvalidForeignKey{ObjectId{key.object, key.id}};
    }
  }

  // 6. A counter kind's next id, committed on its own.
  if (!id) {
    WriteBatch counter;
    counter.add_and_get_counter(RegistryClass::IdCounter{kind}, 1);
    auto committed = store_.commit(counter);
    if (!committed) return std::unexpected(std::move(committed.error()).caused_by(TW_TRC_LOCATION));
    std::vector<int64_t> values;
    for (const auto& chunk : *committed) {
      for (int64_t v : chunk.counter_values()) values.push_back(v);
    }
    if (values.empty()) {
      return std::unexpected(Error(v016::trc::StoreEvent::UnexpectedError)
                                 .caused_by(TW_TRC_LOCATION)
                                 .reason("No counter ids were created"));
    }
    id = static_cast<uint64_t>(values.front());
  }

  // 7. The stored form, within the size limit.
  Bytes stored = object.encode();
  if (stored.size() > registry::kMaxObjectSize) {
    return WriteResult::ValidationError{{v016::registry::ValidationError::invalid(
        v016::registry::Property(1),
        fmt::format("Object size {} exceeds maximum of {}", stored.size(), registry::kMaxObjectSize))}};
  }

  // 8. One batch: id-list entry, index entries, the record.
  if (!singleton_id) batch.set(RegistryClass::IdMarker{kind, *id}, Bytes{});
  registry::write_index_entries(batch, kind, *id, add, true);
  registry::write_index_entries(batch, kind, *id, drop, false);
  batch.set(RegistryClass::Object{kind, *id}, std::move(stored));

  // 9. Commit.
  auto committed = store_.commit(batch);
  if (!committed) return std::unexpected(std::move(committed.error()).caused_by(TW_TRC_LOCATION));
  return WriteResult::Success{*id};
}

Result<WriteResult> Registry::remove(RegistryWrite::Delete request) const {
  const uint16_t kind = request.kind.id();
  if (request.kind.flags() & kSingletonFlag) return WriteResult::CannotDeleteSingleton{};
  if (!request.current) {
    auto read = get(request.kind, request.id);
    if (!read) return std::unexpected(std::move(read.error()));
    if (!*read) return WriteResult::NotFound{ObjectId{request.kind, request.id}};
    request.current = std::move(**read);
  }

  std::vector<LinkedObject> linked;
  if (auto r = store_.iterate(linked_objects_range(kind, request.id), linked_objects_closure(linked)); !r) {
    return std::unexpected(std::move(r.error()));
  }
  if (!linked.empty()) {
    WriteResult::CannotDeleteLinked out{ObjectId{request.kind, request.id}, {}};
    for (const auto& l : linked) out.linked.push_back(ObjectId{ObjectType(l.kind), l.id});
    return out;
  }

  IndexKeys keys;
  request.current->object.index_keys(keys);
  WriteBatch batch;
  batch.assert_value(RegistryClass::Object{kind, request.id}, AssertValue::hash(request.current->hash));
  batch.clear(RegistryClass::Object{kind, request.id});
  batch.clear(RegistryClass::IdMarker{kind, request.id});
  registry::write_index_entries(batch, kind, request.id, keys, false);
  auto committed = store_.commit(batch);
  if (!committed) return std::unexpected(std::move(committed.error()).caused_by(TW_TRC_LOCATION));
  return WriteResult::Success{request.id};
}


std::string WriteResult::to_string() const {
  struct Show {
    std::string operator()(const Success& s) const { return "Success: " + v016::types::Id::to_base32(s.id); }
    std::string operator()(const CannotDeleteLinked& c) const {
      std::string out = fmt::format("Cannot delete {} because it is linked to: ", c.object.to_string());
      for (const auto& l : c.linked) out += l.to_string() + ", ";
      return out;
    }
    std::string operator()(const InvalidSingletonId&) const { return "Invalid singleton id"; }
    std::string operator()(const CannotDeleteSingleton&) const { return "Cannot delete singleton"; }
    std::string operator()(const NotFound& n) const { return "Not found: " + n.object.to_string(); }
    std::string operator()(const InvalidForeignKey& f) const { return "Invalid foreign key: " + f.object.to_string(); }
    std::string operator()(const PrimaryKeyConflict& p) const {
      return fmt::format("Primary key conflict on property {} with existing object {}", p.property.as_str(),
                         p.existing.to_string());
    }
    std::string operator()(const ValidationError& v) const {
      std::string out = "Validation error: ";
      for (const auto& e : v.errors) out += e.to_string() + ", ";
      return out;
    }
    std::string operator()(const NotSupported&) const { return "Operation not supported"; }
  };
  return std::visit(Show{}, v);
}

}  // namespace v016::store::registry
