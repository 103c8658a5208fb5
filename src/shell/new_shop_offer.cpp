/*
 * Decides whether start-up has a shop to work with: when one of the four data files exists it
 * returns true without asking, otherwise it asks the clerk and creates the files only on Yes.
 */
#include "shell/new_shop_offer.h"

#include <string>
#include <string_view>

#include "store/data_file.h"
#include "store/new_shop.h"
#include "store/record_files.h"
#include "ui/captions.h"

namespace kv::shell {

bool OfferNewShop(store::Shop& shop) {
  using namespace store;
  const std::string_view names[] = {kFilmFile, kMemberFile, kStockFile, kConfigFile};
  // One existing file is enough to skip the offer, so a directory holding just some of the files
  // is not given new ones.
  for (auto name : names)
    if (FileExists(shop.files, shop.dataDir, name)) return true;
  const std::string text =
      "There is no shop in " + shop.dataDir.string() + ". Create a new shop in this directory?";
  if (shop.ui.Ask(text, "New shop", ui::Buttons::YesNo) != ui::Answer::Yes) return false;
  if (!CreateNewShop(shop.dataDir)) {
    shop.ui.Message("Unable to create the files of a new shop in " + shop.dataDir.string(),
                    ui::kProblem);
    return false;
  }
  return true;
}

}  // namespace kv::shell
