/*
 * Loads, edits and saves the fixed-size block that tells the report where to go. EmailSetup reads
 * the block, or starts from zeros, runs the dialog over a copy, and writes the whole block back
 * only after OK. The data mutex is held for each file access on its own, not while the dialog is
 * open.
 */
#include "net/mail/mail_settings.h"

#include <cstring>
#include <string>

#include "store/data_file.h"
#include "store/data_mutex.h"
#include "ui/captions.h"
#include "ui/form.h"

namespace kv::net {

namespace {

// One less than the 80 bytes of smtpServer and target, so a full entry still leaves a byte over.
constexpr int kEntryLimit = 79;

constexpr std::string_view kExplanation =
    "The SMTP server is the name of the mail server of your internet service provider: your "
    "mail program keeps it among the settings of your mail account (outgoing mail server). "
    "The target email is the address the report is sent to, in the usual form "
    "user@domain.";

}  // namespace

MailSettings EmptyMailSettings() {
  MailSettings settings;
  std::memset(&settings, 0, sizeof settings);
  return settings;
}

std::optional<MailSettings> LoadMailSettings(store::Shop& shop) {
  std::optional<std::string> bytes;
  {
    store::DataLock lock(shop.dataMutex);
    bytes = store::ReadWholeFile(shop.dataDir, kMailSettingsFile);
  }
  // The size must match exactly: the copy below takes 560 bytes, so a file of 559 would be read
  // past its end. Such a file counts as no settings.
  if (!bytes || bytes->size() != sizeof(MailSettings)) return std::nullopt;
  MailSettings settings;
  std::memcpy(&settings, bytes->data(), sizeof settings);
  return settings;
}

bool SaveMailSettings(store::Shop& shop, const MailSettings& settings) {
  store::DataLock lock(shop.dataMutex);
  return store::WriteWholeFile(shop.dataDir, kMailSettingsFile, &settings, sizeof settings);
}

std::optional<MailSettings> EmailSetup(store::Shop& shop) {
  MailSettings settings = LoadMailSettings(shop).value_or(EmptyMailSettings());

  ui::Form form;
  form.id = "SMTP";
  form.caption = "Email target";
  // Addresses and host names keep the case typed.
  auto entry = [&form](std::string id, std::string label, std::string text) {
    ui::Field f;
    f.id = std::move(id);
    f.label = std::move(label);
    f.text = std::move(text);
    f.limit = kEntryLimit;
    form.Add(std::move(f));
  };
  entry("server", "SMTP server", settings.smtpServer.Str());
  entry("target", "Target email", settings.target.Str());
  ui::Field note;
  note.id = "note";
  note.kind = ui::FieldKind::Label;
  note.text = std::string(kExplanation);
  note.width = 50;
  form.Add(note);
  form.AddOkCancel();
  form.focus = "server";

  if (shop.ui.Run(form) != "ok") return std::nullopt;
  // Only these two fields change, so the reserved bytes go back to the file as they were loaded.
  settings.smtpServer = ui::Typed(form, "server");
  settings.target = ui::Typed(form, "target");
  if (!SaveMailSettings(shop, settings)) {
    shop.ui.Message("Unable to create KVMAIL.CFG", ui::kProblem);
    return std::nullopt;
  }
  return settings;
}

}  // namespace kv::net
