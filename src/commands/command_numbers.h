// Command numbers: every menu entry, toolbar button, big button and key arrives as one of these.
#pragma once

namespace kv::cmd {

// File
inline constexpr int kReceipts = 1064;
inline constexpr int kTillConfiguration = 1072;
// Values are scattered within a group: 3010 stands here between 1072 and 3021, and Films, Members
// and Reports also mix numbers from the 1000s and the 3000s. A range test therefore cannot tell
// which group a command belongs to; code has to name the constants.
inline constexpr int kListFontSize = 3010;
// RegisterStoreCommands binds this number and kNewSearches along with the settings forms and
// toggles, although both are grouped under File here.
inline constexpr int kIndentListings = 3021;
inline constexpr int kNewSearches = 1090;
inline constexpr int kEmailSetup = 3029;
inline constexpr int kEmailReport = 3030;
inline constexpr int kExitPrintStatus = 1002;
inline constexpr int kExitPrintLog = 1003;
inline constexpr int kExitPrintStatusAndLog = 1004;
inline constexpr int kExit = 1000;

// Films
inline constexpr int kNewFilm = 2411;
// Each number is a separate key in CommandTable's map. If two constants had the same value, the
// later Register would replace the earlier operation.
inline constexpr int kNewGame = 3003;
inline constexpr int kAmendFilm = 1050;
// FlagOf ties this to its own access flag, so for operators other than 1 and 2 CommandTable::Run
// does nothing unless the stored flag is 2.
inline constexpr int kDeleteFilm = 1051;
// Governed by a flag as kDeleteFilm is, but PlaceOf finds this one in the options array and the
// delete flag in the settings array.
inline constexpr int kSellFilm = 1078;
inline constexpr int kExtendLoan = 3019;
inline constexpr int kFindFilm = 1027;
inline constexpr int kFilmListFrom = 1029;
inline constexpr int kFilmListAlphabetically = 1030;
inline constexpr int kFilmListByCategory = 1031;
inline constexpr int kFilmListByFormat = 1032;
inline constexpr int kFilmListByChargeBand = 3000;
inline constexpr int kFilmListByActor = 1033;
inline constexpr int kFilmListByDirector = 1034;
inline constexpr int kFindFilmByTitle = 1028;
inline constexpr int kFindFilmThatContain = 3055;
inline constexpr int kFilmListActive = 1037;
inline constexpr int kFilmListOverdue = 1035;
inline constexpr int kOverdueVerbose = 1095;
inline constexpr int kFilmListOverdueByDays = 3043;
inline constexpr int kJustRented = 1089;
inline constexpr int kJustReturned = 3017;
inline constexpr int kFilmListRentedToday = 1036;
inline constexpr int kFilmListRentedOnDay = 1039;

// Print (films)
inline constexpr int kPrintFilmsFrom = 1040;
inline constexpr int kPrintFilmsAlphabetically = 1041;
inline constexpr int kPrintFilmsActive = 1042;
inline constexpr int kPrintFilmsCategory = 1043;
inline constexpr int kPrintFilmsChargeBand = 3002;
inline constexpr int kPrintFilmsNotRentedSince = 1044;
inline constexpr int kPrintFilmsDueOnDay = 3035;
inline constexpr int kPrintFilmsJustReturned = 3047;
inline constexpr int kPrintFilmsOverdue = 1045;
inline constexpr int kPrintFilmsOverdueByDays = 3044;
inline constexpr int kPrintFilmsRentedToday = 1046;
inline constexpr int kPrintFilmsRentedOnDay = 1047;

// Members
inline constexpr int kAddMember = 3001;
inline constexpr int kAmendMember = 3009;
inline constexpr int kDeleteMember = 1023;
// Has a flag separate from kDeleteMember, so opening one of the two to restricted operators leaves
// the other as it was.
inline constexpr int kPruneMembership = 1024;
inline constexpr int kLostCard = 1025;
inline constexpr int kAmendCredit = 1026;
inline constexpr int kFindMember = 1009;
inline constexpr int kMemberListFrom = 1011;
inline constexpr int kMemberListAlphabetically = 1012;
inline constexpr int kMembersByAddress = 3031;
inline constexpr int kReturnThenRent = 3050;
inline constexpr int kMembersOweMoney = 1013;
inline constexpr int kMembersActive = 1015;
inline constexpr int kMembersNotCategory1 = 1014;
inline constexpr int kFindByTelephone = 1097;
inline constexpr int kRentByTelephone = 3059;
inline constexpr int kTransactionData = 1065;
inline constexpr int kInvestigate = 3048;
inline constexpr int kAddOrUpdatePhoto = 1076;

// Print (members)
inline constexpr int kPrintMembersFrom = 1016;
inline constexpr int kPrintMembersAlphabetically = 1017;
inline constexpr int kPrintMembersActive = 1018;
inline constexpr int kPrintMembersOweMoney = 1019;
inline constexpr int kPrintMembersNotCategory1 = 1020;
inline constexpr int kPrintMembersNotRentedSince = 1021;
inline constexpr int kPhotoIdCardConfiguration = 1071;
inline constexpr int kPhotoIdCard = 3008;
inline constexpr int kCreditCardExpired = 3012;
inline constexpr int kMemberDetails = 3023;
inline constexpr int kRentedBySpecificMember = 3026;

// Reservations
inline constexpr int kAddReservation = 3034;
inline constexpr int kAddReservationToday = 1010;
inline constexpr int kListReservations = 1086;
inline constexpr int kPrintReservations = 1091;
inline constexpr int kAmendReservation = 1087;
inline constexpr int kDeleteReservation = 1088;
// Listed with the reservations, but its operation is store::NotifyOnReturn, which
// RegisterStoreCommands binds.
inline constexpr int kNotifyOnReturn = 3020;

// Retail
inline constexpr int kStockSale = 3033;
inline constexpr int kNewStockLine = 1008;
// Amending and deleting a stock line go through two different flags, SundriesAmend and
// SundriesDelete, while kNewStockLine, kListStock and kPrintStock have no case in FlagOf.
inline constexpr int kAmendStockLine = 1055;
inline constexpr int kDeleteStockLine = 1074;
inline constexpr int kListStock = 1022;
inline constexpr int kPrintStock = 1073;

// Reports
inline constexpr int kDailyOverview = 1062;
inline constexpr int kRentalsByCategory = 1066;
inline constexpr int kRentalsByChargeBand = 1067;
// Takings are split over four flags: this command, kPrintTakings, kPurgeTakings and
// kTakingsAmendment can each be opened or closed alone.
inline constexpr int kTakings = 1006;
inline constexpr int kDisplayAverages = 1080;
inline constexpr int kHighestHistoric = 1038;
inline constexpr int kMulticopyAnalysis = 3042;
inline constexpr int kDisplayLog = 1092;
inline constexpr int kPrintLogForToday = 1060;
inline constexpr int kPrintLogFromDay = 1048;
inline constexpr int kPrintLogFile = 1052;
inline constexpr int kPrintOldLogFile = 1069;
inline constexpr int kPrintTakings = 3018;
inline constexpr int kPurgeTakings = 1094;
inline constexpr int kPurgeLogFiles = 1070;

// Options
inline constexpr int kBackup = 1005;
// Shares the Configuration flag with kConfiguration, whereas kBackup has no flag and so runs for
// any operator.
inline constexpr int kScheduledBackups = 1093;
inline constexpr int kHiResPicture = 1085;
inline constexpr int kLogFileCapacity = 3046;
inline constexpr int kPinRental = 3041;
inline constexpr int kDefaultDebtIsPaid = 3032;
inline constexpr int kDefaultOverdueIsPaid = 3015;
inline constexpr int kPurgeCreditCardExpiry = 3052;
inline constexpr int kMailmerge = 3005;
inline constexpr int kCustomReceipt = 3040;
inline constexpr int kMembershipForm = 3011;
inline constexpr int kOverdueLetter1 = 1068;
inline constexpr int kOverdueLetter2 = 1075;
// This and the three one-price commands below share the SpecialOffers flag, so they are opened or
// closed together.
inline constexpr int kSpecialOffers = 1056;
inline constexpr int kAllFilmsOnePrice = 3024;
inline constexpr int kAnyTwoFilmsOnePrice = 1049;
inline constexpr int kAnyThreeFilmsOnePrice = 1099;

// Utilities
inline constexpr int kConfiguration = 1053;
inline constexpr int kServerService = 3038;
inline constexpr int kReconnectClients = 3049;
// Has an access flag and a registered operation, but that operation has an empty body.
inline constexpr int kFileReset = 1059;
inline constexpr int kTakingsAmendment = 1058;
inline constexpr int kClosedDay = 1079;
inline constexpr int kChargeBandDays = 3007;
inline constexpr int kTaxConfiguration = 3027;
inline constexpr int kStorePrintHeading = 3039;
inline constexpr int kPrintBarcodes = 3037;
inline constexpr int kFilmStart = 3013;
inline constexpr int kGameStart = 3004;
inline constexpr int kMemberStart = 3014;
inline constexpr int kInhibitFilmStart = 1082;
inline constexpr int kInhibitMemberStart = 1084;
inline constexpr int kExport = 1054;
// MenuEnabled tests this number, kOperatorSetup and kPasswordControl by name and disables their
// entries for restricted operators, because no access flag stands for them.
inline constexpr int kImport = 3028;
inline constexpr int kClockDisplay = 3057;
inline constexpr int kOperatorSetup = 3025;
inline constexpr int kPasswordControl = 1063;
inline constexpr int kLogOff = 3056;

// Help
inline constexpr int kHelpContents = 1096;
inline constexpr int kUsingHelp = 1098;
inline constexpr int kTipOfTheDay = 3045;
inline constexpr int kCalendar = 3006;
inline constexpr int kAbout = 1061;

// Buttons without a menu entry.
inline constexpr int kRent = 2408;
inline constexpr int kReturn = 2409;
inline constexpr int kNewMember = 2410;
// A different number from kAmendMember (3009). The table matches exact numbers, so the button
// works only if 2413 is registered as well; the same holds for kNewMember (2410) beside kAddMember
// (3001).
inline constexpr int kAmendMemberButton = 2413;
inline constexpr int kPrintOverdueItems = 1077;

// Keys of the main window that start something no menu entry names. Numbered outside the
// menus' ranges so they travel through the same table.
inline constexpr int kShowCurrentFilm = 4005;    // key 5
// For keys 5 to 9 the number is 4000 plus the digit, and key 0 continues the run as 4010.
inline constexpr int kShowCurrentMember = 4006;  // key 6
// The four offers are consecutive, so offer n is 4006 + n: offer 3 is 4009 on key 9, offer 4 is
// 4010 on key 0. Keep them adjacent and in order if their values ever change.
inline constexpr int kOfferRental1 = 4007;       // keys 7, 8, 9, 0: offers 1-4
inline constexpr int kOfferRental2 = 4008;
inline constexpr int kOfferRental3 = 4009;
inline constexpr int kOfferRental4 = 4010;
inline constexpr int kOpenTill = 4011;            // "+"
inline constexpr int kDayReturnRental = 4012;     // F7
inline constexpr int kAmendCurrentMember = 4013;  // F9
// The printed status report (the status exits print it).
inline constexpr int kPrintStatusReport = 4020;

}  // namespace kv::cmd
