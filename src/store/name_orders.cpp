#include "store/name_orders.h"

#include "store/shop.h"

namespace kv::store {

namespace {

// After this many builds overtaken by changes the order is put together under the lock, as a
// shop whose names change faster than they sort would otherwise never have one.
constexpr int kAttempts = 3;

// One index's order; false when the shop is going away.
bool OrderOne(Shop& shop, RecordIndex& index,
              const std::atomic<bool>& stopping) NO_THREAD_SAFETY_ANALYSIS
/* `index` is a member of `shop`, guarded by its DataMutex */ {
  for (int attempt = 1;; ++attempt) {
    NameIndex::OrderBuild build;
    {
      DataLock lock(shop.dataMutex);
      if (!index.HasPrefix() || index.Names().Ordered()) return true;
      if (attempt > kAttempts) {
        index.Names().Order();
        return true;
      }
      build = index.Names().StartOrder();
    }
    if (stopping.load()) return false;
    NameIndex::SortOrder(build);
    if (stopping.load()) return false;
    DataLock lock(shop.dataMutex);
    if (index.Names().FinishOrder(std::move(build))) return true;
  }
}

}  // namespace

NameOrders::~NameOrders() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void NameOrders::Request() {
  if (running_.load()) return;
  // A thread that has said it is done has only to return.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void NameOrders::Run() {
  if (OrderOne(shop_, shop_.films, stopping_)) (void)OrderOne(shop_, shop_.members, stopping_);
  running_ = false;
}

void NameOrders::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace kv::store
