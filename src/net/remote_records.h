// The shop's records at a counter terminal: the main PC's, reached through the client-terminal
// service. A connection that drops is made again; the clerk is asked before each new try, and
// a commit whose answer was lost is looked up before it is sent again, so it is never made twice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "counter/shop_records.h"
#include "net/client_calls.h"
#include "net/rpc/client.h"
#include "store/shop.h"

namespace kv::net {

// Where the main PC's service is: "HOST:PORT" over TCP, or a local socket.
struct ServerAddress {
  std::string host;
  std::uint16_t port = 0;
  std::filesystem::path localSocket;  // used when not empty

  std::string Text() const;
};
// "HOST[:PORT]" (the service's default port when none is given); nothing when malformed.
std::optional<ServerAddress> ParseServerAddress(const std::string& text);

// The clerk's message while the main PC cannot be reached.
std::string ServerDownText(const ServerAddress& address);
inline constexpr const char* kServerCaption = "Main PC";

class RemoteRecords final : public counter::ShopRecords {
 public:
  // `shop` is the terminal's: its Ui asks about retries, and its settings take the snapshot.
  // `clientText` names the terminal in the main PC's log.
  RemoteRecords(store::Shop& shop, ServerAddress address, std::string clientText,
                std::filesystem::path pictureDir);
  ~RemoteRecords() override;

  bool Remote() const override { return true; }
  bool RefreshSettings() override;
  counter::Records FindFilm(store::ItemNumber number, store::FilmRecord& film) override;
  counter::Records NextFilmByTitle(std::string_view pattern, counter::TitleCursor& cursor,
                                   const std::function<bool(const store::FilmRecord&)>& accept,
                                   store::FilmRecord& film) override;
  counter::Records FindMember(store::MemberNumber number, store::MemberRecord& member) override;
  counter::Records NextMemberByName(std::string_view lastPattern, std::string_view firstPattern,
                                    store::MemberNumber after,
                                    store::MemberRecord& member) override;
  counter::Records CheckRental(const counter::RentalCommit& rental) override;
  counter::Records CommitRental(counter::RentalCommit& rental) override;
  counter::Records CommitReturn(counter::ReturnCommit& back) override;
  std::optional<store::MemberNumber> NextMemberNumber() override;
  counter::MemberWrite AddMember(const store::MemberRecord& member) override;
  counter::MemberWrite AmendMember(const store::MemberRecord& member) override;
  std::optional<std::filesystem::path> FetchPicture(std::string_view name) override;

  const ServerAddress& address() const { return address_; }
  // Connects now (the terminal's start); false when the main PC cannot be reached.
  bool Connect();
  // Drops the connection, as a server restart would (tests).
  void Disconnect() { client_.reset(); }
  // Lays the terminal's own settings over each settings snapshot, under the data lock.
  std::function<void(store::ConfigRecord&)> afterSnapshot;
  // Called once a commit request has been sent and before its answer is read (tests: a lost
  // answer).
  std::function<void()> afterCommitSent;

 private:
  enum class Reached { Answered, Faulted, GaveUp, Lost };
  // Runs one call, reconnecting and asking the clerk while the main PC cannot be reached.
  // Lost: the connection dropped after a commit was sent (`commit`), its answer unknown.
  template <typename T>
  Reached Run(const std::function<std::optional<T>(rpc::RpcClient&, CallOutcome*)>& call,
              std::optional<T>& answer, bool commit = false);
  // Sends a rental or return once (`call` is its operation): Lost when its answer did not come
  // back. Where a test asked for it, the answer is dropped after the request went out.
  template <typename Request, typename Call>
  Reached SendCommit(const Request& request, Call call, std::optional<std::int32_t>& code);
  counter::Records LookUpMember(const MemberKey& key, store::MemberRecord& member);
  counter::Records LookUpFilm(const FilmKey& key, store::FilmRecord& film);

  store::Shop& shop_;
  ServerAddress address_;
  std::string clientText_;
  std::filesystem::path pictureDir_;
  std::unique_ptr<rpc::RpcClient> client_;
};

}  // namespace kv::net
