/*
 * Asks for a barcode job, gathers the labels it covers and draws them as Code 39 or EAN bars, a
 * sheet per page. The dialog's answers become a BarcodeJob; the print callback then fetches one
 * sheet of labels with NextLabels and hands it to DrawLabels, and the position `next` carries the
 * job from page to page. Positions stay in hundredths of a millimetre until LabelSpace turns them
 * into device units at the drawing calls. The shop's data mutex is held while settings or records
 * are read, but not while the dialog or a message is shown.
 */
#include "lists/barcode_labels.h"

#include <algorithm>
#include <array>

#include "lists/index_walk.h"
#include "lists/list_text.h"
#include "lists/printed_list.h"
#include "printing/ean13.h"
#include "printing/print_job.h"
#include "printing/printer_settings.h"
#include "ui/captions.h"
#include "ui/form.h"
#include "ui/typed_numbers.h"

namespace kv::lists {

namespace {

// Code 39 characters in modules, leftmost module in bit 11.
constexpr std::array<unsigned, 10> kCode39Digits = {0xA6D, 0xD2B, 0xB2B, 0xD95, 0xA6B,
                                                    0xD35, 0xB35, 0xA5B, 0xD2D, 0xB2D};
// The bits read as bars and spaces from the left: 0x96D is 100101101101, a bar, a double space, a
// bar, a space, a double bar and so on.
constexpr unsigned kCode39Star = 0x96D;

// Hundredths of a millimetre (y up from the page top) to device units on a canvas.
class LabelSpace {
 public:
  // A canvas without a usable resolution counts as 600 dpi; PageWidth divides by the width, so
  // zero must not get through.
  explicit LabelSpace(const ui::Canvas& canvas) : dpi_(canvas.Resolution()) {
    if (dpi_.width <= 0) dpi_.width = 600;
    if (dpi_.height <= 0) dpi_.height = 600;
  }
  // There are 2540 hundredths of a millimetre to the inch: 3600 at 600 dpi becomes unit 850. Y
  // also flips the sign, since positions down the page are negative here and positive on the
  // canvas.
  int X(long long v) const { return static_cast<int>(v * dpi_.width / 2540); }
  int Y(long long v) const { return static_cast<int>(-v * dpi_.height / 2540); }
  int PageWidth(const ui::Canvas& canvas) const {
    return static_cast<int>(static_cast<long long>(canvas.PageSize().width) * 2540 / dpi_.width);
  }

 private:
  ui::Size dpi_;
};

// Bars of a row of modules from (x, y) down to y - `height` (and guard bars down to
// `guardHeight` where `guard` says so); each bar is one rectangle over its run of modules.
template <typename Modules, typename Guard>
void DrawModules(ui::Canvas& canvas, const LabelSpace& s, long long x, long long y, int w,
                 const Modules& modules, int height, int guardHeight, Guard guard) {
  const std::size_t n = modules.size();
  for (std::size_t i = 0; i < n;) {
    if (!modules[i]) {
      ++i;
      continue;
    }
    // A run also ends where `guard` changes, because one rectangle can have only one height.
    std::size_t end = i;
    while (end < n && modules[end] && guard(end) == guard(i)) ++end;
    const int h = guard(i) ? guardHeight : height;
    // Both edges come from the module index, not from adding up rounded widths, so rounding errors
    // do not accumulate: at 600 dpi, ten modules of 40 span 94 units, not ten times 9.
    canvas.FillRect(ui::Rect{s.X(x + static_cast<long long>(i) * w), s.Y(y),
                             s.X(x + static_cast<long long>(end) * w), s.Y(y - h)},
                    ui::Colour{0, 0, 0});
    i = end;
  }
}

void DrawCode39(ui::Canvas& canvas, const LabelSpace& s, long long x, long long y, int w,
                std::string_view digits) {
  DrawModules(canvas, s, x, y, w, Code39Modules(digits), 1000, 1000,
              [](std::size_t) { return false; });
}

// Module 0 of the EAN symbol is the space before the start guard, so the guard bars fall on
// modules 1 and 3, the centre bars on 47 and 49 and the end bars on 93 and 95.
void DrawEan(ui::Canvas& canvas, const LabelSpace& s, long long x, long long y, int w,
             std::string_view digits) {
  const std::array<bool, 95> modules = printing::Ean13Modules(digits);
  // The array leaves out the leading space, hence the shift by one module; index 0 here is module
  // 1 of the symbol, and indexes 45 to 49 hold the centre guard.
  DrawModules(canvas, s, x + w, y, w, modules, 1000, 1120,
              [](std::size_t i) { return i < 3 || (i >= 45 && i < 50) || i >= 92; });
}

void Caption(ui::Canvas& canvas, const LabelSpace& s, long long x, long long y,
             std::string_view text, ui::Align align = ui::Align::Left) {
  canvas.Text(s.X(x), s.Y(y), text, align);
}

// The range is checked before the value is narrowed to int. Unreadable and out-of-range entries
// both give nothing, and the caller supplies the substitute.
std::optional<int> FieldNumber(const ui::Form& form, std::string_view id, int low, int high) {
  const auto v = ui::ReadWholeNumber(form[id].text);
  if (!v || *v < low || *v > high) return std::nullopt;
  return static_cast<int>(*v);
}

ui::Field Entry(std::string id, std::string label, std::string text, int limit = 6) {
  return NumberEntry(std::move(id), std::move(label), std::move(text), limit);
}

ui::Field Radio(std::string id, std::string label, std::vector<std::string> choices) {
  ui::Field f;
  f.id = std::move(id);
  // Copied, not moved: the next line still needs the label for the group.
  f.label = label;
  f.group = std::move(label);
  f.kind = ui::FieldKind::Radio;
  f.choices = std::move(choices);
  f.choice = 0;
  return f;
}

}  // namespace

// The result has 13 modules for each digit and each of the two stars: "123" gives 5 * 13 = 65.
// DrawLabels relies on this width to place symbols and captions. Characters other than digits are
// dropped.
std::vector<bool> Code39Modules(std::string_view digits) {
  std::vector<bool> modules;
  auto put = [&modules](unsigned bits) {
    for (int i = 11; i >= 0; --i) modules.push_back((bits >> i) & 1u);
    modules.push_back(false);  // the space between characters
  };
  put(kCode39Star);
  for (char c : digits)
    if (c >= '0' && c <= '9') put(kCode39Digits[static_cast<std::size_t>(c - '0')]);
  put(kCode39Star);
  return modules;
}

// For example, 123 is padded to 000000000123 and gains the check digit 6.
std::string EanDigitsOf(std::int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  if (digits.size() < 12) digits.insert(0, 12 - digits.size(), '0');
  digits.resize(12);
  return printing::Ean13Digits(digits).value_or(std::string());
}

void DrawLabels(ui::Canvas& canvas, const BarcodeJob& job, const std::vector<Label>& labels) {
  const LabelSpace s(canvas);
  // The page is divided by the setting, so a larger setting means smaller letters: 7000 units at
  // size 70 gives a height of 100.
  if (job.fontSize > 0) {
    const ui::Size page = canvas.PageSize();
    canvas.SelectFont(ui::FontSpec{static_cast<int>(page.height / job.fontSize),
                                   static_cast<int>(page.width / job.fontSize)});
  } else {
    canvas.SelectFont(ui::FontSpec{});
  }
  const long long pageWidth = s.PageWidth(canvas);
  const int w = job.elementWidth;
  const bool ean = job.symbology == Symbology::Ean;
  const bool range = job.source == BarcodeSource::Range;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const Label& label = labels[i];
    const std::string number = std::to_string(label.number);
    const std::string eanDigits = ean ? EanDigitsOf(label.number) : std::string();
    const long long digits = static_cast<long long>(number.size());
    const long long index = static_cast<long long>(i);
    if (job.layout == LabelLayout::VideoSpine) {
      const long long x = job.originX;
      // Labels run down the page: with origin 400 and height 1690 the third starts at -3780.
      const long long y = -job.originY - index * job.labelHeight;
      std::string caption = range ? (ean ? eanDigits : number) : number + "  " + label.name;
      if (ean) {
        DrawEan(canvas, s, x, y, w, eanDigits);
        Caption(canvas, s, x + 110LL * w, y - 400, caption);
      } else {
        DrawCode39(canvas, s, x, y, w, number);
        // The caption starts one character's width past the symbol: for 123 at element width 40
        // the bars take 65 modules (2600) and the text begins at 78 modules (3120).
        Caption(canvas, s, x + (digits + 3) * 13 * w, y - 400, caption);
      }
      continue;
    }
    const bool two = job.layout == LabelLayout::TwoColumn;
    long long c = 0;
    long long y = 0;
    if (two) {
      // `c` is the centre of the label's column. Labels fill a row from left to right before the
      // next row starts, so a page 21000 wide has its two centres at 5250 and 15750.
      c = pageWidth / 4 + (index % 2 == 1 ? pageWidth / 2 : 0);
      y = -job.originY - (index / 2) * job.labelHeight;
    } else {
      c = pageWidth / 2 + (index % 3 == 0   ? -job.columnOffset
                           : index % 3 == 2 ? job.columnOffset
                                            : 0);
      y = -job.originY - (index / 3) * job.labelHeight;
    }
    if (ean) {
      // Half of a nominal 100 or 110 modules to the left of the centre; with 100, the name drawn
      // at `start` + 50 modules falls exactly on `c`.
      const long long start = c - (two ? 100LL : 110LL) * w / 2;
      DrawEan(canvas, s, start, y, w, eanDigits);
      // The text starts below the guard bars, which reach down to 1120, and sets the check digit
      // apart.
      Caption(canvas, s, start, y - 1200, eanDigits.substr(0, 12) + "  " + eanDigits.substr(12));
      if (two && !range)
        Caption(canvas, s, start + 50LL * w, y - 1800, label.name, ui::Align::Centre);
    } else {
      DrawCode39(canvas, s, c - (digits + 2) * 13 * w / 2, y, w, number);
      Caption(canvas, s, c, y - 1080, number);
      if (two && !range) Caption(canvas, s, c, y - 1800, label.name, ui::Align::Centre);
    }
  }
}

bool NextLabels(const store::DataLock& lock, const store::Shop& shop, const BarcodeJob& job,
                std::int64_t& next, std::size_t count, std::vector<Label>& labels)
    REQUIRES(shop.dataMutex) {
  labels.clear();
  if (job.source == BarcodeSource::Range) {
    for (; labels.size() < count && next <= job.finish; ++next) labels.push_back({next, {}});
    return true;
  }
  // The label is added before the count is tested, so a `count` of 1 stops the walk at the first
  // record found.
  auto visit = [&](std::string name, std::int64_t number) {
    labels.push_back({number, std::move(name)});
    return labels.size() < count ? Step::Next : Step::StopAfter;
  };
  WalkEnd end;
  if (job.source == BarcodeSource::Films)
    end = WalkIndex<store::FilmRecord>(
        lock, shop, shop.films, next, job.finish,
        [&](const store::FilmRecord& f) { return visit(f.title.Str(), f.number.Get()); });
  else
    end = WalkIndex<store::MemberRecord>(
        lock, shop, shop.members, next, job.finish,
        [&](const store::MemberRecord& m) { return visit(m.lastName.Str(), m.number.Get()); });
  // Puts `next` beyond the range, so that a further call does not find the last labels again.
  if (end == WalkEnd::Ended) next = job.finish + 1;  // nothing more to find
  return end == WalkEnd::Stopped || end == WalkEnd::Ended;
}

void PrintBarcodeLabels(store::Shop& shop, const BarcodeJob& job) {
  std::int64_t next = job.start;
  // Kept outside the page callback so that the message appears once, however many pages or copies
  // fail.
  bool failed = false;
  printing::PagedPrintJob(shop, [&](ui::Canvas& canvas, int& pageNumber) {
    if (pageNumber == 1) next = job.start;  // each copy from the start
    std::vector<Label> labels;
    bool read = true;
    bool more = false;
    {
      store::DataLock lock(shop.dataMutex);
      read =
          NextLabels(lock, shop, job, next, static_cast<std::size_t>(job.labelsPerSheet), labels);
      if (read) {
        DrawLabels(canvas, job, labels);
        // Another page only when the source holds a further label.
        std::int64_t probe = next;
        std::vector<Label> peek;
        more = labels.size() == static_cast<std::size_t>(job.labelsPerSheet) &&
               NextLabels(lock, shop, job, probe, 1, peek) && !peek.empty();
      }
    }
    if (!read && !failed) {
      failed = true;
      shop.ui.Message(NotPresentText(job.source == BarcodeSource::Films ? store::kFilmFile
                                                                        : store::kMemberFile),
                      ui::kFatalError);
    }
    if (more) ++pageNumber;
  });
}

std::optional<BarcodeJob> AskBarcodeJob(store::Shop& shop) {
  std::int64_t originX = 0;
  std::int64_t originY = 0;
  std::int64_t fontSize = 0;
  {
    store::DataLock lock(shop.dataMutex);
    originX = shop.config.Option(store::option::kBarcodeOriginX);
    originY = shop.config.Option(store::option::kBarcodeOriginY);
    fontSize = shop.config.Setting(store::setting::kListFontSize);
  }
  ui::Form form;
  form.id = "BARKODE";
  form.caption = "Barcode";
  // The limit of 13 lets one digit too many in, which onEdit then reports before resetting the
  // field to 1.
  form.Add(Entry("start", "Start", "1", 13));
  form.Add(Entry("finish", "Finish", "2", 13));
  form.Add(Radio("source", "Source", {"Films", "Members", "All values in the range"}));
  form.Add(Radio("layout", "Layout", {"Video spine", "Two column", "Three column"}));
  ui::Field symbology = Radio("symbology", "Barcode", {"EAN (UPC A)", "Code 39"});
  symbology.choice = 1;
  // What is printed on the left, where on the page on the right, the note under both.
  symbology.place = ui::Place::NewColumn;
  form.Add(symbology);
  form.Add(Entry("width", "Element width", "40"));
  // A stored origin of 0 counts as not set and shows the default.
  form.Add(Entry("originX", "Origin X", std::to_string(originX != 0 ? originX : 3600)));
  form.Add(Entry("originY", "Origin Y", std::to_string(originY != 0 ? originY : 400)));
  form.Add(Entry("height", "Label height", "1690"));
  form.Add(Entry("perSheet", "Labels per sheet", "16"));
  form.Add(Entry("offset", "From centre (three column)", "5600"));
  printing::AddListFontFields(form, fontSize);
  ui::Field note;
  note.id = "explain";
  note.kind = ui::FieldKind::Label;
  note.text =
      "The origin and height can be specified (100ths millimeter) to compensate for printer "
      "differences. The values given were taken from an HP Deskjet. EAN (UPC A) barcodes end "
      "with a check digit which is automatically appended.";
  note.place = ui::Place::BelowColumns;
  form.Add(note);
  form.AddOkCancel();
  form.onEdit = [&shop](ui::Form& f, ui::Field& field) {
    if ((field.id == "start" || field.id == "finish") && field.text.size() > 12) {
      shop.ui.Message("12 digit limit", ui::kProblem);
      field.text = "1";
    } else if (field.id == "layout") {
      // Indexed by layout. Two columns get double the height, which leaves room for a name under
      // the number. Choosing a layout overwrites whatever was typed in these fields.
      static constexpr const char* kHeight[] = {"1690", "3380", "1690"};
      static constexpr const char* kPerSheet[] = {"16", "16", "48"};
      const int c = field.choice >= 0 && field.choice <= 2 ? field.choice : 0;
      f["height"].text = kHeight[c];
      f["perSheet"].text = kPerSheet[c];
      f["originX"].enabled = c == 0;
    } else if (field.id == "symbology") {
      f["width"].text = field.choice == 0 ? "50" : "40";
    }
  };
  if (shop.ui.Run(form) != "ok") return std::nullopt;

  BarcodeJob job;
  // The casts need the radio choices in the same order as the enumerators.
  job.source = static_cast<BarcodeSource>(std::clamp(form["source"].choice, 0, 2));
  job.layout = static_cast<LabelLayout>(std::clamp(form["layout"].choice, 0, 2));
  job.symbology = form["symbology"].choice == 0 ? Symbology::Ean : Symbology::Code39;
  job.elementWidth = FieldNumber(form, "width", 1, 200).value_or(200);
  job.originX = FieldNumber(form, "originX", 1, 20000).value_or(3600);
  job.originY = FieldNumber(form, "originY", 1, 20000).value_or(400);
  job.labelHeight = FieldNumber(form, "height", 1, 20000).value_or(1690);
  job.labelsPerSheet = FieldNumber(form, "perSheet", 1, 200).value_or(16);
  job.columnOffset = FieldNumber(form, "offset", 1, 20000).value_or(4800);
  const auto font = printing::ListFontFromFields(form);
  {
    store::DataLock lock(shop.dataMutex);
    // Stored before the range is checked, so the origins and font size are kept even when the
    // range is refused.
    shop.config.Option(store::option::kBarcodeOriginX) = job.originX;
    shop.config.Option(store::option::kBarcodeOriginY) = job.originY;
    if (font) shop.config.Setting(store::setting::kListFontSize) = *font;
    job.fontSize = shop.config.Setting(store::setting::kListFontSize);
  }
  const auto start = ui::ReadWholeNumber(form["start"].text);
  const auto finish = ui::ReadWholeNumber(form["finish"].text);
  if (!start || *start < 1 || !finish || *finish < *start) {
    shop.ui.Message("Invalid range", ui::kProblem);
    return std::nullopt;
  }
  job.start = *start;
  job.finish = *finish;
  return job;
}

void PrintBarcodes(store::Shop& shop) {
  if (const auto job = AskBarcodeJob(shop)) PrintBarcodeLabels(shop, *job);
}

}  // namespace kv::lists
