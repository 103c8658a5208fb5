/*
 * Gives the terminal side one typed function for each remote operation, plus builders for the
 * requests and keys they send. A call turns its struct into wire bytes with the layout for that
 * type, sends them through Invoke, and decodes the reply as a struct, a 32-bit code or a fixed
 * text. An empty result means that no usable reply came; the optional outcome tells a transport
 * failure or a fault from a reply that could not be decoded. Nothing is kept between calls: the
 * connection belongs to the caller's RpcClient.
 */
#include "net/client_calls.h"

#include <cstring>

namespace kv::net {

namespace {

// The outcome is filled before the checks, so a caller can read it after a failure too. If it
// shows a working transport and fault 0 but the typed call is still empty, the reply arrived and
// decoding it failed.
std::optional<std::vector<std::uint8_t>> Invoke(rpc::RpcClient& c, ClientOp op,
                                                std::span<const std::uint8_t> stub,
                                                CallOutcome* outcome) {
  rpc::CallResult r = c.Call(static_cast<std::uint16_t>(op), stub);
  if (outcome) *outcome = CallOutcome{r.transportOk, r.fault};
  if (!r.transportOk || r.fault != 0) return std::nullopt;
  // A member of a local is not moved implicitly; without the move the reply bytes would be copied.
  return std::move(r.stub);
}

// Out and layout are passed separately and must describe the same struct.
template <typename Out>
std::optional<Out> Struct(std::optional<std::vector<std::uint8_t>> stub, rpc::NdrLayout layout) {
  if (!stub) return std::nullopt;
  return FromWire<Out>(layout, *stub);
}

// A refusal by the server is still a value here, such as 3; only a failed call or a reply too
// short for the integer gives nullopt.
std::optional<std::int32_t> Code(std::optional<std::vector<std::uint8_t>> stub) {
  if (!stub) return std::nullopt;
  rpc::NdrReader reader(*stub);
  std::int32_t v = 0;
  if (!reader.Long(v)) return std::nullopt;
  return v;
}

// Clears the whole field first, so no stale bytes go out: 3 characters in an 8-byte field leave
// five zeros. Longer text is cut, and text that fills the field has no closing zero.
void CopyText(char* to, std::size_t size, std::string_view text) {
  std::memset(to, 0, size);
  // memcpy must not be given the null pointer that an empty view may hold, even for zero bytes.
  if (!text.empty()) std::memcpy(to, text.data(), std::min(text.size(), size));
}

}  // namespace

std::optional<store::FilmRecord> CallFilmLookup(rpc::RpcClient& c, const FilmKey& key,
                                                CallOutcome* outcome) {
  return Struct<store::FilmRecord>(
      Invoke(c, ClientOp::FilmLookup, ToWire(kFilmKeyLayout, key), outcome), kFilmRecordLayout);
}

std::optional<ClientMemberImage> CallMemberLookup(rpc::RpcClient& c, const MemberKey& key,
                                                  CallOutcome* outcome) {
  return Struct<ClientMemberImage>(
      Invoke(c, ClientOp::MemberLookup, ToWire(kMemberKeyLayout, key), outcome),
      kMemberRecordLayout);
}

std::optional<ConfigSnapshot> CallSettings(rpc::RpcClient& c, CallOutcome* outcome) {
  return Struct<ConfigSnapshot>(Invoke(c, ClientOp::Settings, {}, outcome), kConfigSnapshotLayout);
}

std::optional<std::string> CallNextMemberNumber(rpc::RpcClient& c, CallOutcome* outcome) {
  auto stub = Invoke(c, ClientOp::NextMemberNumber, {}, outcome);
  if (!stub || stub->size() < 40) return std::nullopt;
  const char* text = reinterpret_cast<const char*>(stub->data());
  // The reply is a bare 40-byte text; strnlen stops at the first zero, or at 40 when there is
  // none.
  return std::string(text, strnlen(text, 40));
}

std::optional<FileChunk> CallFetchFile(rpc::RpcClient& c, const FileChunk& chunk,
                                       CallOutcome* outcome) {
  return Struct<FileChunk>(Invoke(c, ClientOp::FetchFile, ToWire(kFileChunkLayout, chunk), outcome),
                           kFileChunkLayout);
}

std::optional<std::int32_t> CallAddMember(rpc::RpcClient& c, const ClientMemberImage& member,
                                          CallOutcome* outcome) {
  return Code(Invoke(c, ClientOp::AddMember, ToWire(kMemberRecordLayout, member), outcome));
}

std::optional<std::int32_t> CallAmendMember(rpc::RpcClient& c, const ClientMemberImage& member,
                                            CallOutcome* outcome) {
  return Code(Invoke(c, ClientOp::AmendMember, ToWire(kMemberRecordLayout, member), outcome));
}

std::optional<std::int32_t> CallClientRental(rpc::RpcClient& c,
                                             const counter::ClientRentalRequest& request,
                                             CallOutcome* outcome) {
  return Code(Invoke(c, ClientOp::ClientRental, ToWire(kClientRentalLayout, request), outcome));
}

std::optional<std::int32_t> CallClientReturn(rpc::RpcClient& c,
                                             const counter::ClientReturnRequest& request,
                                             CallOutcome* outcome) {
  return Code(Invoke(c, ClientOp::ClientReturn, ToWire(kClientReturnLayout, request), outcome));
}

counter::ClientRentalRequest OneItemRental(std::string_view clientText, std::int64_t member,
                                           std::int64_t item, int days, float takings) {
  counter::ClientRentalRequest r{};
  // string_view::copy adds no terminator, so the last byte is left as the initialisation above set
  // it.
  clientText.copy(r.clientText, sizeof r.clientText - 1);
  r.member = member;
  r.items[0] = item;
  r.days[0] = days;
  r.takings = takings;
  return r;
}

counter::ClientReturnRequest OneItemReturn(std::string_view clientText, std::int64_t member,
                                           std::int64_t item, float takings) {
  counter::ClientReturnRequest r{};
  clientText.copy(r.clientText, sizeof r.clientText - 1);
  r.member = member;
  r.items[0] = item;
  r.takings = takings;
  return r;
}

FilmKey MakeFilmKey(std::int64_t number, std::string_view text) {
  FilmKey k;
  k.number = number;
  CopyText(k.text, sizeof k.text, text);
  return k;
}

MemberKey MakeMemberKey(std::int64_t number, std::string_view text, std::string_view first) {
  MemberKey k;
  k.number = number;
  CopyText(k.text, sizeof k.text, text);
  CopyText(k.firstNamePattern, sizeof k.firstNamePattern, first);
  return k;
}

}  // namespace kv::net
