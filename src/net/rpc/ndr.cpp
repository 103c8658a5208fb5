/*
 * Copies packed structures to and from the wire, adding or skipping the alignment gaps that exist
 * only there.
 */
#include "net/rpc/ndr.h"

namespace kv::net::rpc {

void NdrWriter::Struct(NdrLayout layout, const void* packed) {
  const auto* p = static_cast<const std::uint8_t*>(packed);
  Align(WireAlignment(layout));
  for (const NdrMember& m : layout) {
    Align(NdrSize(m.kind));
    std::size_t n = NdrSize(m.kind) * m.count;
    Bytes(p, n);
    p += n;
  }
}

bool NdrReader::Struct(NdrLayout layout, void* packed) {
  auto* p = static_cast<std::uint8_t*>(packed);
  if (!Align(WireAlignment(layout))) return false;
  for (const NdrMember& m : layout) {
    std::size_t n = NdrSize(m.kind) * m.count;
    // On false the members already read stay written, so the caller must discard the structure.
    if (!Align(NdrSize(m.kind)) || !Bytes(p, n)) return false;
    p += n;
  }
  return true;
}

}  // namespace kv::net::rpc
