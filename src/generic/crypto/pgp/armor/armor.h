// ASCII armour (OpenPGP) and PEM blocks: one reader for both.
//
//   block := "-----BEGIN " label "-----" LF
//            [header lines with ":" ] [empty line]
//            base64 lines [ "=" checksum(4) ]
//            "-----END " label "-----" [LF]
//
// `read_block` splits a text into blocks without copying; `decode_body`
// turns one body into binary. White space here is tab, LF, FF, CR and space.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "generic/crypto/key_error.h"

namespace generic::crypto::pgp::armor {

// The kind of a block by its label (every other label is OtherBlock).
enum class ArmorKind : std::uint8_t {
  PublicKeyBlock = 0,
  PrivateKeyBlock = 1,
  MessageBlock = 2,
  SignatureBlock = 3,
  OtherBlock = 4,
};

// The OpenPGP block kinds; a label that is none of them has no kind.
enum class BlockKind : std::uint8_t { PublicKey, SecretKey, Message, Signature };

// Exact, case-sensitive lookup of an armour label.
std::optional<BlockKind> block_kind(std::string_view label);
ArmorKind label_kind(std::string_view label);

struct Block {
  std::string_view label;
  std::string_view body;
  ArmorKind kind = ArmorKind::OtherBlock;
  std::string_view rest;  // the text after the END line
};

bool is_white_space(char c);
std::string_view trim_white_space(std::string_view text);
std::string_view trim_leading_white_space(std::string_view text);

// The text up to the first LF (a CR right before it is not part of the
// line) and the text after the LF; the whole text and nothing without LF.
std::pair<std::string_view, std::string_view> split_line(std::string_view text);

// The next block of `text`, nothing at the end of the input (only white
// space left), or MalformedEncoding.
std::expected<std::optional<Block>, KeyError> read_block(std::string_view text);

// Decodes a block body (headers and checksum line skipped) and appends the
// octets to `out`.
std::expected<void, KeyError> decode_body(std::string_view body, std::string& out);

}  // namespace generic::crypto::pgp::armor
