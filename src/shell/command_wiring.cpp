// One registration call per subsystem; the front end only sends numbers.
#include "shell/command_wiring.h"

#include "catalogue/catalogue_commands.h"
#include "commands/store_commands.h"
#include "counter/counter_commands.h"
#include "members/member_commands.h"
#include "printing/printing_commands.h"
#include "reports/reports_commands.h"
#include "reservations/reservations_commands.h"

namespace kv::shell {

commands::CommandTable ProgramCommands() {
  commands::CommandTable table;
  commands::RegisterStoreCommands(table);
  printing::RegisterPrintingCommands(table);
  counter::RegisterCounterCommands(table);
  catalogue::RegisterCatalogueCommands(table);
  members::RegisterMemberCommands(table);
  reservations::RegisterReservationCommands(table);
  reports::RegisterReportsCommands(table);
  RegisterShellCommands(table);
  return table;
}

const std::vector<int>& NotBuiltYet() {
  using namespace cmd;
  static const std::vector<int> numbers = {kEmailSetup,
                                           kEmailReport,
                                           kDeleteFilm,
                                           kSellFilm,
                                           kFilmListFrom,
                                           kFilmListAlphabetically,
                                           kFilmListByCategory,
                                           kFilmListByFormat,
                                           kFilmListByChargeBand,
                                           kFilmListByActor,
                                           kFilmListByDirector,
                                           kFilmListActive,
                                           kFilmListOverdue,
                                           kOverdueVerbose,
                                           kFilmListOverdueByDays,
                                           kJustRented,
                                           kJustReturned,
                                           kFilmListRentedToday,
                                           kFilmListRentedOnDay,
                                           kPrintFilmsFrom,
                                           kPrintFilmsAlphabetically,
                                           kPrintFilmsActive,
                                           kPrintFilmsCategory,
                                           kPrintFilmsChargeBand,
                                           kPrintFilmsNotRentedSince,
                                           kPrintFilmsDueOnDay,
                                           kPrintFilmsJustReturned,
                                           kPrintFilmsOverdue,
                                           kPrintFilmsOverdueByDays,
                                           kPrintFilmsRentedToday,
                                           kPrintFilmsRentedOnDay,
                                           kDeleteMember,
                                           kPruneMembership,
                                           kLostCard,
                                           kAmendCredit,
                                           kMemberListFrom,
                                           kMemberListAlphabetically,
                                           kReturnThenRent,
                                           kMembersOweMoney,
                                           kMembersActive,
                                           kMembersNotCategory1,
                                           kRentByTelephone,
                                           kTransactionData,
                                           kAddOrUpdatePhoto,
                                           kPrintMembersFrom,
                                           kPrintMembersAlphabetically,
                                           kPrintMembersActive,
                                           kPrintMembersOweMoney,
                                           kPrintMembersNotCategory1,
                                           kPrintMembersNotRentedSince,
                                           kPhotoIdCardConfiguration,
                                           kPhotoIdCard,
                                           kCreditCardExpired,
                                           kMemberDetails,
                                           kRentedBySpecificMember,
                                           kStockSale,
                                           kNewStockLine,
                                           kAmendStockLine,
                                           kDeleteStockLine,
                                           kListStock,
                                           kPrintStock,
                                           kDailyOverview,
                                           kRentalsByCategory,
                                           kRentalsByChargeBand,
                                           kTakings,
                                           kDisplayAverages,
                                           kHighestHistoric,
                                           kPrintTakings,
                                           kPurgeTakings,
                                           kPurgeCreditCardExpiry,
                                           kMailmerge,
                                           kMembershipForm,
                                           kOverdueLetter1,
                                           kOverdueLetter2,
                                           kReconnectClients,
                                           kTakingsAmendment,
                                           kPrintBarcodes,
                                           kExport,
                                           kImport,
                                           kRent,
                                           kReturn,
                                           kPrintOverdueItems,
                                           kOfferRental1,
                                           kOfferRental2,
                                           kOfferRental3,
                                           kOfferRental4,
                                           kDayReturnRental,
                                           kPrintStatusReport};
  return numbers;
}

}  // namespace kv::shell
