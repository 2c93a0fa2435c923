// Stored form of registry values, walked over the descriptors.
//
//   struct   := field*            (fields whose revision is above the
//                                  record's are not read and keep defaults;
//                                  fields dropped after an older revision
//                                  than the record's are not there, and in
//                                  records that old they are read and dropped)
//   union    := pos variant_body
//   optional := 0x00 | 0x01 value
//   list/set := count element*
//   items    := count element*    (item numbers are not stored; decoding
//                                  numbers the elements 0, 1, 2, ...)
//   map      := count (key value)*
//   enum     := pos               (position in the enumeration)
//   event    := pos               (the event type's code; unknown codes are corrupt)
//   tracekey := pos               (the key's number; numbers past the last key are corrupt)
//   socket   := ip, port: pos  (the scope id is not stored; decoding gives 0)
//   blob     := hash: byte[32]    (nothing else of the blob id; decoding gives
//                                  the default blob id with that hash)
//
// Structures and unions nest at most kMaxNesting levels deep; a deeper
// stored value is corrupt.
//   scalars  as in pickle.h; i64 and f64 are u64 of their 64-bit patterns
#include <algorithm>
#include <bit>
#include <cstring>

#include "generic/registry/codec_walk.h"
#include "v016/registry/engine.h"
#include "v016/trc/event_type.h"
#include "v016/trc/key.h"
#include "v016/trc/metric.h"
#include "v016/types/blob_id.h"

namespace v016::registry::engine {

namespace walk = generic::registry::walk;

using desc::TypeCode;

namespace {

using walk::as;

void encode_struct(const desc::StructDesc& s, const void* value, pickle::Writer& w) {
  for (const auto& f : s.fields) encode(*f.type, f.addr(const_cast<void*>(value)), w);
}

bool decode_value(const desc::TypeDesc& t, void* v, pickle::Reader& r, unsigned depth);

// `depth` counts the structures and unions around the one being read, this
// one included.
bool decode_struct(const desc::StructDesc& s, void* value, pickle::Reader& r, unsigned depth) {
  for (const auto& f : s.stored.empty() ? s.fields : s.stored) {
    if (r.revision() < f.since || r.revision() > f.until) continue;
    if (!decode_value(*f.type, f.addr(value), r, depth)) return false;
  }
  return true;
}

}  // namespace

void encode(const desc::TypeDesc& t, const void* v, pickle::Writer& w) {
  void* mv = const_cast<void*>(v);
  switch (t.code) {
    case TypeCode::Bool: w.put_bool(as<bool>(v)); return;
    case TypeCode::U64:
    case TypeCode::Id: w.put_varint(as<std::uint64_t>(v)); return;
    case TypeCode::I64: w.put_varint(static_cast<std::uint64_t>(as<std::int64_t>(v))); return;
    case TypeCode::F64: w.put_varint(std::bit_cast<std::uint64_t>(as<double>(v))); return;
    case TypeCode::Duration: pickle::write_duration(as<types::Duration>(v), w); return;
    case TypeCode::DateTime: pickle::write_datetime(as<types::UtcDateTime>(v), w); return;
    case TypeCode::String: pickle::write_string(as<std::string>(v), w); return;
    case TypeCode::IpAddr: pickle::write_ip_addr(as<types::IpAddr>(v), w); return;
    case TypeCode::IpMask: pickle::write_ip_mask(as<types::IpAddrOrMask>(v), w); return;
    case TypeCode::Socket: pickle::write_socket_addr(as<types::SocketAddr>(v), w); return;
    case TypeCode::Enum:
    case TypeCode::Event:
    case TypeCode::TraceKey:
    case TypeCode::Metric: w.put_varint(as<std::uint16_t>(v)); return;
    case TypeCode::Blob: w.put_bytes(as<v016::types::BlobId>(v).hash); return;
    case TypeCode::Struct: encode_struct(*t.structure, v, w); return;
    case TypeCode::Union: {
      const std::uint16_t tag = *t.union_->tag(mv);
      w.put_varint(tag);
      const auto& variant = t.union_->variants[tag];
      if (variant.body) encode_struct(*variant.body, variant.addr(mv), w);
      return;
    }
    case TypeCode::Optional: {
      const bool has = t.optional->has(v);
      w.put_u8(has ? 1 : 0);
      if (has) encode(*t.element, t.optional->get(mv), w);
      return;
    }
    case TypeCode::List:
    case TypeCode::Set:
    case TypeCode::Items:
    case TypeCode::Map: {
      w.put_varint(static_cast<std::uint32_t>(t.seq->size(v)));
      walk::encode_entries(t, v, [&](const desc::TypeDesc& type, const void* value) { encode(type, value, w); });
      return;
    }
  }
}

bool decode(const desc::TypeDesc& t, void* v, pickle::Reader& r) { return decode_value(t, v, r, 0); }

namespace {

bool decode_value(const desc::TypeDesc& t, void* v, pickle::Reader& r, unsigned depth) {
  switch (t.code) {
    case TypeCode::Bool: {
      auto b = r.read_bool();
      if (!b) return false;
      as<bool>(v) = *b;
      return true;
    }
    case TypeCode::U64:
    case TypeCode::Id: {
      auto n = r.read_varint();
      if (!n) return false;
      as<std::uint64_t>(v) = *n;
      return true;
    }
    case TypeCode::I64: {
      auto n = r.read_varint();
      if (!n) return false;
      as<std::int64_t>(v) = static_cast<std::int64_t>(*n);
      return true;
    }
    case TypeCode::F64: {
      auto n = r.read_varint();
      if (!n) return false;
      as<double>(v) = std::bit_cast<double>(*n);
      return true;
    }
    case TypeCode::Duration: {
      auto d = r.read_duration();
      if (!d) return false;
      as<types::Duration>(v) = *d;
      return true;
    }
    case TypeCode::DateTime: {
      auto d = r.read_datetime();
      if (!d) return false;
      as<types::UtcDateTime>(v) = *d;
      return true;
    }
    case TypeCode::String: {
      auto s = r.read_string();
      if (!s) return false;
      as<std::string>(v) = std::move(*s);
      return true;
    }
    case TypeCode::IpAddr: {
      auto a = r.read_ip_addr();
      if (!a) return false;
      as<types::IpAddr>(v) = *a;
      return true;
    }
    case TypeCode::IpMask: {
      auto a = r.read_ip_mask();
      if (!a) return false;
      as<types::IpAddrOrMask>(v) = *a;
      return true;
    }
    case TypeCode::Socket: {
      auto a = r.read_socket_addr();
      if (!a) return false;
      as<types::SocketAddr>(v) = *a;
      return true;
    }
    case TypeCode::Enum: {
      auto p = r.read_position();
      const auto& e = *t.enumeration;
      if (!p || *p >= e.values.size()) return false;
      if (e.values[*p].empty()) {
        if (e.unassigned_reads_as < 0) return false;
        as<std::uint16_t>(v) = static_cast<std::uint16_t>(e.unassigned_reads_as);
        return true;
      }
      as<std::uint16_t>(v) = *p;
      return true;
    }
    case TypeCode::Event: {
      auto code = r.read_position();
      if (!code || !v016::trc::EventType::from_code(*code)) return false;
      as<std::uint16_t>(v) = *code;
      return true;
    }
    case TypeCode::Metric: {
      auto id = r.read_position();
      if (!id || *id >= v016::trc::MetricType::kCount) return false;
      as<std::uint16_t>(v) = *id;
      return true;
    }
    case TypeCode::TraceKey: {
      auto key = r.read_position();
      if (!key || *key >= v016::trc::kKeyCount) return false;
      as<std::uint16_t>(v) = *key;
      return true;
    }
    case TypeCode::Blob: {
      auto hash = r.read_bytes(32);
      if (!hash) return false;
      // Only the hash is stored; the rest is the default blob id's.
      auto& blob = as<v016::types::BlobId>(v);
      blob = v016::types::BlobId{};
      std::copy(hash->begin(), hash->end(), blob.hash.begin());
      return true;
    }
    case TypeCode::Struct:
      if (depth >= kMaxNesting) return false;
      return decode_struct(*t.structure, v, r, depth + 1);
    case TypeCode::Union: {
      if (depth >= kMaxNesting) return false;
      auto p = r.read_position();
      if (!p || *p >= t.union_->variants.size()) return false;
      // The value read replaces a preset default whole.
      t.union_->reset(v);
      *t.union_->tag(v) = *p;
      const auto& variant = t.union_->variants[*p];
      return variant.body == nullptr || decode_struct(*variant.body, variant.addr(v), r, depth + 1);
    }
    case TypeCode::Optional: {
      auto present = r.read_presence();
      if (!present) return false;
      if (!*present) {
        t.optional->reset(v);
        return true;
      }
      return decode_value(*t.element, t.optional->emplace(v), r, depth);
    }
    case TypeCode::List:
    case TypeCode::Set:
    case TypeCode::Items:
    case TypeCode::Map: {
      auto n = r.read_count();
      if (!n) return false;
      // Every element takes at least one byte: reserve no more than could fit.
      return walk::decode_entries(t, v, *n, std::min<std::size_t>(*n, r.remaining()),
                                  [&](const desc::TypeDesc& type, void* value) {
                                    return decode_value(type, value, r, depth);
                                  });
    }
  }
  return false;
}

}  // namespace

}  // namespace v016::registry::engine
