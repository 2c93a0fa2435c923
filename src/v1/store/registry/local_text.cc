// Writing a registry object as declaration-ordered compact JSON text; the
// layout is in local_text.h. Scalars take the registry engine's JSON form;
// only the order of members is decided here.
#include "v1/store/registry/local_text.h"

#include "platform/json/json.h"
#include "v1/registry/engine.h"

namespace v1::store::registry {

namespace desc = v1::registry::desc;
using desc::TypeCode;

namespace {

void* mut(const void* p) { return const_cast<void*>(p); }

using Written = std::expected<void, std::string>;

Written append_json(std::string& out, const platform::json::Json& value) {
  auto text = platform::json::serialize(value);
  if (!text) return std::unexpected(std::move(text.error()));
  out += *text;
  return {};
}

Written append_value(std::string& out, const desc::TypeDesc& t, const void* v);

// The members of a structure, each preceded by a comma unless it is the
// object's first.
Written append_fields(std::string& out, const desc::StructDesc& s, const void* v, bool first) {
  for (const auto& f : s.fields) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += f.name;
    out += "\":";
    if (auto w = append_value(out, *f.type, f.addr(mut(v))); !w) return w;
  }
  return {};
}

Written append_value(std::string& out, const desc::TypeDesc& t, const void* v) {
  switch (t.code) {
    case TypeCode::Struct: {
      out += '{';
      if (auto w = append_fields(out, *t.structure, v, true); !w) return w;
      out += '}';
      return {};
    }
    case TypeCode::Union: {
      const desc::UnionDesc& u = *t.union_;
      const desc::VariantDesc* variant = &u.variants[*u.tag(mut(v))];
      if (variant->reads_as >= 0) variant = &u.variants[variant->reads_as];
      out += "{\"@type\":";
      if (auto w = append_json(out, std::string(variant->name)); !w) return w;
      if (variant->body != nullptr) {
        if (auto w = append_fields(out, *variant->body, variant->addr(mut(v)), false); !w) return w;
      }
      out += '}';
      return {};
    }
    case TypeCode::Optional:
      if (!t.optional->has(v)) {
        out += "null";
        return {};
      }
      return append_value(out, *t.element, t.optional->get(mut(v)));
    case TypeCode::List: {
      out += '[';
      for (std::size_t i = 0; i < t.seq->size(v); ++i) {
        if (i > 0) out += ',';
        if (auto w = append_value(out, *t.element, t.seq->value(mut(v), i)); !w) return w;
      }
      out += ']';
      return {};
    }
    case TypeCode::Items: {
      out += '{';
      for (std::size_t i = 0; i < t.seq->size(v); ++i) {
        if (i > 0) out += ',';
        out += '"';
        out += std::to_string(*static_cast<const std::uint32_t*>(t.seq->key(mut(v), i)));
        out += "\":";
        if (auto w = append_value(out, *t.element, t.seq->value(mut(v), i)); !w) return w;
      }
      out += '}';
      return {};
    }
    default:
      // Scalars, sets and maps: the engine's JSON form as it stands.
      return append_json(out, v1::registry::engine::write_json(t, v));
  }
}

}  // namespace

std::expected<std::string, std::string> local_file_text(const v1::registry::Object& object) {
  std::string out;
  out.reserve(128);
  if (auto w = append_value(out, *object.descriptor().type, object.record()); !w) return std::unexpected(w.error());
  return out;
}

}  // namespace v1::store::registry
