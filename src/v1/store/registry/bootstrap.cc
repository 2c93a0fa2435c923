#include "v1/store/registry/bootstrap.h"

#include <algorithm>

#include "generic/trc/diag.h"

namespace v1::store::registry {

using v1::registry::Object;
using v1::registry::ObjectType;

RecordSink object_sink(std::vector<ListedObject>& out) {
  return [&out](uint64_t id, ObjectType kind, uint64_t hash, ByteView value) {
    auto object = v1::registry::pickle::decode_object(kind, value);
    if (!object) return false;
    out.push_back(ListedObject{std::move(*object), id, kind, hash});
    return true;
  };
}

std::string issue_debug_form(const BootstrapIssue& issue) {
  generic::trc::DiagWriter w;
  std::visit(
      [&w](const auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, InvalidIssue>) {
          w.open_record("Validation").field("object_id");
          ObjectId{i.kind, i.id}.diag(w);
          w.field("errors").open_list();
          for (const auto& e : i.errors) {
            w.item();
            e.diag(w);
          }
          w.close();
        } else if constexpr (std::is_same_v<T, MessageIssue>) {
          w.open_record("Build").field("object_id");
          ObjectId{i.kind, i.id}.diag(w);
          w.field("message").text(i.message);
        } else if constexpr (std::is_same_v<T, StoreErrorIssue>) {
          w.open_record("Internal").field("object_id");
          if (i.object) {
            w.open_some();
            i.object->diag(w);
            w.close();
          } else {
            w.none();
          }
          w.field("error");
          i.error.diag(w);
        } else {
          w.open_record("NotFound").field("object_id");
          ObjectId{i.kind, i.id}.diag(w);
        }
        w.close();
      },
      issue);
  return w.take();
}

void Bootstrap::push_issue(BootstrapIssue issue) { issues_.push_back(std::move(issue)); }

void Bootstrap::push_store_error(Error error, std::optional<ObjectId> object) {
  if (store_error_recorded_) return;
  issues_.emplace_back(std::in_place_type<StoreErrorIssue>, std::move(error), object);
  store_error_recorded_ = true;
}

bool Bootstrap::apply_filter(Object& object, uint64_t hash) const { return filter_ && filter_(object, hash); }

std::optional<HashedObject> Bootstrap::get(ObjectType kind, uint64_t id) {
  auto read = registry_.get(kind, id);
  if (!read) {
    push_store_error(std::move(read.error()), ObjectId{kind, id});
    return std::nullopt;
  }
  if (!*read || apply_filter((*read)->object, (*read)->hash)) return std::nullopt;
  return std::move(*read);
}

Object Bootstrap::singleton(ObjectType kind) {
  if (auto found = get(kind, ObjectType::kSingletonId)) {
    v1::registry::ValidationErrors errors;
    if (v1::registry::schema::validate_object(found->object, errors)) return std::move(found->object);
    issues_.push_back(InvalidIssue{ObjectType::kSingletonId, kind, std::move(errors)});
  }
  return Object::make(kind).value();
}

std::vector<ListedObject> Bootstrap::list(ObjectType kind) {
  std::vector<ListedObject> objects;
  const RecordSink sink = object_sink(objects);
  auto listed = registry_.list(kind, sink);
  if (!listed) {
    push_store_error(std::move(listed.error()), std::nullopt);
    return {};
  }
  auto kept = std::remove_if(objects.begin(), objects.end(), [&](ListedObject& o) {
    if (apply_filter(o.object, o.hash)) return true;
    v1::registry::ValidationErrors errors;
    if (v1::registry::schema::validate_object(o.object, errors)) return false;
    issues_.push_back(InvalidIssue{o.id, kind, std::move(errors)});
    return true;
  });
  objects.erase(kept, objects.end());
  return objects;
}

}  // namespace v1::store::registry
