// Putting the name indexes' orders together (store/name_index.h) on a thread of their own: the
// keys are copied under the DataMutex, sorted without it, and put in place under it again when
// no name changed meanwhile (else the copy is taken again). A search that finds no order asks
// for one and reads the keys in slot order meanwhile, so no terminal waits for the sort.
#pragma once

#include <atomic>
#include <thread>

namespace kv::store {

struct Shop;

class NameOrders {
 public:
  explicit NameOrders(Shop& shop) : shop_(shop) {}
  NameOrders(const NameOrders&) = delete;
  NameOrders& operator=(const NameOrders&) = delete;
  // Waits for a sort under way; the shop must still be whole.
  ~NameOrders();

  // Starts putting together whichever name order is missing, unless that is under way. Called
  // with the DataMutex held; returns at once.
  void Request();
  // Waits until the work asked for so far is done (for tests and benchmarks). Called without the
  // DataMutex.
  void Wait();

 private:
  void Run();

  Shop& shop_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
};

}  // namespace kv::store
