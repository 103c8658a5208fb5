// The e-mailed report's settings: kvmail.cfg, 560 bytes read and written at once, and the
// "Email target" dialog that edits them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "store/fixed_text.h"
#include "store/shop.h"

namespace kv::net {

inline constexpr std::string_view kMailSettingsFile = "kvmail.cfg";

struct MailSettings {
  std::uint8_t reserved[320];         // zero when the file is first made
  store::FixedText<80> smtpServer;    // host name or dotted address of the mail server
  store::FixedText<80> target;        // the one recipient
  store::FixedText<80> reservedText;  // empty when the file is first made
};

static_assert(sizeof(MailSettings) == 560 && alignof(MailSettings) == 1);
static_assert(offsetof(MailSettings, reserved) == 0);
static_assert(offsetof(MailSettings, smtpServer) == 320);
static_assert(offsetof(MailSettings, target) == 400);
static_assert(offsetof(MailSettings, reservedText) == 480);

// A block of zeros: no server, no target.
MailSettings EmptyMailSettings();

// The whole file; nothing when it is missing or not 560 bytes long.
[[nodiscard]] std::optional<MailSettings> LoadMailSettings(store::Shop& shop);
// Replaces the file whole (through a temporary file); false when it cannot be written.
[[nodiscard]] bool SaveMailSettings(store::Shop& shop, const MailSettings& settings);

// "Email setup": the "Email target" dialog over the file's block. The block as written, or
// nothing when the clerk cancelled or the file could not be written (the message was shown).
std::optional<MailSettings> EmailSetup(store::Shop& shop);

}  // namespace kv::net
