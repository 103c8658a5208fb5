/*
 * Draws one page of a printed list. Constructing a ListPage selects the font, measures it and
 * draws the heading; Add then places lines from row 2 and tells when the page is full. Fits
 * applies Add's rule ahead of drawing, so a group it accepts gets true from each Add.
 */
#include "lists/list_page.h"

#include <cstdio>

#include "store/dates.h"

namespace kv::lists {

ListPageSettings ListPageSettingsOf(store::Shop& shop) {
  ListPageSettings s;
  s.today = shop.clock.Now();
  store::DataLock lock(shop.dataMutex);
  s.siteName = std::string(shop.heading.SiteName());
  s.fontSize = shop.config.Setting(store::setting::kListFontSize);
  s.indent = shop.config.Setting(store::setting::kListIndent);
  return s;
}

ListPage::ListPage(ui::Canvas& canvas, const ListPageSettings& settings, std::string_view title,
                   int pageNumber)
    : ListPage(canvas, settings, Lead{settings.siteName + " " + std::string(title)}, pageNumber) {}

ListPage::ListPage(ui::Canvas& canvas, const ListPageSettings& settings, const Lead& lead,
                   int pageNumber)
    : canvas_(canvas) {
  const ui::Size page = canvas.PageSize();
  const std::int64_t n = settings.fontSize;
  if (n > 0) {
    // On a page 8000 high and 6000 wide, size 80 gives a divisor of 100 and a font 100 high and 60
    // wide.
    const std::int64_t widthDivisor = n * 5 / 4 > 0 ? n * 5 / 4 : 1;
    canvas.SelectFont(ui::FontSpec{static_cast<int>(page.height / n),
                                   static_cast<int>(page.width / widthDivisor)});
  } else {
    canvas.SelectFont(ui::FontSpec{});
  }
  lineHeight_ = canvas.TextHeight() > 0 ? canvas.TextHeight() : 1;
  // An indent outside 1 to 40 leaves the margin at 0.
  if (settings.indent > 0 && settings.indent <= 40)
    margin_ = static_cast<int>(settings.indent) * canvas.TextExtent("x").width;

  char date[64];
  std::snprintf(date, sizeof date, "%s %d %d",
                std::string(store::MonthName(settings.today.month)).c_str(), settings.today.day,
                settings.today.year);
  const std::string heading = lead.text + date;
  char text[512];
  std::snprintf(text, sizeof text, "%s  Page: %d", heading.c_str(), pageNumber);
  // The heading keeps to the listing indent as the lines under it do.
  canvas.Text(margin_, 0, text);
}

// The line is drawn even when the result is false. At line height 98 on a page 10000 high, row 99
// returns true (100 * 100) and row 100 false.
bool ListPage::Add(std::string_view line) {
  const int n = next_++;
  canvas_.Text(margin_, n * lineHeight_, line);
  return static_cast<long long>(lineHeight_ + 2) * (n + 1) <= canvas_.PageSize().height;
}

bool ListPage::Fits(std::size_t lines) const {
  return static_cast<long long>(lineHeight_ + 2) * (next_ + static_cast<long long>(lines)) <=
         canvas_.PageSize().height;
}

// After data on rows 2 to 4 it lands on row 6, leaving row 5 blank.
void ListPage::EndOutput() {
  canvas_.Text(margin_, (next_ + 1) * lineHeight_, "End output.");
}

}  // namespace kv::lists
