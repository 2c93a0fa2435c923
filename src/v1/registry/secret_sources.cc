// Secrets read from the server's environment or its file system. A settings
// object that a tenant or an account owns must not name an environment
// variable or a file as the source of a secret: the server would read it
// with its own rights and could hand its content to that owner. The walk
// visits every field of the object, nested structures, the active variant
// of unions, present optional values and every element of containers; a
// secret found anywhere is reported under the field that holds it.
#include <string_view>

#include "generic/registry/descriptor_walk.h"
#include "v1/registry/object.h"

namespace v1::registry {

using desc::TypeCode;

namespace {

using generic::registry::walk::mut;

// The union types that hold a secret: a value (or text), an environment
// variable or a file, the optional forms with "None" in front.
bool is_secret_union(const desc::UnionDesc& u) {
  return u.name == "SecretKey" || u.name == "SecretKeyOptional" || u.name == "SecretText" ||
         u.name == "SecretTextOptional";
}

const desc::VariantDesc& active_variant(const desc::UnionDesc& u, const void* v) {
  const desc::VariantDesc* variant = &u.variants[*u.tag(mut(v))];
  if (variant->reads_as >= 0) variant = &u.variants[variant->reads_as];
  return *variant;
}

void walk(const desc::TypeDesc& t, const void* v, Property property, ValidationErrors& out);

void walk_struct(const desc::StructDesc& s, const void* v, ValidationErrors& out) {
  for (const auto& f : s.fields) walk(*f.type, f.addr(mut(v)), f.property, out);
}

// `property` is that of the innermost field holding `v`.
void walk(const desc::TypeDesc& t, const void* v, Property property, ValidationErrors& out) {
  switch (t.code) {
    case TypeCode::Struct: walk_struct(*t.structure, v, out); return;
    case TypeCode::Union: {
      const desc::VariantDesc& variant = active_variant(*t.union_, v);
      if (is_secret_union(*t.union_)) {
        if (variant.name == "EnvironmentVariable" || variant.name == "File")
          out.push_back(ValidationError::invalid(property, std::string(variant.name)));
        return;
      }
      if (variant.body != nullptr) walk_struct(*variant.body, variant.addr(mut(v)), out);
      return;
    }
    case TypeCode::Optional:
      if (t.optional->has(v)) walk(*t.element, t.optional->get(mut(v)), property, out);
      return;
    case TypeCode::List:
    case TypeCode::Set:
    case TypeCode::Items:
    case TypeCode::Map:
      for (std::size_t i = 0; i < t.seq->size(v); ++i) walk(*t.element, t.seq->value(mut(v), i), property, out);
      return;
    default: return;
  }
}

}  // namespace

void Object::check_secret_sources(ValidationErrors& out) const {
  const desc::TypeDesc& t = *descriptor().type;
  // The kind's own record is a structure or a union of structures; its
  // fields carry the properties.
  if (t.code == TypeCode::Struct) {
    walk_struct(*t.structure, record(), out);
  } else if (t.code == TypeCode::Union) {
    const desc::VariantDesc& variant = active_variant(*t.union_, record());
    if (variant.body != nullptr) walk_struct(*variant.body, variant.addr(mut(record())), out);
  }
}

}  // namespace v1::registry
