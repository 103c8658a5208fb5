// The wire form of every structure: where each member lands, the zero alignment gaps, and the
// round trip back to the packed image.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "net/client_wire.h"
#include "net/rpc/pdu.h"

namespace kv::net {
namespace {

// A packed image whose byte i is (i % 251) + 1: never zero, so gaps stand out.
template <typename T>
T Patterned() {
  T value;
  auto* p = reinterpret_cast<std::uint8_t*>(&value);
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(i % 251 + 1);
  return value;
}

struct Placement {
  std::size_t packed, wire, size;
};

// Checks the wire image: each (packed offset -> wire offset, size) run copied, everything else 0.
void ExpectWire(const std::vector<std::uint8_t>& wire, const std::uint8_t* packed,
                std::size_t wireSize, const std::vector<Placement>& runs) {
  ASSERT_EQ(wire.size(), wireSize);
  std::vector<bool> covered(wireSize, false);
  for (const Placement& r : runs) {
    for (std::size_t i = 0; i < r.size; ++i) {
      ASSERT_EQ(wire[r.wire + i], packed[r.packed + i]) << "packed " << r.packed + i;
      covered[r.wire + i] = true;
    }
  }
  for (std::size_t i = 0; i < wireSize; ++i)
    if (!covered[i]) {
      EXPECT_EQ(wire[i], 0) << "gap byte " << i;
    }
}

TEST(WireForm, FilmRecordIs264BytesWithItsGaps) {
  auto film = Patterned<store::FilmRecord>();
  auto wire = ToWire(kFilmRecordLayout, film);
  // Up to spareByte nothing moves; the long chargeBand at 169 goes to 172, and so on.
  ExpectWire(wire, reinterpret_cast<const std::uint8_t*>(&film), 264,
             {{0, 0, 169},       // number .. spareByte
              {169, 172, 4},     // chargeBand
              {173, 176, 11},    // datePurchased
              {184, 188, 4},     // cost
              {188, 192, 4},     // rentalCount
              {192, 196, 4},     // totalRevenue
              {196, 200, 16},    // lastRental
              {212, 216, 8},     // onLoanTo
              {220, 224, 16},    // dueBack
              {236, 240, 24}});  // lastRenters
  auto back = FromWire<store::FilmRecord>(kFilmRecordLayout, wire);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(&*back, &film, sizeof film), 0);
}

TEST(WireForm, MemberRecordIs1457BytesEndingWithTheLowByteOfHasPhoto) {
  auto member = Patterned<ClientMemberImage>();
  auto wire = ToWire(kMemberRecordLayout, member);
  ExpectWire(wire, member.bytes, 1457,
             {{0, 0, 406},        // number .. social
              {406, 408, 148},    // totalRented .. lastReturned, two bytes on
              {554, 560, 80},     // lastItems
              {634, 640, 320},    // lastItemsRented, lastItemsReturned
              {954, 960, 8},      // balance, transactionTotal
              {962, 968, 8},      // transactionOpen
              {970, 976, 160},    // onLoan, previousItems
              {1130, 1136, 320},  // onLoanRented, onLoanDue
              {1450, 1456, 1}});  // hasPhoto, low byte
  auto back = FromWire<ClientMemberImage>(kMemberRecordLayout, wire);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(back->bytes, member.bytes, sizeof member.bytes), 0);
}

TEST(WireForm, ConfigSnapshotIs9808Bytes) {
  auto snapshot = Patterned<ConfigSnapshot>();
  auto wire = ToWire(kConfigSnapshotLayout, snapshot);
  ExpectWire(wire, reinterpret_cast<const std::uint8_t*>(&snapshot), 9808,
             {{0, 0, 1782},          // heading .. currencySymbol
              {1782, 1784, 8},       // dailySpare as two longs
              {1790, 1792, 40},      // category codes 10-18 and the film format
              {1830, 1832, 3840},    // dayFigures .. currentOperator's predecessors
              {5670, 5672, 8},       // currentOperator
              {5678, 5680, 4128}});  // zero area .. spare8
  auto back = FromWire<ConfigSnapshot>(kConfigSnapshotLayout, wire);
  ASSERT_TRUE(back);
  EXPECT_EQ(std::memcmp(&*back, &snapshot, sizeof snapshot), 0);
}

// The keys, the file chunk and the two client requests are aligned as packed.
TEST(WireForm, KeysChunkAndRequestsMatchTheirPackedImages) {
  auto check = [](rpc::NdrLayout layout, const auto& value, std::size_t size) {
    auto wire = ToWire(layout, value);
    ASSERT_EQ(wire.size(), size);
    EXPECT_EQ(std::memcmp(wire.data(), &value, size), 0);
  };
  check(kFilmKeyLayout, Patterned<FilmKey>(), 38);
  check(kMemberKeyLayout, Patterned<MemberKey>(), 46);
  check(kFileChunkLayout, Patterned<FileChunk>(), 2044);
  check(kClientRentalLayout, Patterned<counter::ClientRentalRequest>(), 668);
  check(kClientReturnLayout, Patterned<counter::ClientReturnRequest>(), 612);
}

TEST(WireForm, ShortStubsAreRefused) {
  std::vector<std::uint8_t> stub(263, 1);
  EXPECT_FALSE(FromWire<store::FilmRecord>(kFilmRecordLayout, stub));
  EXPECT_EQ(CheckClientRequest(0, std::vector<std::uint8_t>(37)), rpc::kFaultBadStubData);
  EXPECT_EQ(CheckClientRequest(0, std::vector<std::uint8_t>(38)), 0u);
  EXPECT_EQ(CheckClientRequest(2, {}), 0u);
  EXPECT_EQ(CheckClientRequest(5, std::vector<std::uint8_t>(1456)), rpc::kFaultBadStubData);
  EXPECT_EQ(CheckClientRequest(7, std::vector<std::uint8_t>(668)), 0u);
  EXPECT_EQ(CheckClientRequest(8, std::vector<std::uint8_t>(611)), rpc::kFaultBadStubData);
  EXPECT_EQ(CheckClientRequest(9, std::vector<std::uint8_t>(100)), rpc::kFaultOpRange);
}

TEST(WireForm, SnapshotCopiesTextsUpToTheirZeroAndPlacesEveryArea) {
  store::StoreHeading heading{};
  heading.lines[0] = "KAVENDO VIDEO";
  store::ConfigRecord c{};
  std::memset(&c, 0, sizeof c);
  c.returnDeadline = "20:00";
  c.SetCategoryCode(1, "ACT");
  c.SetCategoryCode(10, "KID");
  c.filmFormat = "VHS";
  c.gameFormat = "PLAY";
  c.closedDay = 1;
  c.rentalPrice[7] = 350;
  c.dayReturnPrice = 99;
  c.takingsToday = 12.5f;
  c.rentalsLog[0] = 7;
  c.settings64[59] = 123;
  c.dailySpare = 0x0102030405060708LL;
  c.DayFigure(480) = 4.0f;
  c.SetOperatorName(1, "Administrator");
  c.SetOperatorName(11, "Associate 11");
  c.SetOperatorPassword(1, "1234");
  c.operatorSetupVersion = 2;
  c.tillPrinterOn = "AB";
  c.tillPrinterOff = "CD";  // not part of the copy
  c.currentOperator = 3;
  c.tax1Description = "VAT";
  c.tax2Description = "LOCAL";
  c.options[199] = 5;
  c.spare8[199] = 2.0f;

  ConfigSnapshot s = MakeConfigSnapshot(heading, c);
  auto bytes = reinterpret_cast<const char*>(&s);
  EXPECT_STREQ(bytes + 0, "KAVENDO VIDEO");
  EXPECT_EQ(bytes[60], 0);
  EXPECT_STREQ(bytes + 480, "20:00");
  EXPECT_EQ(std::string(bytes + 489, 3), "ACT");
  EXPECT_EQ(s.closedDay, 1);
  EXPECT_EQ(s.rentalPrice[7], 350);
  EXPECT_EQ(s.dayReturnPrice, 99);
  EXPECT_FLOAT_EQ(s.takingsToday, 12.5f);
  EXPECT_EQ(s.rentalsLog[0], 7);
  EXPECT_EQ(s.settings64[59], 123);
  EXPECT_EQ(std::string(bytes + 1790, 3), "KID");
  EXPECT_STREQ(bytes + 1817, "VHS");
  EXPECT_EQ(bytes[1821], 0);  // the game format is not copied
  EXPECT_FLOAT_EQ(s.dayFigures[479], 4.0f);
  EXPECT_STREQ(bytes + 3750, "Associate 11");
  EXPECT_STREQ(bytes + 4150 + 9, "1234");
  EXPECT_EQ(bytes[4549], 2);
  EXPECT_STREQ(bytes + 5470, "AB");
  EXPECT_EQ(bytes[5472], 0);
  EXPECT_EQ(s.currentOperator, 3);
  EXPECT_STREQ(bytes + 5718, "Administrator");
  EXPECT_STREQ(bytes + 6352, "VAT");
  EXPECT_STREQ(bytes + 6362, "LOCAL");
  EXPECT_EQ(s.options[199], 5);
  EXPECT_FLOAT_EQ(s.spare8[199], 2.0f);
}

// The PDUs this server sends, byte for byte.
TEST(WireForm, FaultAndResponseHeaders) {
  std::vector<std::uint8_t> fault;
  rpc::BuildFault(fault, 0x11223344, 1, rpc::kFaultBadStubData, true);
  const std::vector<std::uint8_t> expectedFault = {5, 0,    3,    0x23, 0x10, 0, 0, 0, 32, 0, 0,
                                                   0, 0x44, 0x33, 0x22, 0x11, 0, 0, 0, 0,  1, 0,
                                                   0, 0,    0xf7, 6,    0,    0, 0, 0, 0,  0};
  EXPECT_EQ(fault, expectedFault);

  std::vector<std::uint8_t> response;
  std::vector<std::uint8_t> stub = {1, 2, 3, 4};
  rpc::BuildResponse(response, 7, 0, stub, 5840);
  const std::vector<std::uint8_t> expectedResponse = {5, 0, 2, 3, 0x10, 0, 0, 0, 28, 0, 0, 0, 7, 0,
                                                      0, 0, 4, 0, 0,    0, 0, 0, 0,  0, 1, 2, 3, 4};
  EXPECT_EQ(response, expectedResponse);

  // The interface and transfer syntax identifiers as they travel.
  const std::vector<std::uint8_t> iface = {0x7a, 0xde, 0x43, 0xd1, 0x51, 0x81, 0x2a, 0x49,
                                           0x88, 0xf0, 0x7e, 0x50, 0x9c, 0x7e, 0xbb, 0x66};
  EXPECT_TRUE(std::equal(iface.begin(), iface.end(), rpc::ClientInterfaceId().uuid.bytes.begin()));
  EXPECT_EQ(rpc::FormatUuid(rpc::NdrTransferSyntax().uuid), "8a885d04-1ceb-11c9-9fe8-08002b104860");
}

}  // namespace
}  // namespace kv::net
