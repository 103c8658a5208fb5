// libFuzzer target: arbitrary bytes into a bound association whose operations only unmarshal
// their request stubs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/client_wire.h"
#include "net/rpc/connection.h"

namespace {

class UnmarshalOnly : public kv::net::rpc::CallHandler {
 public:
  std::uint32_t Call(std::uint16_t opnum, std::span<const std::uint8_t> stub,
                     std::vector<std::uint8_t>& out) override {
    std::uint32_t status = kv::net::CheckClientRequest(opnum, stub);
    if (status == 0) out.assign(stub.begin(), stub.end());
    return status;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::net::rpc;
  UnmarshalOnly handler;
  RpcConnection connection(handler, "1");
  std::vector<std::uint8_t> out;
  // Half the inputs start bound, so requests reach the stub readers.
  if (size > 0 && (data[0] & 1)) {
    BindBody body;
    body.maxXmitFrag = body.maxRecvFrag = 4280;
    body.contexts.push_back({0, ClientInterfaceId(), {NdrTransferSyntax()}});
    std::vector<std::uint8_t> bind;
    BuildBind(bind, PduType::Bind, 1, body);
    connection.Feed(bind, out);
    ++data;
    --size;
  }
  connection.Feed(std::span<const std::uint8_t>(data, size), out);
  // Every stub reader on the raw bytes too.
  for (std::uint16_t op = 0; op <= 9; ++op)
    kv::net::CheckClientRequest(op, std::span<const std::uint8_t>(data, size));
  return 0;
}
