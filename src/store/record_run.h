// A run of records read straight from a record file into memory the caller keeps.
#pragma once

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace kv::store {

// Leaves the bytes of a new element as they are: records about to be read over need no
// clearing first, and clearing a large run costs as much as reading it.
template <typename T, typename Base = std::allocator<T>>
class UninitializedAllocator : public Base {
  using Traits = std::allocator_traits<Base>;

 public:
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U, typename Traits::template rebind_alloc<U>>;
  };
  using Base::Base;

  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    Traits::construct(static_cast<Base&>(*this), p, std::forward<Args>(args)...);
  }
};

template <typename Record>
using RecordRun = std::vector<Record, UninitializedAllocator<Record>>;

}  // namespace kv::store
