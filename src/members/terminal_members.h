// Members added and amended from outside the clerk's forms: by a counter terminal, with the
// fields a terminal may set; loans, balance, histories and the photo flag stay the shop's.
#pragma once

#include <cstdint>

#include "store/member_record.h"
#include "store/shop.h"

namespace kv::members {

// The answers of an add or an amend, as the terminals hear them.
namespace member_code {
inline constexpr std::int32_t kDone = 0;
inline constexpr std::int32_t kOutOfRange = 2;
inline constexpr std::int32_t kInUseOrMissing = 3;  // add: in use; amend: not found
inline constexpr std::int32_t kFileError = 4;
inline constexpr std::int32_t kWriteFailed = 8;
}  // namespace member_code

// A new member with the request's number and personal fields, and its starting figures.
[[nodiscard]] std::int32_t AddMember(store::Shop& shop, const store::MemberRecord& request);
// The personal fields of the member on file.
[[nodiscard]] std::int32_t AmendMember(store::Shop& shop, const store::MemberRecord& request);

}  // namespace kv::members
