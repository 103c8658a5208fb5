/*
 * Turns one day's book into rows for the list window and lines for the printer. Both outputs work
 * from their own copy of a book read earlier, so a change made to resn.dat meanwhile does not
 * show. Each walks the places once, keeping in next_ where the following page must start, and
 * skips the places marked 0. They share the title, whose total is the book's own count and not a
 * count of the rows.
 */
#include "reservations/reservation_list.h"

#include "catalogue/film_display.h"
#include "printing/print_job.h"
#include "printing/printer_settings.h"
#include "reservations/reservation_diary.h"
#include "store/settings_entry.h"
#include "ui/text.h"

namespace kv::reservations {

namespace {

// The average character width of the selected font, for the listing indent.
int AverageCharWidth(const ui::Canvas& canvas) {
  static constexpr std::string_view kSample =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Whole-number division over the 52 sample letters: a sample 380 wide gives 7.
  return canvas.TextExtent(kSample).width / static_cast<int>(kSample.size());
}

}  // namespace

bool ReservationList::FillPage(store::Shop&, lists::ListGrid& grid) {
  // Fullness is tested before a place is used, so the place that no longer fits stays in next_ for
  // the next page.
  for (; next_ < store::kReservationPlaces && !grid.Full(); ++next_) {
    if (book_.placeUsed[next_] == 0) continue;
    grid.Add({ui::Format("%d", next_ + 1), book_.itemText[next_].Str(),
              book_.memberText[next_].Str(), ""});
  }
  return true;
}

std::string ReservationListTitle(const store::CalendarDate& date, int count) {
  return "Reservations: " + store::WeekdayDateText(date) + ui::Format("  Total: %d", count);
}

void ShowReservationList(store::Shop& shop, const store::ReservationBook& book,
                         const store::CalendarDate& date) {
  ReservationList kind(book);
  lists::RunList(shop, kind, ReservationListTitle(date, book.count));
}

ReservationPages::ReservationPages(store::Shop& shop, const store::ReservationBook& book,
                                   const store::CalendarDate& date)
    : book_(book) {
  std::string site;
  {
    // Settings and site name are copied here in one holding of the lock, so DrawPage can run
    // without it.
    store::DataLock lock(shop.dataMutex);
    config_ = shop.config;
    site = std::string(shop.heading.SiteName());
  }
  heading_ = site + " " + ReservationListTitle(date, book.count);
}

void ReservationPages::DrawPage(ui::Canvas& canvas, int& pageNumber) {
  if (pageNumber == 1) next_ = 0;  // each copy starts from the first place
  const ui::Size page = canvas.PageSize();
  // The font must be selected before the height and character width are measured, or the lines
  // would be spaced for another font.
  if (auto font = printing::ListFont(config_, page, true)) canvas.SelectFont(*font);
  const int height = canvas.TextHeight();
  const std::int64_t indent = config_.Setting(store::setting::kListIndent);
  const int margin = indent > 0 ? static_cast<int>(indent) * AverageCharWidth(canvas) : 0;

  canvas.Text(margin, 0, heading_);
  int line = 2;
  for (; next_ < store::kReservationPlaces; ++next_) {
    if (book_.placeUsed[next_] == 0) continue;
    canvas.Text(margin, line * height,
                ui::Format("%-16d %-30s %s", next_ + 1, book_.itemText[next_].Str().c_str(),
                           book_.memberText[next_].Str().c_str()));
    ++line;
    if ((height + 2) * line >= page.height) {
      // The return skips the loop's own increment; without this one the next page would repeat the
      // entry just printed.
      ++next_;
      ++pageNumber;
      return;
    }
  }
  // Reached only when the places run out, and pageNumber then stays as it was. If the last entry
  // also filled its page, this line stands under the heading of a further page.
  canvas.Text(margin, (line + 1) * height, "End output.");
}

void PrintReservationList(store::Shop& shop, const store::ReservationBook& book,
                          const store::CalendarDate& date) {
  ReservationPages pages(shop, book, date);
  printing::PagedPrintJob(
      shop, [&pages](ui::Canvas& canvas, int& pageNumber) { pages.DrawPage(canvas, pageNumber); });
}

}  // namespace kv::reservations
