// Unaligned little-endian values: record structs built from these have alignment 1, so their
// memory image is the file image with no padding, and fields can be bound by reference.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kv::store {

static_assert(std::endian::native == std::endian::little,
              "the data files are little-endian and are read as memory images");

template <typename T>
struct Packed {
  static_assert(std::is_arithmetic_v<T>);
  unsigned char bytes[sizeof(T)];

  Packed() = default;
  constexpr Packed(T v) { *this = v; }  // NOLINT: implicit by design

  T Get() const {
    T v;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
  }
  operator T() const { return Get(); }  // NOLINT: implicit by design
  Packed& operator=(T v) {
    std::memcpy(bytes, &v, sizeof(T));
    return *this;
  }
  Packed& operator+=(T v) { return *this = static_cast<T>(Get() + v); }
  Packed& operator-=(T v) { return *this = static_cast<T>(Get() - v); }
  Packed& operator++() { return *this += T(1); }
  Packed& operator--() { return *this -= T(1); }
};

using I32 = Packed<std::int32_t>;
using I64 = Packed<std::int64_t>;
using F32 = Packed<float>;

static_assert(sizeof(I64) == 8 && alignof(I64) == 1);
static_assert(sizeof(F32) == 4 && alignof(F32) == 1);

}  // namespace kv::store
