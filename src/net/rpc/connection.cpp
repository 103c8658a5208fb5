/*
 * Takes whole fragments through OnPdu, or a raw stream through Feed, and appends the answers to
 * the caller's buffer. A bind records the accepted contexts and the fragment size for responses;
 * requests are refused until then. Request fragments gather in one stub buffer, and the last one
 * triggers the handler, whose result goes out as a response or a fault. An answer may be appended
 * together with Close, so the caller should send the buffer before closing.
 */
#include "net/rpc/connection.h"

#include <algorithm>
#include <atomic>

namespace kv::net::rpc {

namespace {

// Atomic, so connections served on different threads still draw different numbers.
std::uint32_t NewAssocGroup() {
  static std::atomic<std::uint32_t> next{0x12340};
  return ++next;
}

}  // namespace

RpcConnection::RpcConnection(CallHandler& handler, std::string secondaryAddress,
                             ConnectionLimits limits)
    : handler_(handler), secondaryAddress_(std::move(secondaryAddress)), limits_(limits) {
  // The upper bound lets the size fit the 16-bit field of the bind answer. The lower bound keeps
  // the range valid for the clamp in OnBind, which needs its minimum not to exceed its maximum.
  limits_.maxFragment = std::clamp<std::size_t>(limits_.maxFragment, kMinFragment, 0xffff);
}

std::size_t RpcConnection::FragmentLength(std::span<const std::uint8_t> header) const {
  auto h = ParseHeader(header);
  if (!h || h->fragLength > limits_.maxFragment) return 0;
  return h->fragLength;
}

bool RpcConnection::ContextAccepted(std::uint16_t id) const {
  return std::find(contexts_.begin(), contexts_.end(), id) != contexts_.end();
}

RpcConnection::Next RpcConnection::ProtocolError(std::uint32_t callId,
                                                 std::vector<std::uint8_t>& out) {
  BuildFault(out, callId, 0, kFaultProtocolError, true);
  return Next::Close;
}

RpcConnection::Next RpcConnection::Feed(std::span<const std::uint8_t> bytes,
                                        std::vector<std::uint8_t>& out) {
  // Appending comes before the loop and erasing after it, because the spans handed to OnPdu point
  // into this buffer and must not move meanwhile.
  feedBuffer_.insert(feedBuffer_.end(), bytes.begin(), bytes.end());
  std::size_t used = 0;
  Next next = Next::Continue;
  while (feedBuffer_.size() - used >= kHeaderSize) {
    std::span<const std::uint8_t> rest(feedBuffer_.data() + used, feedBuffer_.size() - used);
    std::size_t len = FragmentLength(rest.first(kHeaderSize));
    if (len == 0) {
      next = Next::Close;
      break;
    }
    // An incomplete fragment stays in the buffer until a later Feed brings the rest.
    if (rest.size() < len) break;
    used += len;
    if (OnPdu(rest.first(len), out) == Next::Close) {
      next = Next::Close;
      break;
    }
  }
  feedBuffer_.erase(feedBuffer_.begin(), feedBuffer_.begin() + static_cast<std::ptrdiff_t>(used));
  if (next == Next::Close) feedBuffer_.clear();
  return next;
}

RpcConnection::Next RpcConnection::OnPdu(std::span<const std::uint8_t> pdu,
                                         std::vector<std::uint8_t>& out) {
  auto h = ParseHeader(pdu);
  // No fault is sent here: without a sound header there is no call id to answer.
  if (!h || h->fragLength != pdu.size()) return Next::Close;
  switch (h->type) {
    case PduType::Bind:
    case PduType::AlterContext:
      return OnBind(*h, pdu, out);
    case PduType::Request:
      return OnRequest(*h, pdu, out);
    case PduType::CoCancel:
    case PduType::Orphaned:
      // Calls run to completion here; there is nothing to cancel.
      return Next::Continue;
    default:
      return ProtocolError(h->callId, out);
  }
}

RpcConnection::Next RpcConnection::OnBind(const PduHeader& h, std::span<const std::uint8_t> pdu,
                                          std::vector<std::uint8_t>& out) {
  const bool isBind = h.type == PduType::Bind;
  if (h.authLength != 0) {
    // No authentication is offered: a client asking for it is turned away.
    if (isBind) {
      BuildBindNak(out, h.callId, kNakAuthNotRecognized);
      return Next::Close;
    }
    return ProtocolError(h.callId, out);
  }
  // An alter context extends an association, so it needs an earlier accepted bind. Its failures
  // are answered with a fault, those of a bind with a bind_nak.
  if (!isBind && !bound_) return ProtocolError(h.callId, out);
  auto body = ParseBind(pdu);
  if (!body) {
    if (isBind) {
      BuildBindNak(out, h.callId, kNakNotSpecified);
      return Next::Close;
    }
    return ProtocolError(h.callId, out);
  }

  BindAckBody ack;
  bool anyAccepted = false;
  std::vector<std::uint16_t> accepted;
  for (const ContextElement& e : body->contexts) {
    ContextResult r;
    // The major version must be equal, while the client's minor may be no higher than the one
    // served. Each context gets its own result, in the order offered, since the client matches
    // them by position.
    const SyntaxId& iface = ClientInterfaceId();
    if (e.abstract.uuid != iface.uuid || e.abstract.major != iface.major ||
        e.abstract.minor > iface.minor) {
      r.result = kProviderRejection;
      r.reason = kReasonAbstractSyntax;
    } else if (std::find(e.transfers.begin(), e.transfers.end(), NdrTransferSyntax()) ==
               e.transfers.end()) {
      r.result = kProviderRejection;
      r.reason = kReasonTransferSyntax;
    } else {
      r.transfer = NdrTransferSyntax();
      accepted.push_back(e.contextId);
      anyAccepted = true;
    }
    ack.results.push_back(r);
  }
  // Nothing has been stored yet, so the client may bind again on the same connection. An alter
  // context with no accepted entry goes on and returns its rejections in the ordinary answer.
  if (isBind && !anyAccepted) {
    BuildBindNak(out, h.callId, kNakNotSpecified);
    return Next::Continue;
  }

  if (isBind) {
    // A new bind replaces the earlier contexts, whereas an alter context adds to them.
    contexts_.clear();
    // Responses are cut to what the client can receive, within our own limits: with the default
    // limit, an announced 65535 gives 5840.
    xmitFrag_ = std::clamp<std::size_t>(body->maxRecvFrag, kMinFragment, limits_.maxFragment);
    assocGroup_ = body->assocGroup != 0 ? body->assocGroup : NewAssocGroup();
    bound_ = true;
  }
  for (std::uint16_t id : accepted)
    if (!ContextAccepted(id)) contexts_.push_back(id);

  ack.maxXmitFrag = static_cast<std::uint16_t>(xmitFrag_);
  ack.maxRecvFrag = static_cast<std::uint16_t>(limits_.maxFragment);
  ack.assocGroup = assocGroup_;
  ack.secondaryAddress = isBind ? secondaryAddress_ : std::string();
  BuildBindAck(out, isBind ? PduType::BindAck : PduType::AlterContextResp, h.callId, ack);
  return Next::Continue;
}

RpcConnection::Next RpcConnection::OnRequest(const PduHeader& h, std::span<const std::uint8_t> pdu,
                                             std::vector<std::uint8_t>& out) {
  if (!bound_) return ProtocolError(h.callId, out);
  auto f = ParseRequest(h, pdu);
  if (!f) return ProtocolError(h.callId, out);

  // The first fragment fixes the call id, context and operation for the whole request. Requests
  // cannot interleave: a second first fragment, or one with another call id, ends the connection.
  if (h.flags & kFirstFrag) {
    if (assembling_) return ProtocolError(h.callId, out);
    assembling_ = true;
    callId_ = h.callId;
    contextId_ = f->contextId;
    opnum_ = f->opnum;
    stub_.clear();
  } else if (!assembling_ || h.callId != callId_) {
    return ProtocolError(h.callId, out);
  }
  // Subtracting avoids overflow, as stub_ never exceeds the limit. With 60000 of 65536 bytes held,
  // 5536 more are accepted and 5537 refused.
  if (f->stub.size() > limits_.maxCallStub - stub_.size()) {
    assembling_ = false;
    stub_.clear();
    return ProtocolError(h.callId, out);
  }
  stub_.insert(stub_.end(), f->stub.begin(), f->stub.end());
  if (!(h.flags & kLastFrag)) return Next::Continue;

  assembling_ = false;
  // Tested only once the request is complete, so its fragments are all consumed and the connection
  // can carry on after the fault.
  if (!ContextAccepted(contextId_)) {
    BuildFault(out, callId_, contextId_, kFaultInvalidContext, true);
    return Next::Continue;
  }
  std::vector<std::uint8_t> response;
  // The handler sees stub_ itself, which is cleared below, so it must not keep the span.
  std::uint32_t status = handler_.Call(opnum_, stub_, response);
  if (status != 0)
    BuildFault(out, callId_, contextId_, status, true);
  else
    BuildResponse(out, callId_, contextId_, response, xmitFrag_);
  stub_.clear();
  return Next::Continue;
}

}  // namespace kv::net::rpc
