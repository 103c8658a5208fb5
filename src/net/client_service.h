// The nine operations of the client-terminal interface, and their dispatch from RPC calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "members/terminal_members.h"
#include "net/client_wire.h"
#include "net/rpc/connection.h"
#include "store/shop.h"

namespace kv::net {

// Codes of operations 5 and 6.
namespace member_code = members::member_code;

// A key's text read as a number: blanks skipped, an optional sign and digits; a number only
// when it is from 1 to 20000000000000.
std::optional<std::int64_t> ClientNumberText(std::string_view text);

// Result number 0: nothing found.
store::FilmRecord FilmLookup(store::Shop& shop, const FilmKey& key);
ClientMemberImage MemberLookup(store::Shop& shop, const MemberKey& key);
ConfigSnapshot SettingsSnapshot(store::Shop& shop);
// The next free member number as text, in a 40-byte area.
std::array<char, 40> NextMemberNumberText(store::Shop& shop);
void FetchFile(store::Shop& shop, FileChunk& chunk);
using members::AddMember;
using members::AmendMember;

// Unmarshals a request stub, runs the operation and marshals its results.
class ClientServiceHandler : public rpc::CallHandler {
 public:
  explicit ClientServiceHandler(store::Shop& shop) : shop_(&shop) {}
  std::uint32_t Call(std::uint16_t opnum, std::span<const std::uint8_t> stub,
                     std::vector<std::uint8_t>& out) override;
  // Fetching a file and every operation that commits.
  bool Lengthy(std::uint16_t opnum) const override;

 private:
  store::Shop* shop_;
};

}  // namespace kv::net
