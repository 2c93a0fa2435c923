#include "generic/crypto/pgp/signature/subpackets.h"

#include <algorithm>

namespace generic::crypto::pgp::signature {

namespace {

struct Subpacket {
  std::uint8_t kind;
  bool critical;
  Bytes body;
};

// Calls `visit` for every subpacket of the area; Malformed on a bad length.
template <class Visit>
std::expected<void, Error> walk_subpackets(Bytes area, Visit visit) {
  while (!area.empty()) {
    std::size_t length;
    std::size_t header;
    const std::uint8_t first = area[0];
    if (first < 192) {
      length = first;
      header = 1;
    } else if (first < 255) {
      if (area.size() < 2) return std::unexpected(Error::Malformed);
      length = (static_cast<std::size_t>(first) - 192) * 256 + area[1] + 192;
      header = 2;
    } else {
      if (area.size() < 5) return std::unexpected(Error::Malformed);
      length = static_cast<std::size_t>(area[1]) << 24 | static_cast<std::size_t>(area[2]) << 16 |
               static_cast<std::size_t>(area[3]) << 8 | area[4];
      header = 5;
    }
    area = area.subspan(header);
    if (length == 0 || length > area.size()) return std::unexpected(Error::Malformed);
    const Subpacket sp{static_cast<std::uint8_t>(area[0] & 0x7F), (area[0] & 0x80) != 0, area.subspan(1, length - 1)};
    area = area.subspan(length);
    auto r = visit(sp);
    if (!r) return r;
  }
  return {};
}

std::expected<std::uint32_t, Error> four_octets(Bytes body) {
  if (body.size() != 4) return std::unexpected(Error::Malformed);
  return static_cast<std::uint32_t>(body[0]) << 24 | static_cast<std::uint32_t>(body[1]) << 16 |
         static_cast<std::uint32_t>(body[2]) << 8 | body[3];
}

std::optional<Fingerprint> issuer_fingerprint_of(Bytes body) {
  if (body.size() == 21 && body[0] == 4) return Fingerprint::make(Fingerprint::Kind::PgpV4, body.subspan(1));
  if (body.size() == 33 && body[0] == 6) return Fingerprint::make(Fingerprint::Kind::PgpV6, body.subspan(1));
  return std::nullopt;
}

std::optional<std::array<std::uint8_t, 8>> key_id_of(Bytes body) {
  if (body.size() != 8) return std::nullopt;
  std::array<std::uint8_t, 8> id{};
  std::copy(body.begin(), body.end(), id.begin());
  return id;
}

bool known_unused_kind(std::uint8_t kind) {
  switch (kind) {
    case 4:
    case 7:
    case 21:
    case 22:
    case 23:
    case 24:
    case 26:
    case 28:
    case 29:
    case 31:
    case 35: return true;
    default: return false;
  }
}

}  // namespace

std::expected<std::optional<Bytes>, Error> parse_hashed_subpackets(SignatureSubpackets& out, Bytes area) {
  std::optional<Bytes> embedded;
  auto walked = walk_subpackets(area, [&](const Subpacket& sp) -> std::expected<void, Error> {
    const Bytes b = sp.body;
    switch (sp.kind) {
      case 2: {
        auto v = four_octets(b);
        if (!v) return std::unexpected(v.error());
        out.creation_time = *v;
        break;
      }
      case 3:
      case 9: {
        auto v = four_octets(b);
        if (!v) return std::unexpected(v.error());
        auto& field = sp.kind == 3 ? out.signature_expiration : out.key_expiration;
        field = *v == 0 ? std::nullopt : std::optional<std::uint32_t>(*v);
        break;
      }
      case 11: {
        std::uint8_t set = 0;
        for (std::uint8_t c : b) {
          if (c == 7) set |= kAes128;
          if (c == 8) set |= kAes192;
          if (c == 9) set |= kAes256;
        }
        out.preferred_symmetric = set;
        break;
      }
      case 12:
        if (b.size() < 2) break;
        out.revocation_key = b.size() == 22 ? std::optional<Fingerprint>(Fingerprint::make(
                                                  Fingerprint::Kind::PgpV4, b.subspan(2)))
                                            : std::nullopt;
        break;
      case 16: out.issuer_key_id = key_id_of(b); break;
      case 25: out.primary_user_id = !b.empty() && b[0] != 0; break;
      case 27: out.key_flags = b.empty() ? 0 : b[0]; break;
      case 30: out.features = b.empty() ? 0 : b[0]; break;
      case 32: embedded = b; break;
      case 33: out.issuer_fingerprint = issuer_fingerprint_of(b); break;
      case 39: {
        PreferredAead list;
        for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
          const AeadPair pair{b[i], b[i + 1]};
          if (pair.cipher < 7 || pair.cipher > 9 || (pair.mode != 2 && pair.mode != 3)) continue;
          if (std::find(list.pairs.begin(), list.pairs.begin() + list.count, pair) != list.pairs.begin() + list.count) {
            continue;
          }
          if (list.count == list.pairs.size()) break;
          list.pairs[list.count++] = pair;
        }
        out.preferred_aead = list;
        break;
      }
      default:
        if (!known_unused_kind(sp.kind) && sp.critical) out.unknown_critical = true;
        break;
    }
    return {};
  });
  if (!walked) return std::unexpected(walked.error());
  return embedded;
}

std::expected<std::optional<Bytes>, Error> parse_unhashed_subpackets(SignatureSubpackets& out, Bytes area) {
  std::optional<Bytes> embedded;
  auto walked = walk_subpackets(area, [&](const Subpacket& sp) -> std::expected<void, Error> {
    if (sp.kind == 16 && !out.issuer_key_id) {
      out.issuer_key_id = key_id_of(sp.body);
    } else if (sp.kind == 33 && !out.issuer_fingerprint) {
      out.issuer_fingerprint = issuer_fingerprint_of(sp.body);
    } else if (sp.kind == 32) {
      embedded = sp.body;
    }
    return {};
  });
  if (!walked) return std::unexpected(walked.error());
  return embedded;
}

}  // namespace generic::crypto::pgp::signature
