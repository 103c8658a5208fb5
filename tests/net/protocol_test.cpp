// The DCE/RPC association: binding, contexts, fragments, faults, and malformed input, first
// without sockets and then through the server's transports.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "net/rpc/access.h"
#include "net/rpc/client.h"
#include "net/rpc/connection.h"
#include "net/rpc/server.h"
#include "support/gate.h"

namespace kv::net::rpc {
namespace {

using kv::test::Gate;

// Operation 0 echoes its stub; operation 1 answers 9000 bytes; others are out of range.
class EchoHandler : public CallHandler {
 public:
  // The returned number is the fault code, with 0 for success. The answer goes into out, and the
  // server side does the cutting into fragments.
  std::uint32_t Call(std::uint16_t opnum, std::span<const std::uint8_t> stub,
                     std::vector<std::uint8_t>& out) override {
    // Counted before the operation is looked at, so a call that is out of range counts as well.
    // Tests use 0 here to prove that a call never reached the handler.
    ++calls;
    if (opnum == 0) {
      out.assign(stub.begin(), stub.end());
      return 0;
    }
    if (opnum == 1) {
      // 9000 bytes do not fit in two fragments of 4280, so this answer also exercises splitting
      // and joining. The bytes repeat from 0 to 255.
      for (int i = 0; i < 9000; ++i) out.push_back(static_cast<std::uint8_t>(i));
      return 0;
    }
    return kFaultOpRange;
  }
  // Atomic because a server may call the handler from several threads at once.
  std::atomic<int> calls{0};
};

// Builds Bind and AlterContext alike, since both carry the same body. The limit of 4280 bytes in
// both directions is what the fragment checks below count on.
std::vector<std::uint8_t> BindPdu(std::vector<ContextElement> contexts,
                                  PduType type = PduType::Bind, std::uint32_t callId = 1) {
  BindBody body;
  body.maxXmitFrag = 4280;
  body.maxRecvFrag = 4280;
  body.contexts = std::move(contexts);
  std::vector<std::uint8_t> out;
  BuildBind(out, type, callId, body);
  return out;
}

// The one offer the server should accept: its own interface with NDR. The id is free so that a
// second context can be added beside the first.
ContextElement Ours(std::uint16_t id = 0) {
  return ContextElement{id, ClientInterfaceId(), {NdrTransferSyntax()}};
}

// The bytes in pdu include the header, as the Parse functions expect a whole PDU.
struct Answer {
  PduHeader header;
  std::vector<std::uint8_t> pdu;
};

// Splits an output buffer into its PDUs.
std::vector<Answer> Split(const std::vector<std::uint8_t>& out) {
  std::vector<Answer> list;
  std::size_t pos = 0;
  // Each header's fragLength leads to the next PDU. If the walk does not end exactly at the end of
  // the buffer, the answer held stray or missing bytes and the check after the loop fails.
  while (pos + kHeaderSize <= out.size()) {
    auto h = ParseHeader(std::span(out).subspan(pos));
    EXPECT_TRUE(h);
    if (!h) break;
    list.push_back({*h, std::vector<std::uint8_t>(
                            out.begin() + static_cast<std::ptrdiff_t>(pos),
                            out.begin() + static_cast<std::ptrdiff_t>(pos + h->fragLength))});
    pos += h->fragLength;
  }
  EXPECT_EQ(pos, out.size());
  return list;
}

class Association : public ::testing::Test {
 protected:
  // The connection is built with a reference to handler, so handler has to be declared first.
  EchoHandler handler;
  RpcConnection connection{handler, "4270"};
  std::vector<std::uint8_t> out;

  RpcConnection::Next Send(const std::vector<std::uint8_t>& pdu) {
    // Cleared so that out holds the answer to this PDU alone and Split(out).at(0) is its first
    // reply.
    out.clear();
    return connection.Feed(pdu, out);
  }
  // The assertions leave only this helper when they fail, not the test that called it.
  void Bound() {
    ASSERT_EQ(Send(BindPdu({Ours()})), RpcConnection::Next::Continue);
    ASSERT_EQ(Split(out).at(0).header.type, PduType::BindAck);
  }
};

TEST_F(Association, BindAcceptsOnlyOurInterfaceWithNdr) {
  SyntaxId other = ClientInterfaceId();
  // One flipped bit makes a different interface that is otherwise well formed.
  other.uuid.bytes[0] ^= 1;
  SyntaxId ndr64{*ParseUuid("71710533-beba-4937-8319-b5dbef9ccc36"), 1, 0};
  SyntaxId version2 = ClientInterfaceId();
  version2.major = 2;
  ASSERT_EQ(Send(BindPdu({{0, other, {NdrTransferSyntax()}},
                          {1, ClientInterfaceId(), {ndr64, NdrTransferSyntax()}},
                          {2, ClientInterfaceId(), {ndr64}},
                          {3, version2, {NdrTransferSyntax()}}},
                         PduType::Bind, 77)),
            RpcConnection::Next::Continue);
  auto answers = Split(out);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].header.type, PduType::BindAck);
  EXPECT_EQ(answers[0].header.callId, 77u);
  auto ack = ParseBindAck(answers[0].pdu);
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->secondaryAddress, "4270");
  EXPECT_EQ(ack->maxXmitFrag, 4280);
  ASSERT_EQ(ack->results.size(), 4u);
  // Results come in the order offered. Context 0 is a foreign interface, 1 is accepted on its
  // second transfer syntax, 2 offers only one that is not supported, and 3 has the wrong major
  // version, which gives the same reason as a foreign interface.
  EXPECT_EQ(ack->results[0].result, kProviderRejection);
  EXPECT_EQ(ack->results[0].reason, kReasonAbstractSyntax);
  EXPECT_EQ(ack->results[1].result, kAcceptance);
  EXPECT_EQ(ack->results[1].transfer, NdrTransferSyntax());
  EXPECT_EQ(ack->results[2].reason, kReasonTransferSyntax);
  EXPECT_EQ(ack->results[3].reason, kReasonAbstractSyntax);

  // Calls on the accepted context run; on a rejected one they fault.
  std::vector<std::uint8_t> request;
  // The numbers are call id 5, context 1 and operation 0, the echo. The second request differs in
  // using context 0, which was rejected above.
  BuildRequest(request, 5, 1, 0, std::vector<std::uint8_t>{1, 2, 3}, 4280);
  Send(request);
  auto response = Split(out).at(0);
  EXPECT_EQ(response.header.type, PduType::Response);
  EXPECT_EQ(response.header.callId, 5u);
  request.clear();
  BuildRequest(request, 6, 0, 0, std::vector<std::uint8_t>{1}, 4280);
  Send(request);
  EXPECT_EQ(ParseFault(Split(out).at(0).pdu), kFaultInvalidContext);
}

TEST_F(Association, BindNakWhenNothingCanBeAccepted) {
  SyntaxId other = ClientInterfaceId();
  other.uuid.bytes[5] ^= 1;
  Send(BindPdu({{0, other, {NdrTransferSyntax()}}}));
  EXPECT_EQ(Split(out).at(0).header.type, PduType::BindNak);
  // Here the interface is right, but its own id is offered as the transfer syntax, so no context
  // can be accepted. The same connection answered a nak just before and still handles this bind.
  Send(BindPdu({{0, ClientInterfaceId(), {ClientInterfaceId()}}}));
  EXPECT_EQ(Split(out).at(0).header.type, PduType::BindNak);

  // A client asking for authentication is refused and the connection closed.
  auto withAuth = BindPdu({Ours()});
  // Byte 10 is the low byte of the authentication length in the header. A value other than 0
  // announces credentials.
  withAuth[10] = 8;
  EXPECT_EQ(Send(withAuth), RpcConnection::Next::Close);
  EXPECT_EQ(ParseBindNak(Split(out).at(0).pdu), kNakAuthNotRecognized);
}

TEST_F(Association, AlterContextAddsAContext) {
  Bound();
  // The first context has id 0 from Bound, so id 4 is new. The request below runs on 4 to show
  // that it was really added and not merely acknowledged.
  Send(BindPdu({Ours(4)}, PduType::AlterContext, 9));
  auto answer = Split(out).at(0);
  EXPECT_EQ(answer.header.type, PduType::AlterContextResp);
  EXPECT_EQ(answer.header.callId, 9u);
  std::vector<std::uint8_t> request;
  BuildRequest(request, 10, 4, 0, std::vector<std::uint8_t>{9}, 4280);
  Send(request);
  EXPECT_EQ(Split(out).at(0).header.type, PduType::Response);
}

TEST_F(Association, FragmentsAreReassembledAndAnswersFragmented) {
  Bound();
  std::vector<std::uint8_t> stub(5000);
  // The pattern changes from byte to byte, so a fragment that is lost, doubled or out of place
  // shows up in the final comparison.
  for (std::size_t i = 0; i < stub.size(); ++i) stub[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> request;
  BuildRequest(request, 42, 0, 0, stub, kMinFragment);  // four fragments
  ASSERT_GE(Split(request).size(), 4u);
  Send(request);
  auto answers = Split(out);
  ASSERT_EQ(answers.size(), 2u);  // 5000 bytes in fragments of at most 4280
  std::vector<std::uint8_t> echoed;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].header.callId, 42u);
    EXPECT_LE(answers[i].pdu.size(), 4280u);
    // Just the first answer may carry the first flag and just the final one the last flag. The
    // client joins the pieces by these.
    EXPECT_EQ((answers[i].header.flags & kFirstFrag) != 0, i == 0);
    EXPECT_EQ((answers[i].header.flags & kLastFrag) != 0, i + 1 == answers.size());
    auto f = ParseResponse(answers[i].pdu);
    ASSERT_TRUE(f);
    if (i + 1 < answers.size()) {
      // Stub data in a fragment that is not the last has to be a multiple of 8 bytes, which keeps
      // NDR alignment intact across the cut.
      EXPECT_EQ(f->stub.size() % 8, 0u);
    }
    echoed.insert(echoed.end(), f->stub.begin(), f->stub.end());
  }
  EXPECT_EQ(echoed, stub);
  // The handler sees one call with the whole stub, not one for each fragment.
  EXPECT_EQ(handler.calls, 1);
}

TEST_F(Association, MalformedPdusAreFaultedOrClosed) {
  // Builds a good request and then overwrites its flags in byte 3, so a single PDU can pose as a
  // first, middle or last fragment.
  auto request = [](std::uint32_t callId, std::uint8_t flags) {
    std::vector<std::uint8_t> pdu;
    BuildRequest(pdu, callId, 0, 0, std::vector<std::uint8_t>(16, 1), 4280);
    pdu[3] = flags;
    return pdu;
  };
  // A request before any bind.
  EXPECT_EQ(Send(request(1, kFirstFrag | kLastFrag)), RpcConnection::Next::Close);
  EXPECT_EQ(ParseFault(Split(out).at(0).pdu), kFaultProtocolError);

  struct Case {
    const char* what;
    std::vector<std::uint8_t> pdu;
  };
  std::vector<Case> cases;
  cases.push_back({"a middle fragment first", request(2, 0)});
  {
    // Call 3 is opened and left unfinished, then a last fragment arrives for call 4. The two must
    // not be joined.
    auto two = request(3, kFirstFrag);
    auto other = request(4, kLastFrag);  // a different call id
    two.insert(two.end(), other.begin(), other.end());
    cases.push_back({"a fragment of another call", two});
  }
  {
    auto two = request(3, kFirstFrag);
    auto again = request(3, kFirstFrag);
    two.insert(two.end(), again.begin(), again.end());
    cases.push_back({"a first fragment twice", two});
  }
  {
    auto shortReq = request(5, kFirstFrag | kLastFrag);
    // A request header takes 24 bytes. The PDU is cut to 20 and its length in byte 8 set to match,
    // so the length is honest and only the request part is too short. Byte 9 is already 0, the
    // full PDU being 40 bytes.
    shortReq.resize(20);
    shortReq[8] = 20;
    cases.push_back({"a request header cut short", shortReq});
  }
  {
    auto response = request(6, kFirstFrag | kLastFrag);
    response[2] = static_cast<std::uint8_t>(PduType::Response);
    cases.push_back({"a response from the client", response});
  }
  for (const Case& c : cases) {
    // Each case gets its own bound connection and handler, because the error is meant to end the
    // connection and calls must start from 0.
    EchoHandler h;
    RpcConnection conn(h, "1");
    std::vector<std::uint8_t> o;
    conn.Feed(BindPdu({Ours()}), o);
    o.clear();
    EXPECT_EQ(conn.Feed(c.pdu, o), RpcConnection::Next::Close) << c.what;
    auto answers = Split(o);
    ASSERT_FALSE(answers.empty()) << c.what;
    EXPECT_EQ(ParseFault(answers.back().pdu), kFaultProtocolError) << c.what;
    // A bad PDU must be turned down before the handler runs.
    EXPECT_EQ(h.calls, 0) << c.what;
  }

  // Lengths that cannot be read are closed without an answer.
  Bound();
  // The fixture's connection was told to close at the start of this test and yet has just been
  // bound again. Close is therefore advice to the caller, which has to drop the link itself.
  auto header = request(7, kFirstFrag | kLastFrag);
  // The header alone takes 16 bytes, so 10 cannot be true. A result of 0 means that no usable
  // length can be read.
  header[8] = 10;  // shorter than a header
  header[9] = 0;
  EXPECT_EQ(connection.FragmentLength(header), 0u);
  // Both length bytes at 0xff make 65535, far above the 4280 agreed in the bind.
  header[8] = 0xff;  // longer than the fragments agreed
  header[9] = 0xff;
  EXPECT_EQ(connection.FragmentLength(header), 0u);
  auto bigEndian = request(8, kFirstFrag | kLastFrag);
  // Byte 4 gives the byte order, with 0x10 for little-endian. At 0 the length would have to be
  // read the other way round, and that form is refused.
  bigEndian[4] = 0x00;
  EXPECT_EQ(connection.FragmentLength(bigEndian), 0u);
  auto version4 = request(8, kFirstFrag | kLastFrag);
  // Byte 0 is the major protocol version, which is 5 for the PDUs this server speaks.
  version4[0] = 4;
  EXPECT_EQ(Send(version4), RpcConnection::Next::Close);
}

TEST_F(Association, AnOversizedCallIsRefused) {
  Bound();
  ConnectionLimits limits;
  // The limit applies to the call as a whole. The 4000 bytes travel in minimum fragments, each
  // well under 3000, so only adding them up while they are reassembled can exceed it.
  limits.maxCallStub = 3000;
  RpcConnection small(handler, "1", limits);
  std::vector<std::uint8_t> o;
  small.Feed(BindPdu({Ours()}), o);
  std::vector<std::uint8_t> request;
  BuildRequest(request, 3, 0, 0, std::vector<std::uint8_t>(4000), kMinFragment);
  o.clear();
  EXPECT_EQ(small.Feed(request, o), RpcConnection::Next::Close);
  EXPECT_EQ(ParseFault(Split(o).back().pdu), kFaultProtocolError);
  EXPECT_EQ(handler.calls, 0);
}

TEST_F(Association, RandomBytesNeverCrash) {
  // A fixed seed gives the same input on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    EchoHandler h;
    RpcConnection conn(h, "1");
    std::vector<std::uint8_t> o;
    conn.Feed(BindPdu({Ours()}), o);
    // Lengths run from 0 to 199, so some inputs are shorter than a header and the rest fit the
    // single length byte set below.
    std::vector<std::uint8_t> bytes(random() % 200);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // A valid looking header over random content reaches the deeper parsers.
    if (bytes.size() >= 16 && round % 2 == 0) {
      bytes[0] = 5;
      bytes[1] = 0;
      // Types 0 to 19 are tried, whether or not the connection has a use for them.
      bytes[2] = static_cast<std::uint8_t>(random() % 20);
      bytes[4] = 0x10;
      bytes[5] = 0;
      bytes[8] = static_cast<std::uint8_t>(bytes.size());
      bytes[9] = 0;
      bytes[10] = 0;
    }
    // The result does not matter. The test passes when 2000 rounds come back without a crash.
    conn.Feed(bytes, o);
  }
}

// --- through the transports --------------------------------------------------------------------

class Served : public ::testing::Test {
 protected:
  void Start(ServerOptions options) {
    // Port 0 has the system choose a free port, which Connect reads back through TcpPorts, so
    // tests running side by side do not collide.
    options.tcp = {{"127.0.0.1", 0}};
    server = std::make_unique<RpcServer>(handler, options);
    std::string detail;
    ASSERT_EQ(server->Start(&detail), ServerError::None) << detail;
  }
  std::unique_ptr<RpcClient> Connect(const std::string& from = {}) {
    std::string error;
    // An empty from leaves the source address to the system. Setting it makes the client appear as
    // a different loopback peer.
    return RpcClient::ConnectTcp("127.0.0.1", server->TcpPorts().at(0), &error, from);
  }
  EchoHandler handler;
  // Declared after handler, so the server is destroyed first and cannot call a handler that is
  // already gone.
  std::unique_ptr<RpcServer> server;
};

TEST_F(Served, TruncatedSlowAndOversizedInputIsClosed) {
  ServerOptions options;
  options.idleTimeout = std::chrono::milliseconds(300);
  options.ioTimeout = std::chrono::milliseconds(300);
  Start(options);

  auto bound = Connect();
  ASSERT_TRUE(bound && bound->Bind());
  std::vector<std::uint8_t> request;
  BuildRequest(request, 2, 0, 0, std::vector<std::uint8_t>(100, 1), 4280);
  // The header announces 124 bytes, 24 of header and 100 of stub, so the server goes on waiting
  // for 64 more until ioTimeout ends the wait.
  request.resize(60);  // the rest never comes
  ASSERT_TRUE(bound->SendRaw(request));
  EXPECT_TRUE(bound->ClosedByPeer());

  auto idle = Connect();
  ASSERT_TRUE(idle);
  EXPECT_TRUE(idle->ClosedByPeer());  // nothing sent at all

  // Bytes that keep coming, too slowly to make a fragment in time, do not keep it open.
  auto trickler = Connect();
  ASSERT_TRUE(trickler && trickler->Bind());
  std::vector<std::uint8_t> call;
  BuildRequest(call, 3, 0, 0, std::vector<std::uint8_t>(100, 1), 4280);
  const auto began = std::chrono::steady_clock::now();
  std::size_t sent = 0;
  // At one byte each 50 ms the 124 bytes would take over 6 seconds, far past the 300 ms allowed. A
  // timer restarted by each byte would let the whole call through, and sent would reach
  // call.size().
  while (sent < call.size() && trickler->SendRaw(std::span(&call[sent], 1))) {
    ++sent;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_LT(sent, call.size());
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(2));

  auto huge = Connect();
  ASSERT_TRUE(huge && huge->Bind());
  // A request header with a fragment length of 65535 and nothing behind it. The connection has to
  // close on the header alone, not wait for the rest.
  std::vector<std::uint8_t> header = {5, 0, 0, 3, 0x10, 0, 0, 0, 0xff, 0xff, 0, 0, 3, 0, 0, 0};
  ASSERT_TRUE(huge->SendRaw(header));
  EXPECT_TRUE(huge->ClosedByPeer());

  // The server still serves well-formed calls.
  auto good = Connect();
  ASSERT_TRUE(good && good->Bind());
  // Run after the failures on purpose: it shows that closing those connections left the server
  // able to answer, here with a reply of several fragments.
  auto r = good->Call(1, {});
  ASSERT_TRUE(r.transportOk);
  EXPECT_EQ(r.stub.size(), 9000u);
  EXPECT_EQ(good->Call(3, {}).fault, kFaultOpRange);
}

TEST_F(Served, PeersOutsideTheAllowListAreClosedAtAccept) {
  ServerOptions options;
  options.allow = {"127.0.0.1/32"};
  Start(options);
  auto refused = Connect("127.0.0.2");
  // The TCP connection itself succeeds, because the system completes it before the server looks at
  // the address. The refusal shows only when the bind gets no answer.
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->Bind());
  auto allowed = Connect("127.0.0.1");
  ASSERT_TRUE(allowed);
  EXPECT_TRUE(allowed->Bind());
  EXPECT_EQ(handler.calls, 0);
}

// Connections that never get anywhere: they connect and then send nothing, or trickle a bind
// one byte at a time. Whatever the server closes is opened again at once, as an attacker would.
class Hostile {
 public:
  struct Kind {
    std::string local;  // a local socket path, or
    std::uint16_t port = 0;
    std::string from;  // the TCP source address
    bool trickle = false;
  };
  // The sockets are opened here, before the thread starts, so a first attempt has been made for
  // each one when the constructor returns.
  Hostile(std::vector<Kind> kinds) : kinds_(std::move(kinds)), fds_(kinds_.size(), -1) {
    for (std::size_t i = 0; i < kinds_.size(); ++i) fds_[i] = Open(kinds_[i]);
    thread_ = std::thread([this] { Run(); });
  }
  ~Hostile() {
    // The thread uses fds_, so it is stopped and joined before they are closed. That can take one
    // pause of 100 ms.
    stop_ = true;
    thread_.join();
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  int Reopened() const { return reopened_; }

 private:
  // Returns a connected socket, or -1 with nothing left open. Run treats -1 like a closed
  // connection and tries again on its next pass.
  static int Open(const Kind& k) {
    int fd = -1;
    if (!k.local.empty()) {
      fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      // The address was zeroed, so copying one byte less than the field holds keeps the path
      // terminated.
      std::strncpy(a.sun_path, k.local.c_str(), sizeof a.sun_path - 1);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
      }
      return fd;
    }
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, k.from.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(k.port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // Binding before connecting sets the source address the server sees. The port is left at 0 for
    // the system to choose.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  void Run() {
    const std::vector<std::uint8_t> bind = BindPdu({Ours()});
    std::size_t next = 0;
    while (!stop_) {
      for (std::size_t i = 0; i < fds_.size(); ++i) {
        char byte;
        // A recv result of 0 means the server has closed the connection, while a negative one only
        // means nothing has arrived yet and is not counted. For a trickling connection a failed
        // send counts as closed too, and MSG_NOSIGNAL keeps that from ending the process with a
        // signal.
        const bool closed = fds_[i] < 0 || ::recv(fds_[i], &byte, 1, MSG_DONTWAIT) == 0 ||
                            (kinds_[i].trickle && ::send(fds_[i], &bind[next % bind.size()], 1,
                                                         MSG_NOSIGNAL | MSG_DONTWAIT) < 0);
        if (closed) {
          if (fds_[i] >= 0) ::close(fds_[i]);
          fds_[i] = Open(kinds_[i]);
          // Counts attempts, so a connection that could not be opened again is included.
          ++reopened_;
        }
      }
      // One byte goes out per pass, about ten a second, so the 72 byte bind would need over 7
      // seconds to complete.
      ++next;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  std::vector<Kind> kinds_;
  std::vector<int> fds_;
  std::atomic<bool> stop_{false};
  std::atomic<int> reopened_{0};
  // Declared last, since the thread works on the members above.
  std::thread thread_;
};

// Operation 2 stands for a commit: it waits at the gate, as a call waits on the disk.
class WaitingHandler : public EchoHandler {
 public:
  std::uint32_t Call(std::uint16_t opnum, std::span<const std::uint8_t> stub,
                     std::vector<std::uint8_t>& out) override {
    // Operation 2 is handled here without raising calls. The rest go to the echo handler as
    // before.
    if (opnum != 2) return EchoHandler::Call(opnum, stub, out);
    gate.Pass();
    return 0;
  }
  // Tells the server ahead of the call that it may wait long, so that the serving place can be
  // handed on.
  bool Lengthy(std::uint16_t opnum) const override { return opnum == 2; }
  Gate gate;
};

// With one thread serving, calls that wait on the disk hand its place on: quick calls on other
// connections are answered while they wait, and they are answered too once let go.
TEST(ServiceThreads, ACallWaitingOnTheDiskLetsTheQuickOnesThrough) {
  WaitingHandler handler;
  ServerOptions options;
  options.tcp = {{"127.0.0.1", 0}};
  // Three threads with one serving at a time: two get stuck at the gate, and the third has to take
  // over the serving for the quick calls.
  options.callThreads = 3;
  options.servingThreads = 1;
  RpcServer server(handler, options);
  std::string detail;
  ASSERT_EQ(server.Start(&detail), ServerError::None) << detail;
  auto connect = [&] {
    std::string error;
    auto c = RpcClient::ConnectTcp("127.0.0.1", server.TcpPorts().at(0), &error);
    EXPECT_TRUE(c && c->Bind(&error)) << error;
    return c;
  };
  std::vector<std::unique_ptr<RpcClient>> committers;
  std::vector<std::thread> commits;
  std::atomic<int> answered{0};
  for (int i = 0; i < 2; ++i) {
    committers.push_back(connect());
    // The thread receives the plain pointer by value, because committers may move its elements
    // when it grows. The client itself stays where it is and outlives the thread.
    commits.emplace_back([&, c = committers.back().get()] {
      if (c && c->Call(2, {}).transportOk) ++answered;
    });
  }
  // Waits until both calls are really at the gate. Connecting earlier could let the quick calls
  // run before anything was blocked, and the test would prove nothing.
  auto quick = handler.gate.WaitFor(2) ? connect() : nullptr;
  if (!quick) {
    // The gate has to open and the threads be joined before FAIL returns, since destroying a
    // running std::thread ends the program.
    handler.gate.Open();
    for (auto& t : commits) t.join();
    FAIL() << "the second call waiting on the disk was never taken up";
  }
  for (int i = 0; i < 20; ++i) {
    // The stub differs each time, so an answer that belonged to an earlier call would be noticed.
    auto r = quick->Call(0, std::vector<std::uint8_t>(8, static_cast<std::uint8_t>(i)));
    ASSERT_TRUE(r.transportOk) << i;
    EXPECT_EQ(r.stub, std::vector<std::uint8_t>(8, static_cast<std::uint8_t>(i)));
  }
  // Neither waiting call has been answered, so the twenty quick ones did finish during the wait
  // and not after it.
  EXPECT_EQ(answered.load(), 0);
  handler.gate.Open();
  for (auto& t : commits) t.join();
  EXPECT_EQ(answered.load(), 2);
  EXPECT_TRUE(quick->Call(0, std::vector<std::uint8_t>(8, 7)).transportOk);
  server.Stop();
}

TEST(ServiceLimits, HostileConnectionsCannotShutATerminalOut) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("kv-lockout-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  EchoHandler handler;
  ServerOptions options;
  options.tcp = {{"127.0.0.1", 0}};
  options.localPath = (dir / "rpct").string();
  RpcServer server(handler, options);
  std::string detail;
  ASSERT_EQ(server.Start(&detail), ServerError::None) << detail;
  const std::uint16_t port = server.TcpPorts().at(0);

  // 240 of them: idle on the local socket as the terminals' own user, trickling over TCP from
  // the terminals' address, and idle from other addresses to fill the TCP budget.
  std::vector<Hostile::Kind> kinds;
  for (int i = 0; i < 100; ++i) kinds.push_back({options.localPath, 0, "", i % 2 == 0});
  for (int i = 0; i < 60; ++i) kinds.push_back({"", port, "127.0.0.1", true});
  for (int i = 0; i < 80; ++i)
    kinds.push_back({"", port, "127.0.0." + std::to_string(2 + i % 8), i % 3 == 0});
  Hostile hostile(std::move(kinds));
  // Lets the server take up the first wave before a terminal tries to get in.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // Even attempts use the local socket and odd ones TCP, both from the same origin as part of the
  // flood, so the terminal cannot be told apart by address.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    auto terminal = attempt % 2 == 0 ? RpcClient::ConnectLocal(options.localPath, &error)
                                     : RpcClient::ConnectTcp("127.0.0.1", port, &error);
    ASSERT_TRUE(terminal) << error;
    ASSERT_TRUE(terminal->Bind(&error)) << "attempt " << attempt << ": " << error;
    auto r = terminal->Call(1, {});
    ASSERT_TRUE(r.transportOk) << "attempt " << attempt;
    EXPECT_EQ(r.stub.size(), 9000u);
    // Getting in at last is not enough: connect, bind and a full 9000 byte answer have to fit
    // within 3 seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3))
        << "attempt " << attempt;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Without this the test could pass with the limits never having been reached.
  EXPECT_GT(hostile.Reopened(), 0);  // the server did turn them out
  server.Stop();
  std::filesystem::remove_all(dir);
}

// Terminals that bound, called and then sat idle keep their connections while callers from
// other addresses, more than the budget holds, bind, call and reconnect whenever they are closed.
TEST(ServiceLimits, BoundTerminalsKeepTheirConnectionsUnderAFloodOfCallers) {
  EchoHandler handler;
  ServerOptions options;
  options.tcp = {{"127.0.0.1", 0}};
  // A small budget, so that the 3 terminals and 40 caller connections go well beyond it.
  options.maxConnections = 20;
  RpcServer server(handler, options);
  std::string detail;
  ASSERT_EQ(server.Start(&detail), ServerError::None) << detail;
  const std::uint16_t port = server.TcpPorts().at(0);
  auto connect = [&](const std::string& from) {
    std::string error;
    auto c = RpcClient::ConnectTcp("127.0.0.1", port, &error, from);
    // A client is returned only when it has bound and completed a call. Otherwise the result is
    // null and the half-made connection is dropped.
    return c && c->Bind() && c->Call(0, std::vector<std::uint8_t>(8, 1)).transportOk ? std::move(c)
                                                                                     : nullptr;
  };
  std::vector<std::unique_ptr<RpcClient>> terminals;
  for (int i = 0; i < 3; ++i) {
    terminals.push_back(connect("127.0.0.1"));
    ASSERT_TRUE(terminals.back());
  }

  // Four callers of ten connections each, from addresses of their own; each pass calls on every
  // connection and opens again whatever was closed.
  std::atomic<int> reopened{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    // The loop variable t is captured by value, since it changes while the threads start.
    callers.emplace_back([&, t] {
      const std::string from = "127.0.0." + std::to_string(2 + t);
      std::vector<std::unique_ptr<RpcClient>> mine(10);
      for (int pass = 0; pass < 60; ++pass) {
        for (auto& c : mine) {
          if (c && c->Call(0, std::vector<std::uint8_t>(8, 2)).transportOk) continue;
          // Only a connection that had worked before counts as pushed out. An empty place, from
          // the first pass or a failed attempt, does not.
          if (c) ++reopened;
          c = connect(from);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  for (auto& c : callers) c.join();

  // Shows that the budget was really under pressure. Otherwise the terminals' survival below would
  // say nothing.
  EXPECT_GT(reopened.load(), 0);  // the flood did push connections out
  for (std::size_t i = 0; i < terminals.size(); ++i)
    EXPECT_TRUE(terminals[i]->Call(0, std::vector<std::uint8_t>(8, 3)).transportOk)
        << "terminal " << i;
  server.Stop();
}

TEST(AllowList, NetworksAndAddresses) {
  struct Case {
    const char* network;
    const char* peer;
    bool allowed;
  } cases[] = {
      {"127.0.0.0/8", "127.3.2.1", true},
      {"127.0.0.1", "127.0.0.2", false},
      {"10.1.2.0/24", "10.1.2.200", true},
      {"10.1.2.0/24", "10.1.3.1", false},
      {"10.1.2.0/23", "10.1.3.1", true},
      {"0.0.0.0/0", "8.8.8.8", true},
      {"::1", "::1", true},
      {"::1", "127.0.0.1", false},
      {"192.168.1.7", "::ffff:192.168.1.7", true},
  };
  for (const Case& c : cases) {
    auto n = ParseNetwork(c.network);
    ASSERT_TRUE(n) << c.network;
    EXPECT_EQ(Contains(*n, asio::ip::make_address(c.peer)), c.allowed)
        << c.network << " " << c.peer;
  }
  // Refused are an empty text, host names, a missing or non-numeric prefix, one beyond 32 or 128
  // bits, and prefixes with leading zeros such as "08".
  for (const char* bad : {"", "10.0.0.0/33", "host.example", "10.0.0.0/", "::1/129", "1.2.3.4/x",
                          "127.0.0.1/08", "10.0.0.0/008", "::1/0128"})
    EXPECT_FALSE(ParseNetwork(bad)) << bad;
}

}  // namespace
}  // namespace kv::net::rpc
