/*
 * Converts between raw PDU bytes and the structs that describe them. On the reading side
 * ParseHeader vets the first 16 bytes; the body parsers start a Cursor just past them and return
 * nothing at the first read that does not fit. ParseResponse runs the header check itself, while
 * the other body parsers leave it to their caller. On the writing side a PDU is begun by StartPdu,
 * given its body and ended by FinishPdu, which must come last because it measures what was
 * appended.
 */
#include "net/rpc/pdu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kv::net::rpc {

namespace {

// Bounds-checked little-endian reading of untrusted bytes.
class Cursor {
 public:
  // `pos` may lie beyond the data: nothing is read here, and the first Raw or Skip then fails.
  explicit Cursor(std::span<const std::uint8_t> data, std::size_t pos = 0)
      : data_(data), pos_(pos) {}
  bool U8(std::uint8_t& v) { return Raw(&v, 1); }
  bool U16(std::uint16_t& v) { return Raw(&v, 2); }
  bool U32(std::uint32_t& v) { return Raw(&v, 4); }
  // Copies bytes as they stand, so U16 and U32 rely on a little-endian host. A failed read leaves
  // the position where it was.
  bool Raw(void* out, std::size_t n) {
    // The position is tested first because the subtraction is unsigned and would wrap if pos_ were
    // past the end. Comparing with what is left also avoids overflow in pos_ + n.
    if (pos_ > data_.size() || n > data_.size() - pos_) return false;
    std::memcpy(out, data_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(std::size_t n) {
    if (pos_ > data_.size() || n > data_.size() - pos_) return false;
    pos_ += n;
    return true;
  }
  // Counts from the start of the span, so the cursor must cover the whole PDU and not just its
  // body. At 31 it skips 1 byte, at 32 none.
  bool AlignTo(std::size_t a) { return Skip((a - pos_ % a) % a); }
  bool Syntax(SyntaxId& s) {
    std::uint32_t version = 0;
    if (!Raw(s.uuid.bytes.data(), 16) || !U32(version)) return false;
    // The version is one 32-bit word with the major number in the low half, so 2.0 is the value 2.
    s.major = static_cast<std::uint16_t>(version & 0xffff);
    s.minor = static_cast<std::uint16_t>(version >> 16);
    return true;
  }
  std::size_t Pos() const { return pos_; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_;
};

void Put8(std::vector<std::uint8_t>& out, std::uint8_t v) {
  out.push_back(v);
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutSyntax(std::vector<std::uint8_t>& out, const SyntaxId& s) {
  out.insert(out.end(), s.uuid.bytes.begin(), s.uuid.bytes.end());
  Put32(out, static_cast<std::uint32_t>(s.major) | static_cast<std::uint32_t>(s.minor) << 16);
}

// Starts a PDU; returns its start so FinishPdu can fill in the fragment length.
std::size_t StartPdu(std::vector<std::uint8_t>& out, PduType type, std::uint8_t flags,
                     std::uint32_t callId) {
  // An offset and not a pointer: the buffer may already hold earlier PDUs, and appending can move
  // its storage.
  std::size_t start = out.size();
  Put8(out, 5);
  Put8(out, 0);
  Put8(out, static_cast<std::uint8_t>(type));
  Put8(out, flags);
  Put8(out, 0x10);  // little-endian integers, ASCII characters
  Put8(out, 0);     // IEEE floating point
  Put8(out, 0);
  Put8(out, 0);
  Put16(out, 0);  // fragment length, filled in later
  Put16(out, 0);  // no authentication verifier
  Put32(out, callId);
  return start;
}

// The length field has 16 bits, so a PDU must stay within 65535 bytes. A fragment of 1432 (0x0598)
// stores 98 05 at offsets 8 and 9.
void FinishPdu(std::vector<std::uint8_t>& out, std::size_t start) {
  auto len = static_cast<std::uint16_t>(out.size() - start);
  out[start + 8] = static_cast<std::uint8_t>(len);
  out[start + 9] = static_cast<std::uint8_t>(len >> 8);
}

// Pads relative to the PDU, not the buffer, to agree with the reader's AlignTo when other PDUs
// precede this one.
void PadTo4(std::vector<std::uint8_t>& out, std::size_t start) {
  while ((out.size() - start) % 4 != 0) out.push_back(0);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the fragments of a request or response.
void BuildCall(std::vector<std::uint8_t>& out, PduType type, std::uint32_t callId,
               std::uint16_t contextId, std::uint16_t opnum, std::span<const std::uint8_t> stub,
               std::size_t maxFrag) {
  // Every fragment but the last carries a multiple of 8 stub bytes, so NDR alignment holds.
  std::size_t perFrag = (std::max(maxFrag, kMinFragment) - kRequestHeaderSize) / 8 * 8;
  // With maxFrag 1432, perFrag is (1432 - 24) / 8 * 8 = 1408, so a 3000-byte stub goes out as
  // 1408, 1408 and 184 bytes.
  std::size_t done = 0;
  // The body runs once even for an empty stub: the call still needs a fragment, which then carries
  // both the first and last flags.
  do {
    std::size_t n = std::min(perFrag, stub.size() - done);
    std::uint8_t flags = 0;
    if (done == 0) flags |= kFirstFrag;
    if (done + n == stub.size()) flags |= kLastFrag;
    std::size_t start = StartPdu(out, type, flags, callId);
    // The hint counts the stub bytes still to come, this fragment's included: 3000, 1592, 184 in
    // the example above.
    Put32(out, static_cast<std::uint32_t>(stub.size() - done));  // alloc hint
    Put16(out, contextId);
    if (type == PduType::Request) {
      Put16(out, opnum);
    } else {
      // These two bytes take the place of a request's opnum, which keeps both headers at 24 bytes.
      Put8(out, 0);  // cancel count
      Put8(out, 0);
    }
    out.insert(out.end(), stub.begin() + static_cast<std::ptrdiff_t>(done),
               stub.begin() + static_cast<std::ptrdiff_t>(done + n));
    FinishPdu(out, start);
    done += n;
  } while (done < stub.size());
}

}  // namespace

// Accepts either letter case but no braces or surrounding spaces. Digits are taken in pairs in
// text order and then rearranged into wire order.
std::optional<Uuid> ParseUuid(std::string_view text) {
  // 8-4-4-4-12 hex digits; the first three groups are little-endian on the wire.
  if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
    return std::nullopt;
  std::uint8_t raw[16];
  std::size_t k = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '-') continue;
    // A dash or other non-hex character as the second digit gives lo = -1, so a pair cannot
    // straddle a group boundary.
    int hi = HexValue(text[i]), lo = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    if (hi < 0 || lo < 0 || k >= 16) return std::nullopt;
    raw[k++] = static_cast<std::uint8_t>(hi * 16 + lo);
    // Steps over the low digit; the loop's own increment steps over the high one.
    ++i;
  }
  // Extra dashes between pairs are skipped above, but they leave fewer than 16 bytes and are
  // caught here.
  if (k != 16) return std::nullopt;
  Uuid u;
  // Entry i names the text byte that lands at wire position i: the group d143de7a is stored as 7a
  // de 43 d1.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) u.bytes[static_cast<std::size_t>(i)] = raw[order[i]];
  return u;
}

// Undoes the reordering of ParseUuid. Digits come out in lower case, so text parsed from upper
// case does not come back identical.
std::string FormatUuid(const Uuid& u) {
  const auto& b = u.bytes;
  char buf[40];
  std::snprintf(buf, sizeof buf,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[3], b[2],
                b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return buf;
}

// Built on the first call and kept for the life of the program, so the reference stays valid. The
// parse result is dereferenced unchecked: the literal must remain well formed.
const SyntaxId& ClientInterfaceId() {
  static const SyntaxId id{*ParseUuid("d143de7a-8151-492a-88f0-7e509c7ebb66"), 1, 0};
  return id;
}

const SyntaxId& NdrTransferSyntax() {
  static const SyntaxId id{*ParseUuid("8a885d04-1ceb-11c9-9fe8-08002b104860"), 2, 0};
  return id;
}

// Needs only the first 16 bytes, so it can run before the rest has arrived; it does not compare
// fragLength with the bytes given.
std::optional<PduHeader> ParseHeader(std::span<const std::uint8_t> pdu) {
  if (pdu.size() < kHeaderSize) return std::nullopt;
  if (pdu[0] != 5 || pdu[1] != 0) return std::nullopt;
  // Only little-endian integers, ASCII characters and IEEE floats are spoken here.
  if ((pdu[4] & 0xf0) != 0x10 || (pdu[4] & 0x0f) != 0 || pdu[5] != 0) return std::nullopt;
  PduHeader h;
  // Any byte value is accepted here, so the type may match no named PduType and callers must allow
  // for that.
  h.type = static_cast<PduType>(pdu[2]);
  h.flags = pdu[3];
  h.fragLength = static_cast<std::uint16_t>(pdu[8] | pdu[9] << 8);
  h.authLength = static_cast<std::uint16_t>(pdu[10] | pdu[11] << 8);
  h.callId = static_cast<std::uint32_t>(pdu[12]) | static_cast<std::uint32_t>(pdu[13]) << 8 |
             static_cast<std::uint32_t>(pdu[14]) << 16 | static_cast<std::uint32_t>(pdu[15]) << 24;
  if (h.fragLength < kHeaderSize) return std::nullopt;
  return h;
}

// Reads the shared layout of bind and alter_context without looking at the type. Both counts are
// single bytes, and each element must be present in full, so the lists cannot outgrow the bytes
// received.
std::optional<BindBody> ParseBind(std::span<const std::uint8_t> pdu) {
  Cursor c(pdu, kHeaderSize);
  BindBody b;
  std::uint8_t count = 0, r8 = 0;
  std::uint16_t r16 = 0;
  if (!c.U16(b.maxXmitFrag) || !c.U16(b.maxRecvFrag) || !c.U32(b.assocGroup) || !c.U8(count) ||
      !c.U8(r8) || !c.U16(r16))
    return std::nullopt;
  for (int i = 0; i < count; ++i) {
    ContextElement e;
    std::uint8_t transfers = 0;
    if (!c.U16(e.contextId) || !c.U8(transfers) || !c.U8(r8) || !c.Syntax(e.abstract))
      return std::nullopt;
    for (int t = 0; t < transfers; ++t) {
      SyntaxId s;
      if (!c.Syntax(s)) return std::nullopt;
      e.transfers.push_back(s);
    }
    b.contexts.push_back(std::move(e));
  }
  return b;
}

// Writes the layout ParseBind reads. The context count and each transfer count are stored in one
// byte, so neither list may exceed 255 entries.
void BuildBind(std::vector<std::uint8_t>& out, PduType type, std::uint32_t callId,
               const BindBody& body) {
  std::size_t start = StartPdu(out, type, kFirstFrag | kLastFrag, callId);
  Put16(out, body.maxXmitFrag);
  Put16(out, body.maxRecvFrag);
  Put32(out, body.assocGroup);
  Put8(out, static_cast<std::uint8_t>(body.contexts.size()));
  Put8(out, 0);
  Put16(out, 0);
  for (const ContextElement& e : body.contexts) {
    Put16(out, e.contextId);
    Put8(out, static_cast<std::uint8_t>(e.transfers.size()));
    Put8(out, 0);
    PutSyntax(out, e.abstract);
    for (const SyntaxId& s : e.transfers) PutSyntax(out, s);
  }
  FinishPdu(out, start);
}

void BuildBindAck(std::vector<std::uint8_t>& out, PduType type, std::uint32_t callId,
                  const BindAckBody& body) {
  std::size_t start = StartPdu(out, type, kFirstFrag | kLastFrag, callId);
  Put16(out, body.maxXmitFrag);
  Put16(out, body.maxRecvFrag);
  Put32(out, body.assocGroup);
  // The secondary address: its length counts the terminating zero; none is an empty length.
  if (body.secondaryAddress.empty()) {
    Put16(out, 0);
  } else {
    // "5000" is stored with length 5: four digits and the zero.
    Put16(out, static_cast<std::uint16_t>(body.secondaryAddress.size() + 1));
    out.insert(out.end(), body.secondaryAddress.begin(), body.secondaryAddress.end());
    Put8(out, 0);
  }
  // The address has variable length, so the result list is realigned. The text begins at offset
  // 26: "5000" ends at 31 and takes 1 byte of padding, an empty address takes 2.
  PadTo4(out, start);
  Put8(out, static_cast<std::uint8_t>(body.results.size()));
  Put8(out, 0);
  Put16(out, 0);
  for (const ContextResult& r : body.results) {
    Put16(out, r.result);
    Put16(out, r.reason);
    PutSyntax(out, r.transfer);
  }
  FinishPdu(out, start);
}

std::optional<BindAckBody> ParseBindAck(std::span<const std::uint8_t> pdu) {
  Cursor c(pdu, kHeaderSize);
  BindAckBody b;
  std::uint16_t addrLen = 0, r16 = 0;
  std::uint8_t count = 0, r8 = 0;
  if (!c.U16(b.maxXmitFrag) || !c.U16(b.maxRecvFrag) || !c.U32(b.assocGroup) || !c.U16(addrLen))
    return std::nullopt;
  std::string addr(addrLen, '\0');
  if (!c.Raw(addr.data(), addrLen)) return std::nullopt;
  // Drops the terminating zero that the length includes, so the string equals the one given to
  // BuildBindAck. An address sent without one is kept whole.
  if (!addr.empty() && addr.back() == '\0') addr.pop_back();
  b.secondaryAddress = addr;
  // The padding must be skipped before the count, or its zeros would be read as an empty result
  // list.
  if (!c.AlignTo(4) || !c.U8(count) || !c.U8(r8) || !c.U16(r16)) return std::nullopt;
  for (int i = 0; i < count; ++i) {
    ContextResult r;
    if (!c.U16(r.result) || !c.U16(r.reason) || !c.Syntax(r.transfer)) return std::nullopt;
    b.results.push_back(r);
  }
  return b;
}

void BuildBindNak(std::vector<std::uint8_t>& out, std::uint32_t callId, std::uint16_t reason) {
  std::size_t start = StartPdu(out, PduType::BindNak, kFirstFrag | kLastFrag, callId);
  Put16(out, reason);
  Put8(out, 1);  // one protocol version supported: 5.0
  Put8(out, 5);
  Put8(out, 0);
  // The body ends at offset 21, so three zeros bring the PDU to 24 bytes.
  PadTo4(out, start);
  FinishPdu(out, start);
}

// Takes only the reason; the list of supported versions after it is ignored.
std::optional<std::uint16_t> ParseBindNak(std::span<const std::uint8_t> pdu) {
  Cursor c(pdu, kHeaderSize);
  std::uint16_t reason = 0;
  if (!c.U16(reason)) return std::nullopt;
  return reason;
}

// The returned stub is a view into `pdu`, not a copy, so those bytes must stay in place while it
// is used.
std::optional<CallFragment> ParseRequest(const PduHeader& header,
                                         std::span<const std::uint8_t> pdu) {
  Cursor c(pdu, kHeaderSize);
  CallFragment f;
  if (!c.U32(f.allocHint) || !c.U16(f.contextId) || !c.U16(f.opnum)) return std::nullopt;
  // An object UUID, when flagged, sits between the fixed fields and the stub, which then begins at
  // offset 40 instead of 24.
  if ((header.flags & kObjectUuid) && !c.Skip(16)) return std::nullopt;
  // Bytes beyond the fragment belong to whatever follows it and must not enter the stub.
  std::size_t end = std::min<std::size_t>(header.fragLength, pdu.size());
  // An authentication trailer would lie inside the stub range, so such requests are refused. The
  // position test keeps the subtraction below from wrapping when fragLength ends before the fields
  // just read.
  if (header.authLength != 0 || c.Pos() > end) return std::nullopt;
  f.stub = pdu.subspan(c.Pos(), end - c.Pos());
  return f;
}

// The server uses this ahead of the full parse to learn whether a call is lengthy. The opnum
// precedes any object UUID, so its offset does not depend on the flags.
std::optional<std::uint16_t> RequestOpnum(std::span<const std::uint8_t> pdu) {
  Cursor c(pdu, kHeaderSize);
  std::uint32_t allocHint;
  std::uint16_t contextId, opnum;
  if (!c.U32(allocHint) || !c.U16(contextId) || !c.U16(opnum)) return std::nullopt;
  return opnum;
}

std::optional<CallFragment> ParseResponse(std::span<const std::uint8_t> pdu) {
  auto h = ParseHeader(pdu);
  // The whole fragment must be present and hold its 24-byte header, which also keeps the stub
  // length below from wrapping.
  if (!h || h->fragLength > pdu.size() || h->fragLength < kResponseHeaderSize) return std::nullopt;
  Cursor c(pdu, kHeaderSize);
  CallFragment f;
  if (!c.U32(f.allocHint) || !c.U16(f.contextId)) return std::nullopt;
  // Starts past the cancel count and the byte after it, which are not read; opnum stays 0. The
  // stub is a view into `pdu`.
  f.stub = pdu.subspan(kResponseHeaderSize, h->fragLength - kResponseHeaderSize);
  return f;
}

std::optional<std::uint32_t> ParseFault(std::span<const std::uint8_t> pdu) {
  // The 8 bytes skipped are the alloc hint, context id, cancel count and one unused byte, so the
  // status is at offset 24.
  Cursor c(pdu, kHeaderSize + 8);
  std::uint32_t status = 0;
  if (!c.U32(status)) return std::nullopt;
  return status;
}

void BuildRequest(std::vector<std::uint8_t>& out, std::uint32_t callId, std::uint16_t contextId,
                  std::uint16_t opnum, std::span<const std::uint8_t> stub, std::size_t maxFrag) {
  BuildCall(out, PduType::Request, callId, contextId, opnum, stub, maxFrag);
}

void BuildResponse(std::vector<std::uint8_t>& out, std::uint32_t callId, std::uint16_t contextId,
                   std::span<const std::uint8_t> stub, std::size_t maxFrag) {
  // The opnum argument is ignored for a response.
  BuildCall(out, PduType::Response, callId, contextId, 0, stub, maxFrag);
}

void BuildFault(std::vector<std::uint8_t>& out, std::uint32_t callId, std::uint16_t contextId,
                std::uint32_t status, bool didNotExecute) {
  // didNotExecute tells the client that the call never ran, so it must be false once the operation
  // may have started.
  std::uint8_t flags = kFirstFrag | kLastFrag | (didNotExecute ? kDidNotExecute : 0);
  std::size_t start = StartPdu(out, PduType::Fault, flags, callId);
  Put32(out, 0);  // alloc hint
  Put16(out, contextId);
  Put8(out, 0);  // cancel count
  Put8(out, 0);
  Put32(out, status);
  // Follows the status and brings the fault to a fixed 32 bytes.
  Put32(out, 0);
  FinishPdu(out, start);
}

}  // namespace kv::net::rpc
