/*
 * Turns network texts into a base address and a prefix length, and matches peer addresses against
 * them. Parsing and matching put addresses through the same IPv4-mapped reduction, so both sides
 * are compared in one family. A list holding no networks admits nobody.
 */
#include "net/rpc/access.h"

#include <charconv>

namespace kv::net::rpc {

namespace {

// An IPv4 peer seen through an IPv6 socket is compared as IPv4.
asio::ip::address Plain(const asio::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return a;
}

}  // namespace

std::optional<Network> ParseNetwork(std::string_view text) {
  std::string_view addr = text;
  std::optional<unsigned> prefix;
  if (auto slash = text.find('/'); slash != std::string_view::npos) {
    addr = text.substr(0, slash);
    std::string_view bits = text.substr(slash + 1);
    unsigned v = 0;
    auto [p, ec] = std::from_chars(bits.data(), bits.data() + bits.size(), v);
    // "08" is refused rather than read as 8: a length written so is more likely a slip.
    if (ec != std::errc() || p != bits.data() + bits.size() || bits.empty() ||
        (bits.size() > 1 && bits[0] == '0'))
      return std::nullopt;
    prefix = v;
  }
  asio::error_code ec;
  asio::ip::address a = asio::ip::make_address(std::string(addr), ec);
  if (ec) return std::nullopt;
  // Reduced before the limit is chosen, so a mapped address counts as IPv4 and its prefix may be
  // at most 32.
  a = Plain(a);
  unsigned max = a.is_v4() ? 32 : 128;
  if (prefix && *prefix > max) return std::nullopt;
  return Network{a, prefix.value_or(max)};
}

bool Contains(const Network& n, const asio::ip::address& peerAddress) {
  asio::ip::address peer = Plain(peerAddress);
  if (n.base.is_v4() != peer.is_v4()) return false;
  auto match = [&](const unsigned char* a, const unsigned char* b) {
    unsigned bits = n.prefix;
    for (std::size_t i = 0; bits > 0; ++i) {
      // A /20 compares two whole bytes, then 4 bits under mask 0xf0. A /0 skips the loop and
      // matches every peer of its family.
      unsigned take = bits >= 8 ? 8 : bits;
      unsigned mask = (0xffu << (8 - take)) & 0xffu;
      if ((a[i] & mask) != (b[i] & mask)) return false;
      bits -= take;
    }
    return true;
  };
  if (peer.is_v4()) {
    auto a = n.base.to_v4().to_bytes(), b = peer.to_v4().to_bytes();
    return match(a.data(), b.data());
  }
  auto a = n.base.to_v6().to_bytes(), b = peer.to_v6().to_bytes();
  return match(a.data(), b.data());
}

AllowList AllowList::Loopback() {
  AllowList list;
  // The result is dereferenced unchecked, which holds only while these literals parse.
  list.Add(*ParseNetwork("127.0.0.0/8"));
  list.Add(*ParseNetwork("::1"));
  return list;
}

bool AllowList::Allows(const asio::ip::address& peer) const {
  for (const Network& n : networks_)
    if (Contains(n, peer)) return true;
  return false;
}

}  // namespace kv::net::rpc
