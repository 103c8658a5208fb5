// NDR 2.0, little-endian: the member-by-member wire form of fixed structures. A structure is
// described once as a list of members; its packed image (the file image, with no gaps) and its
// wire form (each member aligned to its natural size) are both derived from that description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

namespace kv::net::rpc {

enum class Ndr : std::uint8_t { Char, Small, Long, Float, Hyper };

constexpr std::size_t NdrSize(Ndr kind) {
  switch (kind) {
    case Ndr::Char:
    case Ndr::Small:
      return 1;
    case Ndr::Long:
    case Ndr::Float:
      return 4;
    case Ndr::Hyper:
      return 8;
  }
  return 1;
}

// One member: `count` elements of one kind (an array is one member; a char[30] is Char x 30).
struct NdrMember {
  Ndr kind;
  std::uint16_t count = 1;
};

using NdrLayout = std::span<const NdrMember>;

constexpr std::size_t AlignUp(std::size_t n, std::size_t a) {
  return (n + a - 1) / a * a;
}

constexpr std::size_t PackedSize(NdrLayout layout) {
  std::size_t n = 0;
  for (const NdrMember& m : layout) n += NdrSize(m.kind) * m.count;
  return n;
}

// Wire size of the structure when it starts at an offset aligned to 8.
constexpr std::size_t WireSize(NdrLayout layout) {
  std::size_t n = 0;
  for (const NdrMember& m : layout) n = AlignUp(n, NdrSize(m.kind)) + NdrSize(m.kind) * m.count;
  return n;
}

constexpr std::size_t WireAlignment(NdrLayout layout) {
  std::size_t a = 1;
  for (const NdrMember& m : layout) a = NdrSize(m.kind) > a ? NdrSize(m.kind) : a;
  return a;
}

// Appends to a stub buffer; alignment counts from the start of the stub.
class NdrWriter {
 public:
  explicit NdrWriter(std::vector<std::uint8_t>& out) : out_(out), start_(out.size()) {}
  void Align(std::size_t a) {
    while ((out_.size() - start_) % a != 0) out_.push_back(0);
  }
  void Bytes(const void* data, std::size_t size) {
    if (size == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), p, p + size);
  }
  void Long(std::int32_t v) {
    Align(4);
    Bytes(&v, 4);
  }
  // Writes a packed image as the wire form of `layout`.
  void Struct(NdrLayout layout, const void* packed);

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t start_;
};

// Reads a stub; every read is bounds-checked and a short stub sets the failure flag.
class NdrReader {
 public:
  explicit NdrReader(std::span<const std::uint8_t> stub) : stub_(stub) {}
  bool Align(std::size_t a) {
    std::size_t p = AlignUp(pos_, a);
    if (p > stub_.size()) return Fail();
    pos_ = p;
    return true;
  }
  bool Bytes(void* data, std::size_t size) {
    if (size == 0) return !failed_;
    if (failed_ || size > stub_.size() - pos_) return Fail();
    std::memcpy(data, stub_.data() + pos_, size);
    pos_ += size;
    return true;
  }
  bool Long(std::int32_t& v) { return Align(4) && Bytes(&v, 4); }
  // Reads the wire form of `layout` into a packed image of PackedSize(layout) bytes.
  bool Struct(NdrLayout layout, void* packed);
  bool Ok() const { return !failed_; }
  std::size_t Position() const { return pos_; }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  std::span<const std::uint8_t> stub_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace kv::net::rpc
