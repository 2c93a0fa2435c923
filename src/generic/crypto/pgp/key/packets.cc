#include "generic/crypto/pgp/key/packets.h"

#include <algorithm>

namespace generic::crypto::pgp::key {

namespace {
enum class Attach { Direct, UserId, Subkey, Drop };
}  // namespace

// Reads one packet header and body; MalformedOpenPgp on a bad header.
std::expected<Packet, KeyError> read_pgp_packet(Bytes& input) {
  const auto malformed = std::unexpected(KeyError::MalformedOpenPgp);
  const std::uint8_t h = input[0];
  if ((h & 0x80) == 0) return malformed;
  std::size_t pos = 1;
  std::size_t length = 0;
  std::uint8_t tag;
  const auto octets = [&](std::size_t n) -> bool {
    if (input.size() < pos + n) return false;
    for (std::size_t i = 0; i < n; ++i) length = (length << 8) | input[pos + i];
    pos += n;
    return true;
  };
  if ((h & 0x40) != 0) {
    tag = h & 0x3F;
    if (input.size() < 2) return malformed;
    const std::uint8_t first = input[1];
    pos = 2;
    if (first < 192) {
      length = first;
    } else if (first < 224) {
      if (input.size() < 3) return malformed;
      length = ((static_cast<std::size_t>(first) - 192) << 8) + input[2] + 192;
      pos = 3;
    } else if (first == 255) {
      if (!octets(4)) return malformed;
    } else {
      return malformed;  // partial body lengths
    }
  } else {
    tag = (h >> 2) & 0x0F;
    const std::uint8_t type = h & 0x03;
    if (type == 3) return malformed;
    if (!octets(type == 0 ? 1 : type == 1 ? 2 : 4)) return malformed;
  }
  if (input.size() - pos < length) return malformed;
  Packet p{tag, input.subspan(pos, length)};
  input = input.subspan(pos + length);
  return p;
}

std::expected<std::vector<PrimaryEntry>, KeyError> read_packets(Bytes stream) {
  std::vector<PrimaryEntry> primaries;
  Attach attach = Attach::Drop;
  std::size_t count = 0;
  while (!stream.empty()) {
    if (count == kMaxPackets) return std::unexpected(KeyError::TooLarge);
    ++count;
    auto packet = read_pgp_packet(stream);
    if (!packet) return std::unexpected(packet.error());
    const std::uint8_t tag = packet->tag;
    if (tag == 10 || tag == 12 || tag == 21) continue;
    if (tag == 5 || tag == 7) return std::unexpected(KeyError::SecretKeyPgp);
    if (tag == 6) {
      primaries.push_back(PrimaryEntry{read_key_packet(packet->body), {}, {}, {}});
      attach = Attach::Direct;
      continue;
    }
    if (primaries.empty()) return std::unexpected(KeyError::MalformedOpenPgp);
    PrimaryEntry& current = primaries.back();
    switch (tag) {
      case 13:
        current.user_ids.push_back(UserIdEntry{packet->body, {}});
        attach = Attach::UserId;
        break;
      case 14:
        current.subkeys.push_back(SubkeyEntry{read_key_packet(packet->body), {}});
        attach = Attach::Subkey;
        break;
      case 2: {
        auto sig = signature::read_signature_packet(packet->body);
        if (!sig) break;
        switch (attach) {
          case Attach::Direct: current.direct.push_back(std::move(*sig)); break;
          case Attach::UserId: current.user_ids.back().signatures.push_back(std::move(*sig)); break;
          case Attach::Subkey: current.subkeys.back().signatures.push_back(std::move(*sig)); break;
          case Attach::Drop: break;
        }
        break;
      }
      default:
        if (tag == 17 || (tag >= 40 && tag <= 63)) {
          attach = Attach::Drop;
          break;
        }
        return std::unexpected(KeyError::MalformedOpenPgp);
    }
  }
  return primaries;
}

bool issuer_is(const Signature& s, const PublicKey& key) {
  const auto& sp = s.subpackets;
  if (sp.issuer_fingerprint) return *sp.issuer_fingerprint == key.fingerprint;
  return !sp.issuer_key_id || bytes_equal(Bytes(*sp.issuer_key_id), key.key_id());
}

bool matches_primary(const Signature& s, const PublicKey& primary) {
  return issuer_is(s, primary) && s.public_key_algorithm == primary.algorithm && s.version == primary.version_number();
}

const Signature* choose_signature(const std::vector<Signature>& sigs, std::uint8_t type_low, std::uint8_t type_high,
                                  const PublicKey& primary, const signature::SignedPackets& target,
                                  std::int64_t now) {
  std::vector<const Signature*> candidates;
  for (const Signature& s : sigs) {
    if (s.type >= type_low && s.type <= type_high) candidates.push_back(&s);
  }
  signature::sort_newest_first(candidates);
  for (const Signature* s : candidates) {
    if (matches_primary(*s, primary) && signature::verify(*s, primary, target, now)) return s;
  }
  return nullptr;
}

}  // namespace generic::crypto::pgp::key
