/*
 * Shows, prints and purges the shop's operations log and sets its capacity. The display reads the
 * log in parts of fixed size by byte offset. Printing loads the whole file at page 1 and walks
 * through it line by line, with a position that carries over from page to page; the print commands
 * differ only in the log and the starting day they pass on. Files and settings are reached under
 * the data lock, which is released before a message or window appears.
 */
#include "reports/log_views.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "printing/print_job.h"
#include "store/data_file.h"
#include "store/journal.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/settings_entry.h"
#include "store/time_stamp.h"
#include "ui/captions.h"
#include "ui/form.h"
#include "ui/text.h"

namespace kv::reports {

using store::DataFile;
using store::DataLock;

namespace {
constexpr std::size_t kLineBytes = 253;

// Reads one part of bun4.dat under the lock; nothing when the file cannot be opened.
std::optional<std::string> ReadLogPart(store::Shop& shop, std::int64_t offset) {
  DataLock lock(shop.dataMutex);
  auto file = DataFile::Open(shop.files, shop.dataDir, store::kLogFile, DataFile::Mode::Create);
  if (!file) return std::nullopt;
  std::string part(kLogDisplayPart, '\0');
  std::int64_t n = file->ReadSome(offset, part.data(), part.size());
  if (n < 0) return std::nullopt;
  // The last part of the log is shorter than the buffer; cutting off the unread rest also lets
  // DisplayLog see that no full part was read.
  part.resize(static_cast<std::size_t>(n));
  return part;
}

enum class LogSource { Current, Old };

// The whole print of one log: every copy starts again from page 1.
class LogPrint {
 public:
  LogPrint(store::Shop& shop, LogSource source, std::optional<std::string> day)
      : shop_(shop), source_(source), day_(std::move(day)) {}

  // Draws one page and raises pageNumber only when the page is full. After the end of the log or a
  // failed start the number stays as it was.
  void DrawPage(ui::Canvas& canvas, int& pageNumber) {
    const ui::Size page = canvas.PageSize();
    // The font is sized as a fraction of the page, so the layout is alike at any resolution.
    canvas.SelectFont(ui::FontSpec{page.height / 80, page.width / 80});
    const int height = canvas.TextHeight();
    const ui::LocalTime now = shop_.clock.Now();
    const std::string site(store::HeadingSnapshot(shop_).SiteName());
    canvas.Text(0, height,
                ui::Format("%s Log file: %02d/%02d/%d      Page: %d", site.c_str(), now.day,
                           now.month, now.year, pageNumber));
    // Page 1 loads the log and resets the position. The heading is already drawn, so a failed
    // start leaves a page with the heading alone.
    if (pageNumber == 1 && !Start()) return;

    for (int row = 2;; ++row) {
      // Tested before each line, so a log whose last line just fills a page gets one more page
      // with only the heading and "End output.".
      if (pos_ >= log_.size()) {
        canvas.Text(0, (row + 1) * height, "End output.");
        return;
      }
      canvas.Text(0, row * height, NextLogLine(log_, pos_));
      // Checked after the line is drawn, with 2 units to spare for each row. With a text height of
      // 10 and a page of 800, row 66 is the last, since 12 x 67 = 804.
      if ((height + 2) * (row + 1) > page.height) break;
    }
    ++pageNumber;
  }

 private:
  // Reads the log and finds where the print begins; false when nothing more is printed.
  bool Start() {
    // Cleared so that a further copy reads the file again and starts from its beginning.
    pos_ = 0;
    log_.clear();
    {
      DataLock lock(shop_.dataMutex);
      auto text =
          store::ReadWholeFile(shop_.files, shop_.dataDir,
                               source_ == LogSource::Old ? store::kOldLogFile : store::kLogFile);
      if (!text) {
        lock.Release();
        shop_.ui.Message("Unable to open file.", ui::kProblem);
        return false;
      }
      log_ = std::move(*text);
    }
    if (!day_) return true;
    pos_ = FindLogDay(log_, *day_);
    if (pos_ == std::string::npos) {
      shop_.ui.Message("Please check 'old log file' for prior operations",
                       "Problem, no transactions found for that date");
      return false;
    }
    return true;
  }

  store::Shop& shop_;
  LogSource source_;
  std::optional<std::string> day_;
  std::string log_;
  std::size_t pos_ = 0;
};

void PrintLog(store::Shop& shop, LogSource source, std::optional<std::string> day) {
  // The drawing function refers to this local object, which carries the log and the position
  // across all pages of the job.
  LogPrint print(shop, source, std::move(day));
  printing::PagedPrintJob(
      shop, [&](ui::Canvas& canvas, int& pageNumber) { print.DrawPage(canvas, pageNumber); });
}

}  // namespace

std::size_t FindLogDay(std::string_view log, std::string_view day) {
  // A text of any other length than DD/MM/YYYY cannot match the ten bytes compared below.
  if (day.size() != 10) return std::string_view::npos;
  // Compared after each byte read from the 13th on; the hour stands 16 bytes before the end.
  for (std::size_t end = 13; end <= log.size(); ++end) {
    // The result points at the time in front of the date: "09:05 14/03/2024" at the start of the
    // log ends at 16 and gives 0. A match that ends at 13 to 15 also gives 0, as the unsigned
    // subtraction would wrap around. The first match wins, so printing runs from that day's first
    // entry.
    if (log.compare(end - 10, 10, day) == 0) return end >= 16 ? end - 16 : 0;
  }
  return std::string_view::npos;
}

// Returns the text up to the next carriage return and moves pos past it. For "AB\r\nCD\r" the
// first call gives "AB" and leaves pos at 3; the second drops the line feed and gives "CD". A line
// with more than 253 kept characters goes on in the next call.
std::string NextLogLine(std::string_view log, std::size_t& pos) {
  std::string line;
  while (pos < log.size() && line.size() < kLineBytes) {
    const auto byte = static_cast<unsigned char>(log[pos++]);
    if (byte == '\r') break;
    // Control bytes below 31 are dropped and do not count towards the line's length, though pos
    // still moves past them.
    if (byte >= 31 && byte <= 127) line += static_cast<char>(byte);
  }
  return line;
}

void DisplayLog(store::Shop& shop) {
  std::int64_t offset = 0;
  auto part = ReadLogPart(shop, offset);
  if (!part) {
    shop.ui.Message("Data file: bun4.dat.", ui::kProblem);
    return;
  }
  ui::Form form;
  form.id = "LogDisplay";
  form.caption = "Kavendo log";
  ui::Field text;
  text.id = "detail";
  text.kind = ui::FieldKind::MultiLine;
  text.readOnly = true;
  text.group = " Detail:";
  form.Add(std::move(text));
  form.AddButton("ok", "OK", true);
  form.AddButton("next", "Next");

  auto show = [&](std::string content) {
    form["detail"].text = std::move(content);
    // Next is offered only after a full part. When the log ends exactly at a part's end, Next
    // leads to an empty text and then disappears.
    form.FindButton("next")->visible = form["detail"].text.size() >= kLogDisplayPart;
  };
  show(std::move(*part));
  form.onButton = [&](ui::Form&, const ui::Button& button) {
    // Next returns false after showing another part; the other button and a failed read return
    // true.
    if (button.id != "next") return true;
    offset += static_cast<std::int64_t>(kLogDisplayPart);
    auto next = ReadLogPart(shop, offset);
    if (!next) {
      shop.ui.Message("Data file: bun4.dat.", ui::kProblem);
      return true;
    }
    show(std::move(*next));
    return false;
  };
  shop.ui.Run(form);
}

void PrintLogForToday(store::Shop& shop) {
  PrintLog(shop, LogSource::Current, store::MakeDate(shop.clock.Now()));
}

void PrintLogFromDay(store::Shop& shop) {
  auto day = shop.ui.Prompt("Enter day (DD/MM/YYYY):", "");
  if (!day) return;
  // The length is tested first so that both index accesses stay in range. Only the form is checked
  // here; a date that does not occur in the log is reported when the print starts.
  if (day->size() != 10 || (*day)[2] != '/' || (*day)[5] != '/') {
    shop.ui.Message("Invalid date", ui::kProblem);
    return;
  }
  PrintLog(shop, LogSource::Current, *day);
}

void PrintLogFile(store::Shop& shop) {
  PrintLog(shop, LogSource::Current, std::nullopt);
}

void PrintOldLogFile(store::Shop& shop) {
  PrintLog(shop, LogSource::Old, std::nullopt);
}

void PurgeLogFiles(store::Shop& shop) {
  {
    // Held over the checkpoint and both removals, so no other holder of the lock can change the
    // logs in between. A failed checkpoint ends the purge with both files still in place.
    DataLock lock(shop.dataMutex);
    // Every journalled commit is written out first: its replay after a crash would otherwise
    // put the purged lines back.
    if (!shop.journal->Checkpoint(lock, shop)) {
      lock.Release();
      shop.ui.Message("KV.CFG", ui::kProblem);
      return;
    }
    // The purge reports "Complete." whether or not the files were there.
    (void)shop.files.Remove(shop.dataDir / store::kOldLogFile);
    (void)shop.files.Remove(shop.dataDir / store::kLogFile);
  }
  shop.ui.Message("Complete.", "Purge Log files: bun2.dat and bun4.dat");
}

void LogFileCapacity(store::Shop& shop) {
  std::vector<std::string> choices;
  // The index in the list is the capacity setting itself, 0 to 8, so the choice is stored without
  // conversion.
  for (int k = 0; k <= 8; ++k) choices.push_back(store::LogCapacityText(k));
  int current;
  {
    DataLock lock(shop.dataMutex);
    current = shop.config.LogCapacity();
  }
  auto chosen = shop.ui.Select("Log capacity", choices, current);
  if (!chosen || *chosen < 0 || *chosen > 8) return;
  // Locked again only to store the choice; the lock is not held while the user decides.
  DataLock lock(shop.dataMutex);
  shop.config.Option(store::option::kLogCapacity) = *chosen;
}

}  // namespace kv::reports
