/*
 * Runs the small dialogs of the main window and draws its analogue clock. A dialog builds a
 * ui::Form and hands it to shop.ui.Run; settings are written to shop.config under shop.dataMutex
 * after the form has ended, while the tip counter moves on with each tip shown. The clock is laid
 * out in logical units, turned by Turn and mapped to pixels by ClockSpace. ClockTick redraws the
 * hands alone, so the face has to come from a DrawAnalogueClock call with handsOnly false. One
 * option, written by ClockDisplay and read by ClockShown, decides whether ClockTick draws.
 */
#include "shell/conveniences.h"

#include <algorithm>
#include <cmath>

#include "store/settings_entry.h"
#include "store/time_stamp.h"
#include "ui/fields.h"
#include "ui/form.h"

namespace kv::shell {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The result indexes Tips() unchecked, so a stored counter outside 0 to 21 has to become 0 here.
int TipNumber(const store::ConfigRecord& c) {
  const int n = c.Counter(store::counters::kNextTip);
  return n >= 0 && n < kTipCount ? n : 0;
}

// Shows the next tip in the form and moves the counter on, 22 becoming 0.
void ShowNextTip(store::Shop& shop, ui::Form& form) {
  store::DataLock lock(shop.dataMutex);
  const int n = TipNumber(shop.config);
  form["tip"].text = std::string(Tips()[n]);
  // The counter holds the tip to show next, so a later window carries on where this one stopped. A
  // stored 40 shows tip 0 and leaves 1, which brings the counter back into range.
  shop.config.Counter(store::counters::kNextTip) = (n + 1) % kTipCount;
}

struct Point {
  double x;
  double y;
};

// The clock's logical space: 1000 units are a tenth of the panel across and up, y pointing up,
// the origin at 7/8 of the width and 1/6 of the height.
struct ClockSpace {
  ui::Size panel;
  // On a panel 200 wide the origin is at 175, and x = 900 lands at 175 + 18 = 193.
  int X(double x) const {
    return static_cast<int>(std::lround(panel.width * 7.0 / 8.0 + x * panel.width / 10000.0));
  }
  // The minus sign turns y over, since pixel rows count downwards: on a panel 120 high, y = 900
  // gives 20 - 10.8, rounded to row 9.
  int Y(double y) const {
    return static_cast<int>(std::lround(panel.height / 6.0 - y * panel.height / 10000.0));
  }
};

// Turns clockwise about the origin, as y points up: (0, 900) by 90 degrees becomes (900, 0), the
// three o'clock position.
Point Turn(Point p, double degrees) {
  const double a = degrees * kPi / 180.0;
  return {p.x * std::cos(a) + p.y * std::sin(a), p.y * std::cos(a) - p.x * std::sin(a)};
}

// Draws four joined lines and fills nothing. The fifth point has to repeat the first, or the
// outline stays open.
void DrawHand(ui::Canvas& canvas, const ClockSpace& space, const Point (&outline)[5],
              double degrees, ui::Colour colour) {
  const ui::Pen pen{colour, 1};
  for (int i = 0; i < 4; ++i) {
    const Point a = Turn(outline[i], degrees);
    const Point b = Turn(outline[i + 1], degrees);
    canvas.Line(space.X(a.x), space.Y(a.y), space.X(b.x), space.Y(b.y), pen);
  }
}

}  // namespace

// A tip's position is the number kept in the counter, so reordering changes which tip comes next.
// With fewer texts than kTipCount the array would still compile and end in empty tips. The views
// point at literals, so they stay valid for the whole run.
const std::array<std::string_view, kTipCount>& Tips() {
  static const std::array<std::string_view, kTipCount> tips = {
      "The F12 key will display a status screen of films, members and rentals",
      "To add a professional look to your stock print UPC or Code 39 barcodes from the richly "
      "featured item on the Utilities menu",
      "To increase the quality of customer photos select Hi res image on the Options menu",
      "To see an overview of the days takings and sales, use Print status on the File menu",
      "To finish a rental by using the keyboard just press the Enter key twice",
      "To cancel a rental at any time just press the ESC key at the top left",
      "To find members with a list box, select the List on find item on the File menu",
      "To find items that are late by more than a certain number of days, use the Overdue by "
      "days item on the Films menu",
      "To amend the last member used just press F9",
      "The cash tendered box displayed after each rental can be omitted by unchecking the cash "
      "tendered dialog item on the Utilities menu",
      "The list overdues item on the toolbar shows more detail than the lists on the menus",
      "The print size and indent can be set using the \x91List font size\x92 and "
      "\x91Indent listing\x92 items on the FILE menu",
      "The Investigate item on the Member menu lists members with identical address, telephone "
      "and join date as the target",
      "The reservation feature can be used for reminders",
      "To return a film then rent to the same member, press F8",
      "The log file contains detailed information on every rental, return and amendment",
      "A preset standard overdue letter to a member can be printed using CTRL C",
      "The rental routine can be set to ignore a specified day when calculating the return date, "
      "using the Closed day item on the Utilities menu ",
      "The 'Special offer' button on the toolbar is used to specify the four configurable offers",
      "The question mark can be used as a wild card in searching for actors or directors",
      "The Print heading item on the Utilities menu is used to specify the letter head",
      "To increase your revenue, offer a day return rental, press F7 to use this special offer",
  };
  return tips;
}

void TipOfTheDay(store::Shop& shop) {
  ui::Form form;
  form.id = "TIP OF THE DAY";
  form.caption = "TIP OF THE DAY";
  form.Add(ui::NoteField("heading", "  Did you know ..."));
  form.Add(ui::NoteField("tip", ""));
  form.Add(ui::CheckField("showAtStart", "Show tips at startup", true));
  form.AddButton("next", "Next tip");
  form.AddButton("close", "Close", true);
  // Has to follow the Add calls, because it writes into the "tip" field.
  ShowNextTip(shop, form);
  // "next" puts another tip into the same form and returns false; other buttons return true.
  form.onButton = [&shop](ui::Form& f, const ui::Button& b) {
    if (b.id != "next") return true;
    ShowNextTip(shop, f);
    return false;
  };
  if (shop.ui.Run(form) != "close") return;
  // Locked only now, because the "next" handler takes the same mutex while the form runs.
  store::DataLock lock(shop.dataMutex);
  shop.config.Counter(store::counters::kTipsAtStart) = form["showAtStart"].checked ? 0 : 2;
}

void ClockDisplay(store::Shop& shop) {
  ui::Form form;
  form.id = "Clock display";
  form.caption = "Clock display";
  form.Add(ui::ChoiceField("clock", "Clock", ui::FieldKind::Radio, {"Analogue clock", "No clock"},
                           ClockShown(shop) ? 0 : 1));
  form.AddOkCancel();
  if (shop.ui.Run(form) != "ok") return;
  const int picked = form["clock"].choice;
  // A choice that is neither of the two buttons leaves the setting as it was.
  if (picked != 0 && picked != 1) return;
  store::DataLock lock(shop.dataMutex);
  // ClockShown compares with 0, so the 2 stored here hides the clock.
  shop.config.Option(store::option::kClockDisplay) = picked == 0 ? 0 : 2;
}

void Calendar(store::Shop& shop) {
  ui::Form form;
  form.id = "Calendar";
  form.caption = "Calendar";
  ui::Field month;
  month.id = "calendar";
  month.label = "Calendar";
  month.kind = ui::FieldKind::Calendar;
  // Today's date from the shop's clock is the starting text. The result of Run is dropped.
  month.text = store::MakeDate(shop.clock.Now());
  form.Add(month);
  form.AddButton("ok", "OK", true);
  shop.ui.Run(form);
}

void About(store::Shop& shop) {
  ui::Form form;
  form.id = "About";
  form.caption = "About Kavendo SC";
  ui::Field picture;
  picture.id = "picture";
  picture.label = "Kavendo SC";
  picture.kind = ui::FieldKind::Picture;
  picture.text = std::string(ui::kLogoPicture);
  form.Add(picture);
  form.Add(ui::NoteField("name", "Kavendo SC"));
  form.Add(ui::NoteField("what", "Counter and back office for film and game rental"));
  // The name is copied into a string while the temporary heading snapshot still exists.
  form.Add(ui::NoteField("shop", std::string(store::HeadingSnapshot(shop).SiteName())));
  form.AddButton("ok", "OK", true);
  shop.ui.Run(form);
}

// Takes no lock, so that code already holding the data lock can use it; the overload for the shop
// locks and then calls this one.
bool ClockShown(const store::ConfigRecord& config) {
  return config.Option(store::option::kClockDisplay) == 0;
}

bool ClockShown(const store::Shop& shop) {
  store::DataLock lock(shop.dataMutex);
  return ClockShown(shop.config);
}

void DrawAnalogueClock(ui::Canvas& canvas, ui::Size panel, int hour, int minute, ui::Colour colour,
                       bool handsOnly) {
  const ClockSpace space{panel};
  if (!handsOnly) {
    // Twelve dots of 100 units across on a circle of radius 900; a wide pen fills each.
    const int rx = std::max(1, static_cast<int>(std::lround(50.0 * panel.width / 10000.0)));
    // Width and height are scaled apart, so dots follow the panel's shape. The lower bound of 1
    // keeps them visible on a small panel.
    const int ry = std::max(1, static_cast<int>(std::lround(50.0 * panel.height / 10000.0)));
    for (int h = 0; h < 12; ++h) {
      const Point c = Turn({0, 900}, h * 30.0);
      const int cx = space.X(c.x), cy = space.Y(c.y);
      const int r = std::min(rx, ry);
      // On an 800 x 600 panel rx is 4, ry is 3 and the pen is 3 wide. The dot for h = 3 is centred
      // on (772, 100), and its box runs from (770, 98) to (774, 102).
      canvas.Ellipse({cx - (rx + 1) / 2, cy - (ry + 1) / 2, cx + (rx + 1) / 2, cy + (ry + 1) / 2},
                     ui::Pen{{0, 0, 0}, r});
    }
  }
  // Both hands are kites: tail, right corner, tip, left corner and the tail again. The longer tip,
  // at 800, ends short of the dots, which begin at about 850, so drawing a hand over in white
  // spares the face.
  static const Point hourHand[5] = {{0, -150}, {100, 0}, {0, 600}, {-100, 0}, {0, -150}};
  static const Point minuteHand[5] = {{0, -200}, {50, 0}, {0, 800}, {-50, 0}, {0, -200}};
  // At 15:30 this is 90 + 15 = 105 degrees. The half degree of an odd minute is dropped, so the
  // hour hand moves every second minute.
  const int hourDegrees = (hour * 30) % 360 + minute / 2;  // whole degrees
  DrawHand(canvas, space, hourHand, hourDegrees, colour);
  DrawHand(canvas, space, minuteHand, minute * 6, colour);
}

bool ClockTick(ClockHands& hands, ui::Canvas& canvas, ui::Size panel, const ui::LocalTime& now,
               const store::ConfigRecord& config) {
  // Leaves `hands` untouched, so they still name the last time drawn.
  if (!ClockShown(config)) return false;
  if (now.hour == hands.hour && now.minute == hands.minute) return false;
  // Old hands go first: white drawn afterwards would cut gaps where old and new lines cross. It
  // needs the same panel size as the earlier drawing to hit the same pixels. At -1 nothing has
  // been drawn yet, so there is nothing to cover.
  if (hands.hour >= 0)
    DrawAnalogueClock(canvas, panel, hands.hour, hands.minute, {255, 255, 255}, true);
  DrawAnalogueClock(canvas, panel, now.hour, now.minute, {0, 0, 0}, true);
  hands.hour = now.hour;
  hands.minute = now.minute;
  return true;
}

}  // namespace kv::shell
