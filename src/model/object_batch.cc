#include "model/object_batch.h"

#include <algorithm>
#include <array>

namespace model {
namespace {

constexpr std::array<Collection, OBJECT_KIND_COUNT> kKindCollections = {
    Collection::Mailbox,       Collection::Calendar,        Collection::AddressBook,
    Collection::FileNode,      Collection::Identity,        Collection::SieveScript,
    Collection::Email,         Collection::EmailSubmission, Collection::CalendarEvent,
    Collection::CalendarEventNotification, Collection::ContactCard,
};

uint64_t saturating_add(uint64_t a, uint64_t b) {
  uint64_t out = 0;
  return __builtin_add_overflow(a, b, &out) ? UINT64_MAX : out;
}

uint64_t saturating_double(uint64_t a) { return saturating_add(a, a); }

// Whether objects of the kind refer to a blob (file nodes only with content).
bool refers_to_blob(std::optional<ObjectKind> kind, const SourceObject& o) {
  if (!kind || !o.blob) return false;
  switch (*kind) {
    case ObjectKind::Email:
    case ObjectKind::SieveScript:
      return true;
    case ObjectKind::FileNode:
      return o.has_content;
    default:
      return false;
  }
}

}  // namespace

Collection kind_collection(ObjectKind kind) { return kKindCollections[static_cast<std::size_t>(kind)]; }

std::optional<ObjectKind> kind_of(Collection c) {
  for (std::size_t i = 0; i < kKindCollections.size(); ++i)
    if (kKindCollections[i] == c) return static_cast<ObjectKind>(i);
  return std::nullopt;
}

ObjectBatch ObjectBatch::of_kind(ObjectKind kind) { return ObjectBatch{kind_collection(kind), {}}; }

void ObjectBatch::retain(const std::function<bool(const SourceObject&)>& keep) {
  std::erase_if(objects, [&](const SourceObject& o) { return !keep(o); });
}

void ObjectBatch::ids(std::vector<uint32_t>& out) const {
  out.reserve(out.size() + objects.size());
  for (const auto& o : objects) out.push_back(o.document_id);
}

std::optional<uint32_t> ObjectBatch::last_id() const {
  if (objects.empty()) return std::nullopt;
  return objects.back().document_id;
}

ObjectBatch ObjectBatch::split_off(std::size_t at) {
  at = std::min(at, objects.size());
  ObjectBatch rest = empty_like();
  rest.objects.assign(std::make_move_iterator(objects.begin() + static_cast<std::ptrdiff_t>(at)),
                      std::make_move_iterator(objects.end()));
  objects.resize(at);
  return rest;
}

uint64_t ObjectBatch::object_estimate(std::optional<ObjectKind> kind, const SourceObject& o) {
  uint64_t added = 0;
  if (kind) {
    switch (*kind) {
      case ObjectKind::Identity:
        added = saturating_add(o.field_lengths[0], o.field_lengths[1]);
        break;
      case ObjectKind::SieveScript:
        added = o.blob_size;
        break;
      case ObjectKind::Email:
        added = saturating_add(o.blob_size, o.field_lengths[0]);
        break;
      case ObjectKind::CalendarEvent:
      case ObjectKind::CalendarEventNotification:
      case ObjectKind::ContactCard:
        added = saturating_double(o.field_lengths[0]);
        break;
      default:
        break;
    }
  }
  return saturating_add(256, added);
}

uint64_t ObjectBatch::estimated_bytes() const {
  const auto k = kind();
  uint64_t sum = 0;
  for (const auto& o : objects) sum = saturating_add(sum, object_estimate(k, o));
  return sum;
}

std::size_t ObjectBatch::count_fitting(uint64_t ops, uint64_t bytes) const {
  const std::size_t most = static_cast<std::size_t>(std::min<uint64_t>(objects.size(), std::max<uint64_t>(ops, 1)));
  if (most <= 1) return most;
  const auto k = kind();
  uint64_t total = object_estimate(k, objects[0]);
  std::size_t n = 1;
  while (n < most) {
    const uint64_t next = saturating_add(total, object_estimate(k, objects[n]));
    if (next > bytes) break;
    total = next;
    ++n;
  }
  return n;
}

std::vector<BlobRef> ObjectBatch::blob_refs() const {
  const auto k = kind();
  std::vector<BlobRef> out;
  for (const auto& o : objects)
    if (refers_to_blob(k, o)) out.push_back(BlobRef{*o.blob, o.blob_size});
  return out;
}

std::vector<std::pair<BlobHash, uint32_t>> ObjectBatch::blob_ids() const {
  const auto k = kind();
  std::vector<std::pair<BlobHash, uint32_t>> out;
  for (const auto& o : objects)
    if (refers_to_blob(k, o)) out.emplace_back(*o.blob, o.document_id);
  return out;
}

void ObjectBatch::remove_folders() {
  if (collection != Collection::FileNode) return;
  std::erase_if(objects, [](const SourceObject& o) { return !o.has_content; });
}

}  // namespace model
