#include "store/new_shop.h"
namespace kv::store {
bool CreateNewShop(const std::filesystem::path&) { return false; }
}
