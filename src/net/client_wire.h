// The structures exchanged with client terminals: packed images with fixed layouts, each
// described once as its NDR member sequence, from which the wire form is derived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "counter/client_transactions.h"
#include "net/rpc/ndr.h"
#include "store/config_record.h"
#include "store/film_record.h"
#include "store/member_record.h"

namespace kv::net {

using rpc::Ndr;
using rpc::NdrMember;

struct FilmKey {
  store::I64 number;
  char text[30];
};
static_assert(sizeof(FilmKey) == 38 && alignof(FilmKey) == 1);

struct MemberKey {
  store::I64 number;
  char text[30];  // last-name pattern or number text
  char firstNamePattern[8];
};
static_assert(sizeof(MemberKey) == 46 && alignof(MemberKey) == 1);

struct FileChunk {
  char name[40];
  store::I32 offset;
  std::uint8_t data[2000];
};
static_assert(sizeof(FileChunk) == 2044 && alignof(FileChunk) == 1);

// The member record as exchanged: the first 1451 bytes of MemberRecord.
struct ClientMemberImage {
  std::uint8_t bytes[store::kClientMemberBytes];
};

// The store heading and the configuration record as the terminals read them.
struct ConfigSnapshot {
  char headingLines[8][60];  // lines 1-6 of the heading, then two empty texts
  char returnDeadline[6];
  char categoryCodes1[30];
  store::I32 closedDay;
  store::I32 rentalPrice[8];
  store::I32 dayReturnPrice;
  store::I32 lastUseDay;
  store::F32 takingsToday;
  store::F32 takingsLastDay;
  store::I64 returnsLog[20];
  store::I64 rentalsLog[20];
  store::I32 counters[100];
  store::I64 settings64[60];
  store::I32 transactionNumber;
  store::I32 returnAllItems;
  char currencySymbol[6];
  store::I32 dailySpare[2];
  char categoryCodes2AndFormat[40];
  store::F32 dayFigures[480];
  char operatorNames2[400];
  char operatorPasswords[400];  // followed by the operator setup version in the last byte
  store::I32 customReceipt[20];
  std::uint8_t bandDays[200];
  store::I32 spare1[60];
  char printerName[200];
  char printerDriver[200];
  char tillPrinterOn[200];
  store::I64 currentOperator;
  store::I32 zero[10];
  char operatorNames1[300];
  store::I32 spare4[10];
  store::F32 spare5[10];
  char receiptFooter[254];
  char taxDescriptions[254];  // tax 1 at 0, tax 2 at 10
  store::I32 spare6[200];
  store::I32 options[200];
  store::F32 spare7[200];
  store::F32 spare8[200];
};
static_assert(sizeof(ConfigSnapshot) == 9806 && alignof(ConfigSnapshot) == 1);
static_assert(offsetof(ConfigSnapshot, returnDeadline) == 480);
static_assert(offsetof(ConfigSnapshot, closedDay) == 516);
static_assert(offsetof(ConfigSnapshot, returnsLog) == 568);
static_assert(offsetof(ConfigSnapshot, settings64) == 1288);
static_assert(offsetof(ConfigSnapshot, currencySymbol) == 1776);
static_assert(offsetof(ConfigSnapshot, categoryCodes2AndFormat) == 1790);
static_assert(offsetof(ConfigSnapshot, dayFigures) == 1830);
static_assert(offsetof(ConfigSnapshot, operatorPasswords) == 4150);
static_assert(offsetof(ConfigSnapshot, bandDays) == 4630);
static_assert(offsetof(ConfigSnapshot, printerName) == 5070);
static_assert(offsetof(ConfigSnapshot, currentOperator) == 5670);
static_assert(offsetof(ConfigSnapshot, operatorNames1) == 5718);
static_assert(offsetof(ConfigSnapshot, receiptFooter) == 6098);
static_assert(offsetof(ConfigSnapshot, taxDescriptions) == 6352);
static_assert(offsetof(ConfigSnapshot, spare6) == 6606);
static_assert(offsetof(ConfigSnapshot, options) == 7406);
static_assert(offsetof(ConfigSnapshot, spare8) == 9006);

// Operation numbers.
enum class ClientOp : std::uint16_t {
  FilmLookup = 0,
  MemberLookup = 1,
  Settings = 2,
  NextMemberNumber = 3,
  FetchFile = 4,
  AddMember = 5,
  AmendMember = 6,
  ClientRental = 7,
  ClientReturn = 8,
};
inline constexpr std::uint16_t kLastClientOp = 8;

// 0 when the request stub of an operation can be read; else the fault status to answer with
// (operation range, or bad stub data). Nothing is run.
std::uint32_t CheckClientRequest(std::uint16_t opnum, std::span<const std::uint8_t> stub);

// --- member sequences ------------------------------------------------------------------------

inline constexpr NdrMember kFilmKeyLayout[] = {{Ndr::Hyper}, {Ndr::Char, 30}};

inline constexpr NdrMember kMemberKeyLayout[] = {{Ndr::Hyper}, {Ndr::Char, 30}, {Ndr::Char, 8}};

inline constexpr NdrMember kFilmRecordLayout[] = {
    {Ndr::Hyper},    {Ndr::Char, 40}, {Ndr::Char, 4},  {Ndr::Char, 3},  {Ndr::Char, 4},
    {Ndr::Char, 20}, {Ndr::Char, 20}, {Ndr::Char, 20}, {Ndr::Char, 40}, {Ndr::Char, 10},
    {Ndr::Long},     {Ndr::Char, 11}, {Ndr::Float},    {Ndr::Long},     {Ndr::Float},
    {Ndr::Char, 16}, {Ndr::Hyper},    {Ndr::Char, 16}, {Ndr::Hyper, 3},
};

inline constexpr NdrMember kMemberRecordLayout[] = {
    {Ndr::Hyper},    {Ndr::Char, 6},   {Ndr::Char, 8},   {Ndr::Char, 30},  {Ndr::Char, 30},
    {Ndr::Char, 30}, {Ndr::Char, 30},  {Ndr::Char, 10},  {Ndr::Char, 20},  {Ndr::Char, 20},
    {Ndr::Long},     {Ndr::Char, 20},  {Ndr::Char, 30},  {Ndr::Char, 40},  {Ndr::Char, 30},
    {Ndr::Char, 30}, {Ndr::Char, 30},  {Ndr::Char, 30},  {Ndr::Long, 2},   {Ndr::Char, 40},
    {Ndr::Char, 40}, {Ndr::Float},     {Ndr::Char, 12},  {Ndr::Char, 12},  {Ndr::Char, 16},
    {Ndr::Char, 16}, {Ndr::Hyper, 10}, {Ndr::Char, 160}, {Ndr::Char, 160}, {Ndr::Float, 2},
    {Ndr::Hyper},    {Ndr::Hyper, 10}, {Ndr::Hyper, 10}, {Ndr::Char, 160}, {Ndr::Char, 160},
    {Ndr::Small},
};

inline constexpr NdrMember kConfigSnapshotLayout[] = {
    {Ndr::Char, 480}, {Ndr::Char, 6},   {Ndr::Char, 30},  {Ndr::Long, 10},   {Ndr::Long},
    {Ndr::Float, 2},  {Ndr::Hyper, 20}, {Ndr::Hyper, 20}, {Ndr::Long, 100},  {Ndr::Hyper, 60},
    {Ndr::Long, 2},   {Ndr::Char, 6},   {Ndr::Long, 2},   {Ndr::Char, 40},   {Ndr::Float, 480},
    {Ndr::Char, 800}, {Ndr::Long, 20},  {Ndr::Char, 200}, {Ndr::Long, 60},   {Ndr::Char, 600},
    {Ndr::Hyper},     {Ndr::Long, 10},  {Ndr::Char, 300}, {Ndr::Long, 10},   {Ndr::Float, 10},
    {Ndr::Char, 508}, {Ndr::Long, 200}, {Ndr::Long, 200}, {Ndr::Float, 200}, {Ndr::Float, 200},
};

inline constexpr NdrMember kFileChunkLayout[] = {{Ndr::Char, 40}, {Ndr::Long}, {Ndr::Char, 2000}};

inline constexpr NdrMember kClientRentalLayout[] = {
    {Ndr::Char, 512}, {Ndr::Hyper},    {Ndr::Hyper, 10}, {Ndr::Long, 10},
    {Ndr::Long},      {Ndr::Float, 4}, {Ndr::Long, 2},
};

inline constexpr NdrMember kClientReturnLayout[] = {
    {Ndr::Char, 512},
    {Ndr::Hyper},
    {Ndr::Hyper, 10},
    {Ndr::Float, 3},
};

static_assert(rpc::PackedSize(kFilmKeyLayout) == sizeof(FilmKey));
static_assert(rpc::PackedSize(kMemberKeyLayout) == sizeof(MemberKey));
static_assert(rpc::PackedSize(kFilmRecordLayout) == sizeof(store::FilmRecord));
static_assert(rpc::PackedSize(kMemberRecordLayout) == store::kClientMemberBytes);
static_assert(rpc::PackedSize(kConfigSnapshotLayout) == sizeof(ConfigSnapshot));
static_assert(rpc::PackedSize(kFileChunkLayout) == sizeof(FileChunk));
static_assert(rpc::PackedSize(kClientRentalLayout) == sizeof(counter::ClientRentalRequest));
static_assert(rpc::PackedSize(kClientReturnLayout) == sizeof(counter::ClientReturnRequest));

static_assert(rpc::WireSize(kFilmRecordLayout) == 264);
static_assert(rpc::WireSize(kMemberRecordLayout) == 1457);
static_assert(rpc::WireSize(kConfigSnapshotLayout) == 9808);

// --- both directions ---------------------------------------------------------------------

template <typename T>
void Marshal(rpc::NdrLayout layout, const T& packed, std::vector<std::uint8_t>& out) {
  rpc::NdrWriter(out).Struct(layout, &packed);
}

template <typename T>
std::vector<std::uint8_t> ToWire(rpc::NdrLayout layout, const T& packed) {
  std::vector<std::uint8_t> out;
  Marshal(layout, packed, out);
  return out;
}

// Reads one structure from a stub; nothing when the stub is too short.
template <typename T>
std::optional<T> FromWire(rpc::NdrLayout layout, std::span<const std::uint8_t> stub) {
  T value{};
  rpc::NdrReader reader(stub);
  if (!reader.Struct(layout, &value)) return std::nullopt;
  return value;
}

// The member record as a terminal sees it, and back (the bytes past 1451 are zero).
ClientMemberImage ClientImageOf(const store::MemberRecord& member);
store::MemberRecord MemberFromClientImage(const ClientMemberImage& image);

// The snapshot of the heading and the configuration.
ConfigSnapshot MakeConfigSnapshot(const store::StoreHeading& heading,
                                  const store::ConfigRecord& config);
// A terminal's side: the snapshot back into the heading and the configuration. What the
// snapshot does not carry keeps its value in `config`.
void ReadConfigSnapshot(const ConfigSnapshot& snapshot, store::StoreHeading& heading,
                        store::ConfigRecord& config);

}  // namespace kv::net
