// The queued messages of the version 0.16 outbound queue: one archived
// message per stored value under subspace 'e', keyed by the message id.
//
//   message 120/8 (the root, the last 120 bytes of the payload)
//     0 u64 | 8 blob hash [32] | 40 text return path | 48 list<recipient>
//     | 56 ip: family u8 (0 v4, 1 v6), address bytes from 57 | 74 u16
//     | 80 u64 | 88 optional (tag, text at 92) env id | 100 u16 | 104 u64
//     | 112 list<quota key>
//   recipient 128/8
//     0 text address | 8 u64 | 16 u32 | 24 u64 | 32 u32 | 40 bool | 44 u32
//     | 48 u64 | 56 u64 | 64 status tag (0..3), payload from 68
//     | 112 optional (tag, text at 116) ORCPT
//   status     0 scheduled | 1 completed: response at 68
//              | 2 temporary, 3 permanent failure: delivery error at 68
//   response   0 text | 8 u16 | 10 u16 | 12 u8 | 16 text
//   error      0 text | 8 kind u8 (0..8) | 12 payload: kind 1 a response,
//              kinds 6 and 7 nothing, the others one text
//   quota key 24/8
//     0 kind u8 (0..2) | 4 byte list; bytes 12..23 unused
//   text       relptr:i32 length:u32 (UTF-8); list relptr:i32 count:u32
//
// Lists start 8-byte aligned. A payload whose check value was verified is
// trusted: only its length is checked before the reads, which are still
// bounds-checked, so a damaged trusted payload is refused like one that
// fails validation instead of being read outside its bytes.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "model/global.h"
#include "v016/store/bytes.h"

namespace source_v016 {

inline constexpr std::size_t kQueuedMessageRoot = 120;

// The message stored under `id`, or the text of why it cannot be read (a
// store error's full display text, or "short quota key").
std::expected<model::QueuedMessage, std::string> decode_queued_message(uint64_t id, v016::store::ByteView stored);

}  // namespace source_v016
