// A day's reservations in the list window and on paper.
#pragma once

#include <string>

#include "lists/list_window.h"
#include "store/dates.h"
#include "store/reservation_book.h"
#include "store/shop.h"
#include "ui/canvas.h"

namespace kv::reservations {

// The list kind: one row per place in use, from a book already read. Rows name no record.
class ReservationList : public lists::ListKind {
 public:
  explicit ReservationList(const store::ReservationBook& book) : book_(book) {
    headings = {"Place", "Item", "Member", ""};
  }
  bool FillPage(store::Shop& shop, lists::ListGrid& grid) override;

 private:
  store::ReservationBook book_;
  int next_ = 0;  // the place the next page starts from
};

// "Reservations: %s %d/%d/%d  Total: %d": weekday, day, month, year and count.
std::string ReservationListTitle(const store::CalendarDate& date, int count);

// Shows the day's reservations in the list window.
void ShowReservationList(store::Shop& shop, const store::ReservationBook& book,
                         const store::CalendarDate& date);

// The printed pages of a day's reservations: the heading, one line per place in use, and
// "End output." after the last.
class ReservationPages {
 public:
  // Settings and the store name are taken from the shop under the DataMutex.
  ReservationPages(store::Shop& shop, const store::ReservationBook& book,
                   const store::CalendarDate& date);
  void DrawPage(ui::Canvas& canvas, int& pageNumber);

 private:
  store::ReservationBook book_;
  std::string heading_;
  store::ConfigRecord config_{};  // list font size and indent
  int next_ = 0;                  // the place the next page starts from
};

// The print dialog, then the pages; nothing printed on Cancel.
void PrintReservationList(store::Shop& shop, const store::ReservationBook& book,
                          const store::CalendarDate& date);

}  // namespace kv::reservations
