/*
 * Converts between the shop's own records and the packed images sent to terminals, and checks
 * request stubs before anything is run. Fixed-width texts are written zero-padded by CopyText and
 * read back by Bounded, while numbers and raw areas are copied as they stand. MakeConfigSnapshot
 * and ReadConfigSnapshot are mirror images: a field or offset changed in one must be changed in
 * the other, and in the layout that describes the snapshot. CheckClientRequest makes a trial
 * unmarshalling of the stub and keeps only whether it worked.
 */
#include "net/client_wire.h"

#include <cstring>
#include <string_view>

#include "net/rpc/pdu.h"

namespace kv::net {

namespace {

// Copies a text up to its terminating zero into a zero-filled area.
void CopyText(char* to, std::size_t size, std::string_view text) {
  // Clearing first pads short texts with zeros, so no stale bytes reach the wire. A text of `size`
  // or more is cut and gets no terminating zero: 60 characters fill a heading line completely.
  std::memset(to, 0, size);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!text.empty()) std::memcpy(to, text.data(), std::min(text.size(), size));
}

// A text area up to its terminating zero.
std::string_view Bounded(const char* text, std::size_t size) {
  // Needed because CopyText leaves a full field without a terminating zero; reading on to the next
  // zero would run into the neighbouring field.
  const void* z = std::memchr(text, 0, size);
  return std::string_view(text,
                          z ? static_cast<std::size_t>(static_cast<const char*>(z) - text) : size);
}

}  // namespace

ClientMemberImage ClientImageOf(const store::MemberRecord& member) {
  ClientMemberImage image;
  // The image is shorter than the record, so its size sets the length; the record's fields past it
  // are not sent.
  std::memcpy(image.bytes, &member, sizeof image.bytes);
  return image;
}

store::MemberRecord MemberFromClientImage(const ClientMemberImage& image) {
  store::MemberRecord member;
  // The image covers only the front of the record, so the rest would be undefined without this.
  std::memset(&member, 0, sizeof member);
  std::memcpy(&member, image.bytes, sizeof image.bytes);
  return member;
}

ConfigSnapshot MakeConfigSnapshot(const store::StoreHeading& heading,
                                  const store::ConfigRecord& c) {
  ConfigSnapshot s;
  std::memset(&s, 0, sizeof s);
  for (int i = 0; i < 6; ++i) CopyText(s.headingLines[i], 60, heading.lines[i].View());
  CopyText(s.returnDeadline, sizeof s.returnDeadline, c.returnDeadline.View());
  // The raw copies take their length from the snapshot's field, so the matching record field must
  // be at least as long.
  std::memcpy(s.categoryCodes1, c.categoryCodes1, sizeof s.categoryCodes1);
  s.closedDay = c.closedDay;
  std::memcpy(s.rentalPrice, c.rentalPrice, sizeof s.rentalPrice);
  s.dayReturnPrice = c.dayReturnPrice;
  s.lastUseDay = c.lastUseDay;
  s.takingsToday = c.takingsToday;
  s.takingsLastDay = c.takingsLastDay;
  std::memcpy(s.returnsLog, c.returnsLog, sizeof s.returnsLog);
  std::memcpy(s.rentalsLog, c.rentalsLog, sizeof s.rentalsLog);
  std::memcpy(s.counters, c.counters, sizeof s.counters);
  std::memcpy(s.settings64, c.settings64, sizeof s.settings64);
  s.transactionNumber = c.transactionNumber;
  s.returnAllItems = c.returnAllItems;
  CopyText(s.currencySymbol, sizeof s.currencySymbol, c.currencySymbol.View());
  std::memcpy(s.dailySpare, &c.dailySpare, sizeof s.dailySpare);
  // Two record fields share this 40-byte area: the codes come first, at their full size, and the
  // film format gets the bytes that remain.
  std::memcpy(s.categoryCodes2AndFormat, c.categoryCodes2, sizeof c.categoryCodes2);
  CopyText(s.categoryCodes2AndFormat + sizeof c.categoryCodes2,
           sizeof s.categoryCodes2AndFormat - sizeof c.categoryCodes2, c.filmFormat.View());
  std::memcpy(s.dayFigures, c.dayFigures, sizeof s.dayFigures);
  // Names are packed at a fixed step with no separators: entry 3 starts at byte 60, and 20 entries
  // of 20 fill the 400 bytes.
  for (std::size_t i = 0; i < 20; ++i)
    CopyText(s.operatorNames2 + 20 * i, 20, c.operatorNames2[i].View());
  // The password slots, their spare bytes and the setup version, as kv.cfg keeps them.
  for (std::size_t i = 0; i <= store::kOperators; ++i)
    CopyText(s.operatorPasswords + 9 * i, 9, c.operatorPasswords[i].View());
  // The spare bytes follow directly after the slots of 9 bytes each, of which there are kOperators
  // + 1. Together they must end before byte 399, or the setup version written next would overwrite
  // them.
  std::memcpy(s.operatorPasswords + sizeof c.operatorPasswords, c.operatorPasswordsSpare,
              sizeof c.operatorPasswordsSpare);
  s.operatorPasswords[399] = static_cast<char>(c.operatorSetupVersion);
  std::memcpy(s.customReceipt, c.customReceipt, sizeof s.customReceipt);
  std::memcpy(s.bandDays, c.bandDays, sizeof s.bandDays);
  std::memcpy(s.spare1, c.spare1, sizeof s.spare1);
  CopyText(s.printerName, sizeof s.printerName, c.printerName.View());
  CopyText(s.printerDriver, sizeof s.printerDriver, c.printerDriver.View());
  CopyText(s.tillPrinterOn, sizeof s.tillPrinterOn, c.tillPrinterOn.View());
  s.currentOperator = c.currentOperator;
  for (std::size_t i = 0; i < 10; ++i)
    CopyText(s.operatorNames1 + 30 * i, 30, c.operatorNames1[i].View());
  std::memcpy(s.spare4, c.spare4, sizeof s.spare4);
  std::memcpy(s.spare5, c.spare5, sizeof s.spare5);
  CopyText(s.receiptFooter, sizeof s.receiptFooter, c.receiptFooter.View());
  // Tax 1 takes bytes 0 to 9 and tax 2 bytes 10 to 21; the other 232 of the 254 stay zero.
  CopyText(s.taxDescriptions, 10, c.tax1Description.View());
  CopyText(s.taxDescriptions + 10, 12, c.tax2Description.View());
  std::memcpy(s.spare6, c.spare6, sizeof s.spare6);
  std::memcpy(s.options, c.options, sizeof s.options);
  std::memcpy(s.spare7, c.spare7, sizeof s.spare7);
  std::memcpy(s.spare8, c.spare8, sizeof s.spare8);
  return s;
}

void ReadConfigSnapshot(const ConfigSnapshot& s, store::StoreHeading& heading,
                        store::ConfigRecord& c) {
  for (int i = 0; i < 6; ++i) heading.lines[i] = Bounded(s.headingLines[i], 60);
  c.returnDeadline = Bounded(s.returnDeadline, sizeof s.returnDeadline);
  std::memcpy(c.categoryCodes1, s.categoryCodes1, sizeof s.categoryCodes1);
  c.closedDay = s.closedDay;
  std::memcpy(c.rentalPrice, s.rentalPrice, sizeof s.rentalPrice);
  c.dayReturnPrice = s.dayReturnPrice;
  c.lastUseDay = s.lastUseDay;
  c.takingsToday = s.takingsToday;
  c.takingsLastDay = s.takingsLastDay;
  std::memcpy(c.returnsLog, s.returnsLog, sizeof s.returnsLog);
  std::memcpy(c.rentalsLog, s.rentalsLog, sizeof s.rentalsLog);
  std::memcpy(c.counters, s.counters, sizeof s.counters);
  std::memcpy(c.settings64, s.settings64, sizeof s.settings64);
  c.transactionNumber = s.transactionNumber;
  c.returnAllItems = s.returnAllItems;
  c.currencySymbol = Bounded(s.currencySymbol, sizeof s.currencySymbol);
  std::memcpy(&c.dailySpare, s.dailySpare, sizeof s.dailySpare);
  std::memcpy(c.categoryCodes2, s.categoryCodes2AndFormat, sizeof c.categoryCodes2);
  // Starts right after the codes, at the offset where MakeConfigSnapshot put the format; both
  // derive it from the size of categoryCodes2.
  c.filmFormat = Bounded(s.categoryCodes2AndFormat + sizeof c.categoryCodes2,
                         sizeof s.categoryCodes2AndFormat - sizeof c.categoryCodes2);
  std::memcpy(c.dayFigures, s.dayFigures, sizeof s.dayFigures);
  for (std::size_t i = 0; i < 20; ++i) c.operatorNames2[i] = Bounded(s.operatorNames2 + 20 * i, 20);
  for (std::size_t i = 0; i <= store::kOperators; ++i)
    c.operatorPasswords[i] = Bounded(s.operatorPasswords + 9 * i, 9);
  std::memcpy(c.operatorPasswordsSpare, s.operatorPasswords + sizeof c.operatorPasswords,
              sizeof c.operatorPasswordsSpare);
  // The cast through an unsigned byte keeps versions above 127 intact where char is signed: 200 is
  // stored as -56 and comes back as 200.
  c.operatorSetupVersion = static_cast<std::uint8_t>(s.operatorPasswords[399]);
  std::memcpy(c.customReceipt, s.customReceipt, sizeof s.customReceipt);
  std::memcpy(c.bandDays, s.bandDays, sizeof s.bandDays);
  std::memcpy(c.spare1, s.spare1, sizeof s.spare1);
  c.printerName = Bounded(s.printerName, sizeof s.printerName);
  c.printerDriver = Bounded(s.printerDriver, sizeof s.printerDriver);
  c.tillPrinterOn = Bounded(s.tillPrinterOn, sizeof s.tillPrinterOn);
  c.currentOperator = s.currentOperator;
  for (std::size_t i = 0; i < 10; ++i) c.operatorNames1[i] = Bounded(s.operatorNames1 + 30 * i, 30);
  std::memcpy(c.spare4, s.spare4, sizeof s.spare4);
  std::memcpy(c.spare5, s.spare5, sizeof s.spare5);
  c.receiptFooter = Bounded(s.receiptFooter, sizeof s.receiptFooter);
  // The bound of 10 matters when tax 1 fills its area, since tax 2 follows with no zero between
  // them.
  c.tax1Description = Bounded(s.taxDescriptions, 10);
  c.tax2Description = Bounded(s.taxDescriptions + 10, 12);
  std::memcpy(c.spare6, s.spare6, sizeof s.spare6);
  std::memcpy(c.options, s.options, sizeof s.options);
  std::memcpy(c.spare7, s.spare7, sizeof s.spare7);
  std::memcpy(c.spare8, s.spare8, sizeof s.spare8);
}

std::uint32_t CheckClientRequest(std::uint16_t opnum, std::span<const std::uint8_t> stub) {
  // Tested before the cast to ClientOp, so the switch sees only 0 to 8; operation 9 is answered
  // with the range fault whatever its stub holds.
  if (opnum > kLastClientOp) return rpc::kFaultOpRange;
  bool ok = true;
  switch (static_cast<ClientOp>(opnum)) {
    case ClientOp::FilmLookup:
      // The value read is thrown away, and Call reads it again. The layout and type in each case
      // must match those used there, or Call could dereference an empty optional.
      ok = FromWire<FilmKey>(kFilmKeyLayout, stub).has_value();
      break;
    case ClientOp::MemberLookup:
      ok = FromWire<MemberKey>(kMemberKeyLayout, stub).has_value();
      break;
    // These two take no argument, so their stub is not looked at.
    case ClientOp::Settings:
    case ClientOp::NextMemberNumber:
      break;
    case ClientOp::FetchFile:
      ok = FromWire<FileChunk>(kFileChunkLayout, stub).has_value();
      break;
    case ClientOp::AddMember:
    case ClientOp::AmendMember:
      ok = FromWire<ClientMemberImage>(kMemberRecordLayout, stub).has_value();
      break;
    case ClientOp::ClientRental:
      ok = FromWire<counter::ClientRentalRequest>(kClientRentalLayout, stub).has_value();
      break;
    case ClientOp::ClientReturn:
      ok = FromWire<counter::ClientReturnRequest>(kClientReturnLayout, stub).has_value();
      break;
  }
  return ok ? 0 : rpc::kFaultBadStubData;
}

}  // namespace kv::net
