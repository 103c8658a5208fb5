// The churn sub-command: each connection rents one of its own items to its own member and takes
// it back, over and over, and reports every call with its answer - also the one a vanished
// server never answered - so a crash test can tell what must have survived.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client_tool.h"
#include "net/client_calls.h"

namespace kv::client_tool {

int Churn(const Target& target, const std::vector<std::string>& args) {
  int connections = 4;
  double seconds = 3;
  std::int64_t firstMember = 1000, itemsEach = 10;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    const std::string& v = args[i + 1];
    if (args[i] == "--connections")
      connections = std::clamp(std::atoi(v.c_str()), 1, 64);
    else if (args[i] == "--seconds")
      seconds = std::clamp(std::atof(v.c_str()), 0.1, 600.0);
    else if (args[i] == "--first-member")
      firstMember = std::atoll(v.c_str());
    else if (args[i] == "--items")
      itemsEach = std::clamp<std::int64_t>(std::atoll(v.c_str()), 1, 1000);
    else
      return 2;
  }
  if (args.size() % 2 != 0) return 2;

  // "rent MEMBER ITEM CODE" and "return MEMBER ITEM CODE", CODE -1 for a call never answered.
  std::mutex outMutex;
  auto report = [&](const char* what, std::int64_t member, std::int64_t item, int code) {
    std::lock_guard guard(outMutex);
    std::printf("%s %lld %lld %d\n", what, static_cast<long long>(member),
                static_cast<long long>(item), code);
  };
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(seconds));
  std::atomic<int> unreachable{0};
  std::vector<std::thread> threads;
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&, c] {
      std::string error;
      auto client = Connect(target, &error);
      if (!client || !client->Bind(&error)) {
        ++unreachable;
        return;
      }
      const std::int64_t member = firstMember + c;
      for (std::int64_t round = 0; std::chrono::steady_clock::now() < end; ++round) {
        const std::int64_t item = 1 + c * itemsEach + round % itemsEach;
        auto code =
            net::CallClientRental(*client, net::OneItemRental("churn", member, item, 1, 1.0f));
        report("rent", member, item, code.value_or(-1));
        if (!code) return;
        code = net::CallClientReturn(*client, net::OneItemReturn("churn", member, item, 1.0f));
        report("return", member, item, code.value_or(-1));
        if (!code) return;
      }
    });
  }
  for (auto& t : threads) t.join();
  std::fflush(stdout);
  return unreachable == connections ? 1 : 0;
}

}  // namespace kv::client_tool
