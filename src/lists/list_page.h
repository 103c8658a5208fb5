// The page every printed list shares: the list font, the heading on line 0, data lines from
// line 2 at the indent, the page-full rule and "End output." after the last line.
#pragma once

#include <string>
#include <string_view>

#include "store/shop.h"
#include "ui/canvas.h"

namespace kv::lists {

// What the page takes from the settings and the heading, copied under the DataMutex.
struct ListPageSettings {
  std::string siteName;
  std::int64_t fontSize = 0;  // `listFontSize`: 0 for the printer's default font
  std::int64_t indent = 0;    // `listIndent`: characters, 0 for none
  ui::LocalTime today{};
};
ListPageSettings ListPageSettingsOf(store::Shop& shop);

class ListPage {
 public:
  // Selects the font and draws the heading: "<site> <title><MMMM d yyyy>  Page: <n>". Each
  // list's title ends in ": ".
  ListPage(ui::Canvas& canvas, const ListPageSettings& settings, std::string_view title,
           int pageNumber);
  // A heading whose text before the date is `lead` as given (the charge band list names the
  // band instead of a title).
  struct Lead {
    std::string text;
  };
  ListPage(ui::Canvas& canvas, const ListPageSettings& settings, const Lead& lead, int pageNumber);
  // Draws the next data line; false once the page is full after it.
  bool Add(std::string_view line);
  // Whether `lines` more lines fit below the data drawn so far (a group kept together).
  bool Fits(std::size_t lines) const;
  // True while no data line has been drawn.
  bool Empty() const { return next_ == 2; }
  // "End output." one line below the next free line.
  void EndOutput();
  int lineHeight() const { return lineHeight_; }

 private:
  ui::Canvas& canvas_;
  int lineHeight_ = 1;
  int margin_ = 0;
  int next_ = 2;  // the next data line
};

}  // namespace kv::lists
