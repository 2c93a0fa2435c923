// The record of a registry object held type-erased beside the descriptor of
// its kind: what a typed object of either store version owns. Copies clone
// the record through the descriptor, equality compares kind and record, and
// the record is reached as its generated struct through get<T>().
//
// REQUIRES (of KindDesc): `create`, `destroy`, `clone` and `equal` functions
// over the record and a `kind` with `id()`; each generated struct T names
// its kind's number as T::kKind.
#pragma once

#include <memory>

namespace generic::registry {

template <class KindDesc>
class KindRecord {
 public:
  // A default record of the kind.
  explicit KindRecord(const KindDesc& d) : desc_(&d), record_(d.create(), Deleter{d.destroy}) {}

  KindRecord(const KindRecord& other)
      : desc_(other.desc_), record_(other.desc_->clone(other.record_.get()), Deleter{other.desc_->destroy}) {}
  KindRecord& operator=(const KindRecord& other) {
    if (this != &other) *this = KindRecord(other);
    return *this;
  }
  KindRecord(KindRecord&&) noexcept = default;
  KindRecord& operator=(KindRecord&&) noexcept = default;

  const KindDesc& descriptor() const { return *desc_; }

  // The record when it is of T's kind, else nullptr.
  template <class T>
  T* get() {
    return desc_->kind.id() == T::kKind ? static_cast<T*>(record_.get()) : nullptr;
  }
  template <class T>
  const T* get() const {
    return desc_->kind.id() == T::kKind ? static_cast<const T*>(record_.get()) : nullptr;
  }
  void* record() { return record_.get(); }
  const void* record() const { return record_.get(); }

  friend bool operator==(const KindRecord& a, const KindRecord& b) {
    return a.desc_ == b.desc_ && a.desc_->equal(a.record_.get(), b.record_.get());
  }

 private:
  struct Deleter {
    void (*destroy)(void*);
    void operator()(void* p) const { destroy(p); }
  };

  const KindDesc* desc_;
  std::unique_ptr<void, Deleter> record_;
};

}  // namespace generic::registry
