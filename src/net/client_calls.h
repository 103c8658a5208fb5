// The client side of the nine operations over an RpcClient: marshal, call, unmarshal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/client_service.h"
#include "net/rpc/client.h"

namespace kv::net {

// Each answers nothing when the call failed; `fault` (when given) receives a fault status.
struct CallOutcome {
  bool transportOk = false;
  std::uint32_t fault = 0;
};

std::optional<store::FilmRecord> CallFilmLookup(rpc::RpcClient& c, const FilmKey& key,
                                                CallOutcome* outcome = nullptr);
std::optional<ClientMemberImage> CallMemberLookup(rpc::RpcClient& c, const MemberKey& key,
                                                  CallOutcome* outcome = nullptr);
std::optional<ConfigSnapshot> CallSettings(rpc::RpcClient& c, CallOutcome* outcome = nullptr);
std::optional<std::string> CallNextMemberNumber(rpc::RpcClient& c, CallOutcome* outcome = nullptr);
std::optional<FileChunk> CallFetchFile(rpc::RpcClient& c, const FileChunk& chunk,
                                       CallOutcome* outcome = nullptr);
std::optional<std::int32_t> CallAddMember(rpc::RpcClient& c, const ClientMemberImage& member,
                                          CallOutcome* outcome = nullptr);
std::optional<std::int32_t> CallAmendMember(rpc::RpcClient& c, const ClientMemberImage& member,
                                            CallOutcome* outcome = nullptr);
std::optional<std::int32_t> CallClientRental(rpc::RpcClient& c,
                                             const counter::ClientRentalRequest& request,
                                             CallOutcome* outcome = nullptr);
std::optional<std::int32_t> CallClientReturn(rpc::RpcClient& c,
                                             const counter::ClientReturnRequest& request,
                                             CallOutcome* outcome = nullptr);

FilmKey MakeFilmKey(std::int64_t number, std::string_view text);
// A rental of one item for `days` days, and its return, each taking `takings` (load generators).
counter::ClientRentalRequest OneItemRental(std::string_view clientText, std::int64_t member,
                                           std::int64_t item, int days, float takings);
counter::ClientReturnRequest OneItemReturn(std::string_view clientText, std::int64_t member,
                                           std::int64_t item, float takings);
MemberKey MakeMemberKey(std::int64_t number, std::string_view text, std::string_view first = {});

}  // namespace kv::net
