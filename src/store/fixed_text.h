// A zero-terminated 8-bit text field of N bytes inside a record.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace kv::store {

template <std::size_t N>
struct FixedText {
  char data[N];

  // The text up to the first zero (or all N bytes in a damaged record).
  std::string_view View() const {
    const void* z = std::memchr(data, 0, N);
    return std::string_view(data, z ? static_cast<const char*>(z) - data : N);
  }
  std::string Str() const { return std::string(View()); }
  // Stores at most N-1 characters and fills the rest with zeros.
  void Assign(std::string_view text) {
    std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(data, text.data(), n);
    std::memset(data + n, 0, N - n);
  }
  FixedText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  bool Empty() const { return data[0] == 0; }
  void Clear() { std::memset(data, 0, N); }
  static constexpr std::size_t Capacity() { return N; }
};

template <std::size_t N>
bool operator==(const FixedText<N>& a, std::string_view b) {
  return a.View() == b;
}

}  // namespace kv::store
