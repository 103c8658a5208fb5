/*
 * Writes the opening lines of the message panel from the clock, the shop's record counts, the
 * status figures and the reservation file. Each text goes through PanelAddLine, mostly by way of a
 * small helper that adds a blank spacer line after it. The data lock is taken twice for short
 * stretches, and the status figures are worked out before the first of them.
 */
#include "shell/start_panel.h"

#include <string>

#include "reports/status_figures.h"
#include "shell/message_panel.h"
#include "store/data_file.h"
#include "store/dates.h"
#include "store/record_files.h"
#include "store/reservation_book.h"
#include "ui/text.h"

namespace kv::shell {

namespace {

// The tests run from high to low, so 24 gives true color, 8 gives 256 colors, 4 to 7 give 16, and
// anything below 4 gives 2.
std::string DisplayModeLine(int bitsPerPixel) {
  if (bitsPerPixel > 8) return "Display mode: True color";
  if (bitsPerPixel == 8) return "Display mode: 256 colors";
  if (bitsPerPixel >= 4) return "Display mode: 16 colors";
  return "Display mode: 2 colors";
}

// "ddd MMM d yyyy"
std::string PanelDate(const ui::LocalTime& t) {
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::string month(store::MonthName(t.month).substr(0, 3));
  // The double remainder keeps the index within 0 to 6 even for a negative weekday: -1 gives 6,
  // Saturday, and 7 gives 0, Sunday.
  return ui::Format("%s %s %d %d", days[(t.weekday % 7 + 7) % 7], month.c_str(), t.day, t.year);
}

}  // namespace

void FillStartPanel(store::Shop& shop, const ui::LocalTime& now, int bitsPerPixel) {
  const reports::StatusFigures figures = reports::OpeningStatusFigures(shop);

  auto line = [&](const std::string& text) {
    PanelAddLine(shop, text);
    PanelAddLine(shop, "  ");
  };
  // Added without the helper, so the time follows directly with no spacer between.
  PanelAddLine(shop, "Session start:");
  line(ui::Format("%d:%02d ", now.hour, now.minute) + PanelDate(now));
  line(DisplayModeLine(bitsPerPixel));
  std::string deadline;
  {
    store::DataLock lock(shop.dataMutex);
    line(store::RecordCountLine(lock, "Film", shop.films));
    line(store::RecordCountLine(lock, "Member", shop.members));
    line(store::RecordCountLine(lock, "Stock", shop.stock));
    // Copied out under the lock so that the line can be added after it is released.
    deadline = shop.config.returnDeadline.Str();
  }
  line("Return deadline: " + deadline);
  line(ui::Format("Active members: %lld", figures.activeMembers));
  line(ui::Format("Active films: %lld", figures.activeFilms));
  line(ui::Format("Overdue: %lld", figures.overdue));

  store::ReservationBook today;
  bool read = false;
  {
    store::DataLock lock(shop.dataMutex);
    auto file = store::DataFile::Open(shop.files, shop.dataDir, store::kReservationFile,
                                      store::DataFile::Mode::Read);
    // The record at offset 0 is taken as today's. A file that cannot be opened or read leaves this
    // false, and the reservations line is left out without a message.
    read = file && file->ReadAt(0, &today, sizeof today);
  }
  if (read && today.count > 0)
    line(ui::Format("Reservations for today: %lld", static_cast<long long>(today.count)));
}

}  // namespace kv::shell
