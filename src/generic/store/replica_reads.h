// ReplicaReads: the read dispatch of a primary store and its read replicas,
// written once for both versions' SQL read-replica back ends. Each read
// takes the next replica in turn (one atomic counter, taken modulo the
// number of replicas) and, when it fails there, runs once more on the
// primary, unless the failure ends the read at once (the caller says which:
// an assertion failure, say). Writes go to the primary only, so the
// version's back end asks for primary().
//
// `Handle` is what the version keeps of a member store: a store handle with
// `backend()` or a pointer to the back end.
//
// REQUIRES: at least one replica.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace generic::store {

template <class Handle>
class ReplicaReads {
 public:
  ReplicaReads(Handle primary, std::vector<Handle> replicas)
      : primary_(std::move(primary)), replicas_(std::move(replicas)) {}

  const Handle& primary() const { return primary_; }
  const std::vector<Handle>& replicas() const { return replicas_; }

  // The back end of a member store.
  static auto& backend_of(const Handle& h) {
    if constexpr (requires { h.backend(); }) {
      return *h.backend();
    } else {
      return *h;
    }
  }

  // Runs `op(backend)` on the next replica, then on the primary when the
  // replica's answer is a failure `ends_at_once(error)` does not accept.
  // The answer is the last attempt's.
  template <class Op, class EndsAtOnce>
  auto read(Op&& op, EndsAtOnce&& ends_at_once) {
    const uint64_t n = next_.fetch_add(1, std::memory_order_relaxed);
    auto first = op(backend_of(replicas_[n % replicas_.size()]));
    if (first || ends_at_once(first.error())) return first;
    return op(backend_of(primary_));
  }

 private:
  Handle primary_;
  std::vector<Handle> replicas_;
  std::atomic<uint64_t> next_{0};
};

}  // namespace generic::store
