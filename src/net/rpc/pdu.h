// DCE/RPC version 5 connection-oriented PDUs: header, bind family, request, response and fault,
// little-endian with no authentication verifier. Parsers take untrusted bytes and check every
// length; builders append whole PDUs to a buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kv::net::rpc {

enum class PduType : std::uint8_t {
  Request = 0,
  Response = 2,
  Fault = 3,
  Bind = 11,
  BindAck = 12,
  BindNak = 13,
  AlterContext = 14,
  AlterContextResp = 15,
  Shutdown = 17,
  CoCancel = 18,
  Orphaned = 19,
};

inline constexpr std::uint8_t kFirstFrag = 0x01;
inline constexpr std::uint8_t kLastFrag = 0x02;
inline constexpr std::uint8_t kDidNotExecute = 0x20;
inline constexpr std::uint8_t kObjectUuid = 0x80;

inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kRequestHeaderSize = 24;
inline constexpr std::size_t kResponseHeaderSize = 24;
// The smallest fragment every DCE/RPC peer must accept.
inline constexpr std::size_t kMinFragment = 1432;

// Fault statuses.
inline constexpr std::uint32_t kFaultBadStubData = 1783;  // 0x6f7
inline constexpr std::uint32_t kFaultOpRange = 0x1c010002;
inline constexpr std::uint32_t kFaultUnknownInterface = 0x1c010003;
inline constexpr std::uint32_t kFaultProtocolError = 0x1c01000b;
inline constexpr std::uint32_t kFaultInvalidContext = 0x1c00001c;

// bind_nak reasons.
inline constexpr std::uint16_t kNakNotSpecified = 0;
inline constexpr std::uint16_t kNakProtocolVersion = 4;
inline constexpr std::uint16_t kNakAuthNotRecognized = 8;

// Presentation-context results of bind_ack.
inline constexpr std::uint16_t kAcceptance = 0;
inline constexpr std::uint16_t kProviderRejection = 2;
inline constexpr std::uint16_t kReasonAbstractSyntax = 1;
inline constexpr std::uint16_t kReasonTransferSyntax = 2;

struct Uuid {
  std::array<std::uint8_t, 16> bytes{};  // as on the wire (first three fields little-endian)
  bool operator==(const Uuid&) const = default;
};
// "d143de7a-8151-492a-88f0-7e509c7ebb66"; nothing for malformed text.
std::optional<Uuid> ParseUuid(std::string_view text);
std::string FormatUuid(const Uuid& uuid);

struct SyntaxId {
  Uuid uuid;
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  bool operator==(const SyntaxId&) const = default;
};

// The client-terminal interface and the NDR 2.0 transfer syntax.
const SyntaxId& ClientInterfaceId();
const SyntaxId& NdrTransferSyntax();

struct PduHeader {
  PduType type = PduType::Request;
  std::uint8_t flags = 0;
  std::uint16_t fragLength = 0;
  std::uint16_t authLength = 0;
  std::uint32_t callId = 0;
};

// Reads and checks the common header: version 5.0, little-endian ASCII/IEEE data
// representation, a fragment length of at least the header. Nothing when it is not acceptable.
std::optional<PduHeader> ParseHeader(std::span<const std::uint8_t> pdu);

// --- bind and alter_context --------------------------------------------------------------
struct ContextElement {
  std::uint16_t contextId = 0;
  SyntaxId abstract;
  std::vector<SyntaxId> transfers;
};
struct BindBody {
  std::uint16_t maxXmitFrag = 0;
  std::uint16_t maxRecvFrag = 0;
  std::uint32_t assocGroup = 0;
  std::vector<ContextElement> contexts;
};
std::optional<BindBody> ParseBind(std::span<const std::uint8_t> pdu);
void BuildBind(std::vector<std::uint8_t>& out, PduType type, std::uint32_t callId,
               const BindBody& body);

struct ContextResult {
  std::uint16_t result = kAcceptance;
  std::uint16_t reason = 0;
  SyntaxId transfer;  // zero when rejected
};
struct BindAckBody {
  std::uint16_t maxXmitFrag = 0;
  std::uint16_t maxRecvFrag = 0;
  std::uint32_t assocGroup = 0;
  std::string secondaryAddress;
  std::vector<ContextResult> results;
};
void BuildBindAck(std::vector<std::uint8_t>& out, PduType type, std::uint32_t callId,
                  const BindAckBody& body);
std::optional<BindAckBody> ParseBindAck(std::span<const std::uint8_t> pdu);
void BuildBindNak(std::vector<std::uint8_t>& out, std::uint32_t callId, std::uint16_t reason);
// The reject reason of a bind_nak.
std::optional<std::uint16_t> ParseBindNak(std::span<const std::uint8_t> pdu);

// --- request, response, fault ------------------------------------------------------------
struct CallFragment {
  std::uint32_t allocHint = 0;
  std::uint16_t contextId = 0;
  std::uint16_t opnum = 0;  // requests only
  std::span<const std::uint8_t> stub;
};
std::optional<CallFragment> ParseRequest(const PduHeader& header,
                                         std::span<const std::uint8_t> pdu);
// The operation number of a request fragment, read without parsing the rest; nothing when the
// fragment is too short to hold one.
std::optional<std::uint16_t> RequestOpnum(std::span<const std::uint8_t> pdu);
std::optional<CallFragment> ParseResponse(std::span<const std::uint8_t> pdu);
// The status of a fault PDU.
std::optional<std::uint32_t> ParseFault(std::span<const std::uint8_t> pdu);

// Appends the stub as one or more fragments of at most `maxFrag` bytes each.
void BuildRequest(std::vector<std::uint8_t>& out, std::uint32_t callId, std::uint16_t contextId,
                  std::uint16_t opnum, std::span<const std::uint8_t> stub, std::size_t maxFrag);
void BuildResponse(std::vector<std::uint8_t>& out, std::uint32_t callId, std::uint16_t contextId,
                   std::span<const std::uint8_t> stub, std::size_t maxFrag);
void BuildFault(std::vector<std::uint8_t>& out, std::uint32_t callId, std::uint16_t contextId,
                std::uint32_t status, bool didNotExecute);

}  // namespace kv::net::rpc
