// The stored form of registry values, walked over the descriptors.
//
//   struct   := length: varint (two-byte form up to 16383), fields: varint,
//               bits: varint, flags: u8[ceil(bits / 8)], field*
//   field    := bool        -- its flag bit holds the value; no bytes
//             | optional    -- its flag bit says present; the value when set
//             | value
//   union    := variant: varint, struct when the variant has a body
//   value    := u64 | id | enum | event | metric | tracekey: varint
//             | i64: varint of zigzag
//             | f64: u64-le of the bits              datetime: u64-le seconds
//             | duration: varint milliseconds        string: varint length, UTF-8
//             | ip | ipmask | socket: as pickle/writer.h lays them out
//             | blob: the 32 hash bytes (decoded with the unset class and section)
//             | list | set | items: count: varint, value*
//             | map: count: varint, (key: value, value: value)*
//   nested optional (not a field) := 0x01 | 0x03 value   -- varint 0 or 1
//   nested bool (not a field)     := varint 0 or 1
//
//   packed struct := field value*   -- no length, counts or flags; a bool
//                                      field is one byte, 1 or 0 (read: its low bit)
//
// A value nests at most kMaxNesting levels (each structure, union and
// collection one); a deeper one is corrupt.
//
// Slots are the fields in declaration order unless the structure gives its
// own order, which may hold retired boolean slots (a flag bit written clear
// and never read). Flag bits are numbered in slot order over the boolean and
// optional fields and the retired slots. A reader takes slot k only while k
// is below the stored field count (later fields keep their defaults) and
// skips slots it does not know.
#include <memory>

#include "generic/registry/codec_walk.h"
#include "generic/registry/json_walk.h"
#include "generic/registry/types/datetime.h"
#include "v1/registry/engine.h"
#include "v1/trc/event_type.h"
#include "v1/trc/key.h"
#include "v1/trc/metric.h"

namespace v1::registry::engine {

namespace walk = generic::registry::walk;

using desc::TypeCode;

namespace {

using walk::as;
using walk::mut;

bool takes_bit(const desc::TypeDesc& t) { return t.code == TypeCode::Bool || t.code == TypeCode::Optional; }

// The slots of a structure's stored body: its fields in declaration order, or
// in the order the structure gives, where a retired boolean slot has no field.
struct Slots {
  const desc::StructDesc& s;
  std::size_t size() const { return s.stored.empty() ? s.fields.size() : s.stored.size(); }
  // The field of slot k, or nullptr for a retired boolean slot.
  const desc::FieldDesc* field(std::size_t k) const {
    if (s.stored.empty()) return &s.fields[k];
    return s.stored[k] < 0 ? nullptr : &s.fields[static_cast<std::size_t>(s.stored[k])];
  }
};

void encode_struct(const desc::StructDesc& s, const void* v, pickle::Writer& w) {
  if (s.packed) {
    for (const auto& f : s.fields) {
      if (f.type->code == TypeCode::Bool) w.put_u8(as<bool>(f.addr(mut(v))) ? 1 : 0);
      else encode(*f.type, f.addr(mut(v)), w);
    }
    return;
  }
  const Slots slots{s};
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < slots.size(); ++k) bits += !slots.field(k) || takes_bit(*slots.field(k)->type);
  const auto mark = pickle::open_body(w, slots.size(), bits);
  std::uint64_t bit = 0;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const auto* f = slots.field(k);
    if (!f) {
      ++bit;  // a retired boolean: always written clear
      continue;
    }
    const void* fv = f->addr(mut(v));
    const auto& t = *f->type;
    if (t.code == TypeCode::Bool) {
      if (as<bool>(fv)) pickle::set_flag(w, mark, bit);
      ++bit;
    } else if (t.code == TypeCode::Optional) {
      if (t.optional->has(fv)) {
        pickle::set_flag(w, mark, bit);
        encode(*t.element, t.optional->get(mut(fv)), w);
      }
      ++bit;
    } else {
      encode(t, fv, w);
    }
  }
  pickle::close_body(w, mark);
}

bool decode_struct(const desc::StructDesc& s, void* v, pickle::Reader& r, const DecodeContext& ctx) {
  if (s.packed) {
    for (const auto& f : s.fields) {
      if (f.type->code == TypeCode::Bool) {
        auto b = r.read_u8();
        if (!b) return false;
        as<bool>(f.addr(v)) = (*b & 1) != 0;
      } else if (!decode(*f.type, f.addr(v), r, ctx)) {
        return false;
      }
    }
    return true;
  }
  auto body = r.enter_body();
  if (!body) return false;
  const Slots slots{s};
  std::uint64_t bit = 0;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const auto* f = slots.field(k);
    if (!f) {
      ++bit;  // a retired boolean: its bit is not looked at
      continue;
    }
    void* fv = f->addr(v);
    const auto& t = *f->type;
    const bool stored = body->has_field(k);
    if (!stored) {
      if (f->flags & desc::kFieldDefaultNow) as<types::UTCDateTime>(fv) = ctx.now;
      // A structure or union left out takes the time of decoding in its
      // own "now" dates too.
      if (t.code == TypeCode::Struct) walk::preset_times(*t.structure, fv, ctx.now);
      if (t.code == TypeCode::Union) {
        const auto& variant = t.union_->variants[*t.union_->tag(fv)];
        if (variant.body && variant.addr) walk::preset_times(*variant.body, variant.addr(fv), ctx.now);
      }
      bit += takes_bit(t);
      continue;
    }
    if (t.code == TypeCode::Bool) {
      as<bool>(fv) = body->flag(bit++);
    } else if (t.code == TypeCode::Optional) {
      if (body->flag(bit++)) {
        if (!decode(*t.element, t.optional->emplace(fv), r, ctx)) return false;
      } else {
        t.optional->reset(fv);
      }
    } else if (!decode(t, fv, r, ctx)) {
      return false;
    }
  }
  r.leave_body(*body);
  return true;
}

template <class T>
bool put(std::optional<T> got, void* v) {
  if (!got) return false;
  as<T>(v) = std::move(*got);
  return true;
}

}  // namespace

types::UTCDateTime now_seconds() { return generic::registry::types::now_seconds(); }

void encode(const desc::TypeDesc& t, const void* v, pickle::Writer& w) {
  switch (t.code) {
    case TypeCode::Bool: pickle::write_varint(as<bool>(v) ? 1 : 0, w); return;
    case TypeCode::U64:
    case TypeCode::Id: pickle::write_varint(as<std::uint64_t>(v), w); return;
    case TypeCode::I64: pickle::write_i64(as<std::int64_t>(v), w); return;
    case TypeCode::F64: pickle::write_f64(as<double>(v), w); return;
    case TypeCode::Duration: pickle::write_duration(as<types::Duration>(v), w); return;
    case TypeCode::DateTime: pickle::write_datetime(as<types::UTCDateTime>(v), w); return;
    case TypeCode::String: pickle::write_string(as<std::string>(v), w); return;
    case TypeCode::IpAddr: pickle::write_ip_addr(as<types::IpAddr>(v), w); return;
    case TypeCode::IpMask: pickle::write_ip_mask(as<types::IpAddrOrMask>(v), w); return;
    case TypeCode::Socket: pickle::write_socket_addr(as<types::SocketAddr>(v), w); return;
    case TypeCode::Blob: pickle::write_blob_hash(as<types::BlobId>(v).hash, w); return;
    case TypeCode::Event:
    case TypeCode::Metric:
    case TypeCode::TraceKey:
    case TypeCode::Enum: pickle::write_varint(as<std::uint16_t>(v), w); return;
    case TypeCode::Struct: encode_struct(*t.structure, v, w); return;
    case TypeCode::Union: {
      std::uint16_t tag = *t.union_->tag(mut(v));
      if (t.union_->variants[tag].reads_as >= 0) tag = static_cast<std::uint16_t>(t.union_->variants[tag].reads_as);
      pickle::write_varint(tag, w);
      const auto& variant = t.union_->variants[tag];
      if (variant.body) encode_struct(*variant.body, variant.addr(mut(v)), w);
      return;
    }
    case TypeCode::Optional:
      if (t.optional->has(v)) {
        pickle::write_varint(1, w);
        encode(*t.element, t.optional->get(mut(v)), w);
      } else {
        pickle::write_varint(0, w);
      }
      return;
    case TypeCode::List:
    case TypeCode::Set:
    case TypeCode::Items:
    case TypeCode::Map: {
      pickle::write_varint(t.seq->size(v), w);
      walk::encode_entries(t, v, [&](const desc::TypeDesc& type, const void* value) { encode(type, value, w); });
      return;
    }
  }
}

bool decode(const desc::TypeDesc& t, void* v, pickle::Reader& r, const DecodeContext& outer) {
  DecodeContext ctx = outer;
  switch (t.code) {
    case TypeCode::Struct:
    case TypeCode::Union:
    case TypeCode::List:
    case TypeCode::Set:
    case TypeCode::Items:
    case TypeCode::Map:
      if (ctx.depth >= kMaxNesting) return false;
      ++ctx.depth;
      break;
    default: break;
  }
  switch (t.code) {
    case TypeCode::Bool: {
      auto b = r.read_varint();
      if (!b || *b > 1) return false;
      as<bool>(v) = *b == 1;
      return true;
    }
    case TypeCode::U64:
    case TypeCode::Id: return put(r.read_varint(), v);
    case TypeCode::I64: return put(r.read_i64(), v);
    case TypeCode::F64: return put(r.read_f64(), v);
    case TypeCode::Duration: return put(r.read_duration(), v);
    case TypeCode::DateTime: return put(r.read_datetime(), v);
    case TypeCode::String: return put(r.read_string(), v);
    case TypeCode::IpAddr: return put(r.read_ip_addr(), v);
    case TypeCode::IpMask: return put(r.read_ip_mask(), v);
    case TypeCode::Socket: return put(r.read_socket_addr(), v);
    case TypeCode::Blob: {
      // Only the hash is stored; the class and section come back unset.
      auto hash = r.read_blob_hash();
      if (!hash) return false;
      as<types::BlobId>(v) = types::blob_id_with_hash(*hash);
      return true;
    }
    case TypeCode::Event: {
      auto code = r.read_index(0x10000);
      if (!code || !v1::trc::EventType::from_code(*code)) return false;
      as<std::uint16_t>(v) = *code;
      return true;
    }
    case TypeCode::Metric: return put(r.read_index(v1::trc::MetricType::kCount), v);
    case TypeCode::TraceKey: return put(r.read_index(v1::trc::kKeyCount), v);
    case TypeCode::Enum: {
      // A number without a name is corrupt, unless it reads as a value.
      auto i = r.read_index(t.enumeration->values.size());
      if (!i) return false;
      if (t.enumeration->values[*i].empty()) {
        if (t.enumeration->unassigned_reads_as < 0) return false;
        *i = static_cast<std::uint16_t>(t.enumeration->unassigned_reads_as);
      }
      as<std::uint16_t>(v) = *i;
      return true;
    }
    case TypeCode::Struct:
      t.structure->reset(v);
      return decode_struct(*t.structure, v, r, ctx);
    case TypeCode::Union: {
      auto tag = r.read_index(t.union_->variants.size());
      if (!tag) return false;
      const auto& variant = t.union_->variants[*tag];
      // The value read replaces a preset default whole.
      t.union_->reset(v);
      if (variant.reads_as >= 0) {
        // Read and check the body, then keep the variant it reads as.
        if (variant.body) {
          std::unique_ptr<void, void (*)(void*)> scratch(variant.body->create(), variant.body->destroy);
          if (!decode_struct(*variant.body, scratch.get(), r, ctx)) return false;
        }
        *t.union_->tag(v) = static_cast<std::uint16_t>(variant.reads_as);
        return true;
      }
      *t.union_->tag(v) = *tag;
      return !variant.body || decode_struct(*variant.body, variant.addr(v), r, ctx);
    }
    case TypeCode::Optional: {
      auto present = r.read_varint();
      if (!present || *present > 1) return false;
      if (*present == 0) {
        t.optional->reset(v);
        return true;
      }
      return decode(*t.element, t.optional->emplace(v), r, ctx);
    }
    case TypeCode::List:
    case TypeCode::Set:
    case TypeCode::Items:
    case TypeCode::Map: {
      auto n = r.read_count();
      if (!n) return false;
      return walk::decode_entries(t, v, *n, r.reserve_bound(*n),
                                  [&](const desc::TypeDesc& type, void* value) { return decode(type, value, r, ctx); });
    }
  }
  return false;
}

}  // namespace v1::registry::engine
