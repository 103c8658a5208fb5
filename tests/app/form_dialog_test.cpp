/*
 * Builds small forms in memory, shows them in a FormDialog and checks the traffic both ways: what
 * the fields hold must appear in the widgets, and what a clerk does to the widgets must land in
 * the fields and reach the form's handlers. Form and dialog work on the same fields, so results
 * are read straight from the form, even after the dialog has closed. Most tests drive the dialog
 * directly with clicks and keys. Those that go through QtUi::Run, which blocks until the form
 * closes, act from a timer or from the form's own action.
 */
#include "form_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "qt_ui.h"
#include "ui/canvas.h"

namespace kv::app {
namespace {

using ui::FieldKind;

// Further settings are made on the reference that Add returns. Each such reference is finished
// with before the next Add, because a growing contiguous list can move its elements.
ui::Field F(std::string id, std::string label, FieldKind kind, std::string group = "") {
  ui::Field f;
  f.id = std::move(id);
  f.label = std::move(label);
  f.kind = kind;
  f.group = std::move(group);
  return f;
}

// A form with one field of every kind.
ui::Form EveryKind() {
  ui::Form form;
  form.id = "EVERY";
  form.caption = "Every field";
  auto& title = form.Add(F("title", "Title", FieldKind::Text, "Film"));
  title.upperCase = true;
  title.limit = 8;
  title.required = true;
  form.Add(F("copies", "Copies", FieldKind::Number, "Film")).text = "1";
  auto& pin = form.Add(F("pin", "PIN", FieldKind::Text, "Film"));
  pin.masked = true;
  pin.digitsOnly = true;
  form.Add(F("hires", "Hi res picture", FieldKind::Check)).checked = true;
  auto& format = form.Add(F("format", "Format", FieldKind::Radio));
  format.choices = {"VHS", "DVD", "Game"};
  // choice is an index counted from 0, so 1 ticks "DVD".
  format.choice = 1;
  auto& band = form.Add(F("band", "Charge band", FieldKind::DropDown));
  band.choices = {"Band 1", "Band 2"};
  band.choice = 0;
  auto& list = form.Add(F("list", "Printers", FieldKind::ListBox));
  list.choices = {"Default", "Laser"};
  list.choice = 1;
  form.Add(F("notes", "Notes", FieldKind::MultiLine)).text = "one\ntwo";
  // For days and months choice is the number itself: 15 is the 15th and 3 is March. For the year
  // below it is an index into choices, so 2 means 2026.
  form.Add(F("day", "Day", FieldKind::Day, "Date")).choice = 15;
  form.Add(F("month", "Month", FieldKind::Month, "Date")).choice = 3;
  auto& year = form.Add(F("year", "Year", FieldKind::Year, "Date"));
  year.choices = {"2024", "2025", "2026"};
  year.choice = 2;
  auto& slider = form.Add(F("size", "Font size", FieldKind::Slider));
  slider.minimum = 10;
  slider.maximum = 200;
  slider.choice = 50;
  form.Add(F("photo", "Photo", FieldKind::Picture)).text = "/nonexistent/m1.bmp";
  form.Add(F("when", "Date", FieldKind::Calendar)).text = "24/12/2026";
  auto& grid = form.Add(F("grid", "List", FieldKind::ListGrid));
  grid.grid = {{"12", "ALIEN", "DVD", "On loan"}, {"13", "BRAZIL", "VHS", ""}};
  form.Add(F("graph", "Takings", FieldKind::Drawing)).paint = [](ui::Canvas& c) {
    c.FillRect({0, 0, 10, 10}, {255, 0, 0});
  };
  form.Add(F("note", "", FieldKind::Label)).text = "The selected items are not available.";
  form.AddButton("ok", "OK", true);
  form.AddButton("cancel", "Cancel");
  return form;
}

QString ToQtText(const std::string& s) {
  return QString::fromStdString(s);
}

template <typename W>
W* Editor(FormDialog& d, std::string_view id) {
  // The cast gives null both for an unknown id and for a widget of another type. ASSERT macros
  // work only in functions that return void, so the failure is reported with EXPECT and the null
  // is still returned.
  auto* w = qobject_cast<W*>(d.fieldWidget(id));
  EXPECT_NE(w, nullptr) << std::string(id);
  return w;
}

TEST(FormDialog, RendersEveryKindWithItsLabelGroupAndValue) {
  ui::Form form = EveryKind();
  FormDialog d(form);
  d.show();
  EXPECT_EQ(d.windowTitle(), "Every field");

  auto* title = Editor<QLineEdit>(d, "title");
  EXPECT_EQ(title->accessibleName(), "Title");
  EXPECT_EQ(title->maxLength(), 8);
  EXPECT_EQ(title->palette().color(QPalette::Base), QColor(255, 255, 128));  // required: yellow
  // The group box is looked for as the direct parent of the entry, so another widget put between
  // them would make this fail.
  auto* group = qobject_cast<QGroupBox*>(title->parentWidget());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Film");
  // The label is the field's buddy, as screen readers find it.
  bool buddied = false;
  for (auto* label : d.findChildren<QLabel*>())
    buddied |= label->buddy() == title && label->text() == "Title";
  EXPECT_TRUE(buddied);

  EXPECT_EQ(Editor<QLineEdit>(d, "copies")->text(), "1");
  EXPECT_TRUE(Editor<QCheckBox>(d, "hires")->isChecked());
  EXPECT_EQ(Editor<QCheckBox>(d, "hires")->text(), "Hi res picture");
  auto radios = d.fieldWidget("format")->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 3);
  EXPECT_TRUE(radios[1]->isChecked());
  EXPECT_EQ(radios[1]->text(), "DVD");
  EXPECT_EQ(Editor<QComboBox>(d, "band")->currentText(), "Band 1");
  EXPECT_EQ(Editor<QListView>(d, "list")->currentIndex().data().toString(), "Laser");
  EXPECT_EQ(Editor<QPlainTextEdit>(d, "notes")->toPlainText(), "one\ntwo");
  EXPECT_EQ(Editor<QComboBox>(d, "day")->currentText(), "15");
  EXPECT_EQ(Editor<QComboBox>(d, "month")->currentText(), "Mar");
  EXPECT_EQ(Editor<QComboBox>(d, "year")->currentText(), "2026");
  EXPECT_EQ(Editor<QSlider>(d, "size")->value(), 50);
  EXPECT_EQ(Editor<QSlider>(d, "size")->minimum(), 10);
  EXPECT_TRUE(Editor<QLabel>(d, "photo")->pixmap().isNull());  // a missing picture stays blank
  EXPECT_EQ(Editor<QCalendarWidget>(d, "when")->selectedDate(), QDate(2026, 12, 24));
  auto* grid = Editor<QTableWidget>(d, "grid");
  // EveryKind gives the grid two rows, yet the table has 13: it does not shrink to its data.
  EXPECT_EQ(grid->rowCount(), 13);
  EXPECT_EQ(grid->columnCount(), 4);
  EXPECT_EQ(grid->item(0, 1)->text(), "ALIEN");
  EXPECT_EQ(grid->accessibleName(), "List");
  EXPECT_EQ(Editor<QLabel>(d, "note")->text(), "The selected items are not available.");

  // The drawing area is painted through the field's Canvas callback.
  QImage shot = d.fieldWidget("graph")->grab().toImage();
  // The point lies inside the 10 by 10 red square that EveryKind's paint callback fills.
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 0, 0));

  ASSERT_NE(d.button("ok"), nullptr);
  EXPECT_TRUE(d.button("ok")->isDefault());
  EXPECT_FALSE(d.button("cancel")->isDefault());
}

TEST(FormDialog, ClerkChangesReachTheFields) {
  ui::Form form = EveryKind();
  std::vector<std::string> edited;
  form.onEdit = [&](ui::Form&, ui::Field& f) { edited.push_back(f.id); };
  FormDialog d(form);
  d.show();

  QTest::keyClicks(Editor<QLineEdit>(d, "title"), "alien resurrection");
  EXPECT_EQ(form["title"].text, "ALIEN RE");  // capitals as typed, 8 at most
  // The entry starts with "1". The "x" is dropped and the "2" goes in at the end.
  QTest::keyClicks(Editor<QLineEdit>(d, "copies"), "x2");
  EXPECT_EQ(form["copies"].text, "12");  // a number entry refuses letters
  EXPECT_EQ(Editor<QLineEdit>(d, "pin")->echoMode(), QLineEdit::Password);
  QTest::keyClicks(Editor<QLineEdit>(d, "pin"), "4a-2");
  EXPECT_EQ(form["pin"].text, "42");
  Editor<QCheckBox>(d, "hires")->click();
  EXPECT_FALSE(form["hires"].checked);
  d.fieldWidget("format")->findChildren<QRadioButton*>()[2]->click();
  EXPECT_EQ(form["format"].choice, 2);
  Editor<QComboBox>(d, "band")->setCurrentIndex(1);
  EXPECT_EQ(form["band"].choice, 1);
  auto* printers = Editor<QListView>(d, "list");
  printers->setCurrentIndex(printers->model()->index(0, 0));
  EXPECT_EQ(form["list"].choice, 0);
  Editor<QComboBox>(d, "day")->setCurrentIndex(0);
  EXPECT_EQ(form["day"].choice, 1);  // the day itself, not its position
  // Position 11 is the twelfth month, stored as 12.
  Editor<QComboBox>(d, "month")->setCurrentIndex(11);
  EXPECT_EQ(form["month"].choice, 12);
  Editor<QSlider>(d, "size")->setValue(120);
  EXPECT_EQ(form["size"].choice, 120);
  Editor<QCalendarWidget>(d, "when")->setSelectedDate(QDate(2027, 1, 2));
  // Day first, two digits each for day and month: 2 January 2027 becomes "02/01/2027".
  EXPECT_EQ(form["when"].text, "02/01/2027");
  // choice takes the row, 1, and not the column, 0.
  Editor<QTableWidget>(d, "grid")->setCurrentCell(1, 0);
  EXPECT_EQ(form["grid"].choice, 1);
  auto* notes = Editor<QPlainTextEdit>(d, "notes");
  // Capitals are switched on after the dialog was built, so the rule has to be read from the field
  // at the time of the edit. It then applies to the whole text, not just the new letter:
  // "one\ntwo" plus "x" becomes "ONE\nTWOX".
  form["notes"].upperCase = true;
  // The text edit's cursor starts at the beginning, where the "x" would otherwise go in.
  notes->moveCursor(QTextCursor::End);
  QTest::keyClicks(notes, "x");
  EXPECT_EQ(form["notes"].text, "ONE\nTWOX");

  // Presence is checked here, not order or number, since one entry can report several edits while
  // it is being typed into.
  for (const char* id : {"title", "copies", "hires", "format", "band", "list", "day", "month",
                         "size", "when", "grid", "notes"})
    EXPECT_NE(std::find(edited.begin(), edited.end(), id), edited.end()) << id;
}

TEST(FormDialog, HandlersChangeTheFormAndDecideWhetherItCloses) {
  ui::Form form;
  form.caption = "Keypad";
  form.Add(F("pw", "Password", FieldKind::Text));
  auto& total = form.Add(F("total", "Total", FieldKind::Text));
  total.readOnly = true;
  form.Add(F("extra", "Extra", FieldKind::Text)).visible = false;
  form.AddButton("7", "7");
  form.AddButton("ok", "OK", true);
  // Typing fills the total; "7" appends a digit and keeps the dialog; "OK" closes it.
  form.onEdit = [](ui::Form& f, ui::Field& field) {
    // The total is the length of the other entry's text, so "12" gives "2".
    if (field.id == "pw") f["total"].text = std::to_string(field.text.size());
  };
  // True lets the press close the dialog; false keeps it open and shows what the handler changed:
  // one more digit, a hidden field and a new caption.
  form.onButton = [](ui::Form& f, const ui::Button& b) {
    if (b.id == "ok") return true;
    f["pw"].text += b.id;
    f["extra"].visible = true;
    f.FindButton("ok")->text = "Done";
    return false;
  };
  FormDialog d(form);
  d.show();
  EXPECT_TRUE(Editor<QLineEdit>(d, "total")->isReadOnly());
  EXPECT_FALSE(d.fieldWidget("extra")->isVisible());

  QTest::keyClicks(Editor<QLineEdit>(d, "pw"), "12");
  EXPECT_EQ(Editor<QLineEdit>(d, "total")->text(), "2");
  d.button("7")->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(Editor<QLineEdit>(d, "pw")->text(), "127");
  EXPECT_TRUE(d.fieldWidget("extra")->isVisible());
  EXPECT_EQ(d.button("ok")->text(), "Done");
  // A press that the handler answered with false is not recorded.
  EXPECT_EQ(d.pressed(), "");

  // Enter presses the default button.
  QTest::keyClick(Editor<QLineEdit>(d, "pw"), Qt::Key_Return);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.pressed(), "ok");
  EXPECT_EQ(form["pw"].text, "127");
}

TEST(FormDialog, ReadOnlyListsOpenAndScrollButKeepWhatTheFormHolds) {
  ui::Form form;
  std::vector<std::string> smiths;
  for (int n = 1; n <= 9; ++n)
    smiths.push_back(std::to_string(n) + ", SMITH: " + std::to_string(n) +
                     " LONG ROAD OF THE TOWN");
  auto& same = form.Add(F("same", "Last name", FieldKind::DropDown));
  same.readOnly = true;
  same.choices = smiths;
  same.choice = 0;
  same.width = 12;  // narrower than its lines
  auto& rentals = form.Add(F("rentals", "Previous rentals", FieldKind::ListBox));
  rentals.readOnly = true;
  rentals.choices = smiths;
  rentals.choice = 0;
  form.AddButton("ok", "OK", true);
  int edits = 0;
  form.onEdit = [&](ui::Form&, ui::Field&) { ++edits; };
  FormDialog d(form);
  d.show();

  auto* combo = Editor<QComboBox>(d, "same");
  // Read-only must not mean disabled here, because a disabled list could not be opened by the
  // clerk.
  ASSERT_TRUE(combo->isEnabled());
  combo->showPopup();
  EXPECT_TRUE(combo->view()->isVisible());
  EXPECT_EQ(combo->view()->model()->rowCount(), 9);
  // The open list is wide enough to read a whole line.
  EXPECT_GE(combo->view()->width(), combo->fontMetrics().horizontalAdvance(ToQtText(smiths[8])));
  combo->hidePopup();
  // Picks the last line in the widget itself. The form must still hold 0 and the handler must stay
  // quiet, both here and for the list box below.
  combo->setCurrentIndex(8);
  auto* list = Editor<QListView>(d, "rentals");
  ASSERT_TRUE(list->isEnabled());
  list->setCurrentIndex(list->model()->index(5, 0));
  list->scrollToBottom();
  EXPECT_EQ(form["same"].choice, 0);
  EXPECT_EQ(form["rentals"].choice, 0);
  EXPECT_EQ(edits, 0);
}

// A list of thousands of rows writes only the rows it shows, and picking one sets the choice;
// rows that leave the list leave the view at the next refresh.
TEST(FormDialog, LongListsWriteOnlyTheRowsOnScreen) {
  ui::Form form;
  std::vector<int> lines(10000);
  for (int i = 0; i < 10000; ++i) lines[static_cast<std::size_t>(i)] = i + 1;
  int written = 0;
  auto& list = form.Add(F("inventory", "Inventory", FieldKind::ListBox));
  // Rows come from rowCount and rowText here in place of choices, so a row's text is made when it
  // is asked for.
  list.rowCount = lines.size();
  list.rowText = [&](std::size_t row) {
    ++written;
    // at() throws for a row past the end, so a request for a row that no longer exists would not
    // go unnoticed.
    return "LINE " + std::to_string(lines.at(row));
  };
  list.choice = 0;
  form.AddButton("drop", "Drop");
  form.onButton = [&](ui::Form& f, const ui::Button&) {
    // The data, the count and the choice are changed together before the handler returns. With the
    // count still at 10000, rowText could be asked for row 9999 of a list that now ends at 9998.
    lines.erase(lines.begin());
    f["inventory"].rowCount = lines.size();
    f["inventory"].choice = 0;
    return false;
  };
  FormDialog d(form);
  d.show();
  // Lets the view paint, so that written includes the rows it puts on screen.
  QApplication::processEvents();

  auto* view = Editor<QListView>(d, "inventory");
  EXPECT_EQ(view->model()->rowCount(), 10000);
  // A tenth of the rows is a loose bound: it allows for repeated requests for the same row, but
  // not for a pass over the whole list.
  EXPECT_LT(written, 1000);
  EXPECT_EQ(view->currentIndex().data().toString(), "LINE 1");
  view->setCurrentIndex(view->model()->index(9998, 0));
  EXPECT_EQ(form["inventory"].choice, 9998);
  EXPECT_EQ(view->currentIndex().data().toString(), "LINE 9999");

  d.button("drop")->click();
  EXPECT_EQ(view->model()->rowCount(), 9999);
  EXPECT_EQ(view->currentIndex().data().toString(), "LINE 2");
  EXPECT_EQ(form["inventory"].choice, 0);
}

TEST(FormDialog, FollowsTheLayoutHints) {
  ui::Form form;
  form.caption = "Hints";
  auto& number = form.Add(F("number", "Number", FieldKind::Number));
  number.limit = 19;
  form.Add(F("title", "Title", FieldKind::Text)).limit = 5;
  auto& first = form.Add(F("first", "First name", FieldKind::Text));
  first.limit = 7;
  first.place = ui::Place::Beside;
  form.Add(F("email", "Email", FieldKind::Text)).place = ui::Place::NewColumn;
  for (int row = 1; row <= 2; ++row) {
    const std::string n = std::to_string(row);
    auto& band = form.Add(F("band" + n, "", FieldKind::Label, "Charge bands"));
    band.text = n;
    band.column = "Band";
    // Row 1 starts a new band beneath both columns and row 2 follows it, which makes the labels
    // and numbers a table.
    band.place = row == 1 ? ui::Place::BelowColumns : ui::Place::Below;
    // The heading comes from column, while the label serves as the accessible name, so the two
    // rental entries can be told apart although "Rental" is shown once.
    auto& rental = form.Add(F("rental" + n, "Rental " + n, FieldKind::Number, "Charge bands"));
    rental.column = "Rental";
    rental.limit = 9;
    rental.place = ui::Place::Beside;
  }
  auto& size = form.Add(F("size", "Font size", FieldKind::Slider));
  size.choices = {"Large", "Tiny"};
  size.minimum = 10;
  size.maximum = 200;
  form.AddButton("ok", "OK", true);
  FormDialog d(form);
  d.show();
  // Editors on one line can differ in height but share their middle, so that is the point
  // compared.
  auto at = [&](std::string_view id) {
    QWidget* w = d.fieldWidget(id);
    return w->mapTo(&d, QPoint(0, w->height() / 2));  // the middle of its left edge
  };

  // Beside: the same line, to the right; a new column: right of everything in the first.
  EXPECT_EQ(at("first").y(), at("title").y());
  EXPECT_GT(at("first").x(), at("title").x() + d.fieldWidget("title")->width());
  EXPECT_GT(at("email").x(), at("first").x());
  EXPECT_EQ(at("email").y(), at("number").y());
  // The band under the columns: a table with each heading once, labels as accessible names.
  EXPECT_GT(at("band1").y(), at("title").y());
  EXPECT_EQ(at("rental1").y(), at("band1").y());
  EXPECT_GT(at("rental2").y(), at("rental1").y());
  EXPECT_EQ(at("rental2").x(), at("rental1").x());
  int headings = 0;
  // Adds a bool, so each matching label counts as 1.
  for (auto* label : d.findChildren<QLabel*>()) headings += label->text() == "Rental";
  EXPECT_EQ(headings, 1);
  EXPECT_EQ(d.fieldWidget("rental2")->accessibleName(), "Rental 2");
  // Entries as wide as their limits: a 5-character entry is narrower than a 19-character one.
  EXPECT_LT(d.fieldWidget("title")->width(), d.fieldWidget("number")->width() / 2);
  // The slider's ends are captioned on either side.
  QLabel *large = nullptr, *tiny = nullptr;
  for (auto* label : d.findChildren<QLabel*>()) {
    if (label->text() == "Large") large = label;
    if (label->text() == "Tiny") tiny = label;
  }
  ASSERT_TRUE(large && tiny);
  // The left edges must be more than 100 pixels apart, which leaves room for the slider between
  // its captions.
  EXPECT_LT(large->mapTo(&d, QPoint(0, 0)).x(), tiny->mapTo(&d, QPoint(0, 0)).x() - 100);
}

TEST(FormDialog, FocusStartsOnTheTickedChoice) {
  ui::Form form;
  auto& clock = form.Add(F("clock", "Clock", FieldKind::Radio));
  clock.choices = {"Analogue clock", "No clock"};
  clock.choice = 1;
  form.AddOkCancel();
  FormDialog d(form);
  d.show();
  // A widget has the keyboard only while its window is active, so the dialog is activated first.
  QApplication::setActiveWindow(&d);
  auto radios = d.fieldWidget("clock")->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), 2);
  EXPECT_TRUE(radios[1]->hasFocus());
  // Up moves to the other choice; Enter then keeps it.
  QTest::keyClick(radios[1], Qt::Key_Up);
  // Up has moved the focus, so Enter goes to the widget that holds it now, and from there to the
  // default button.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(d.pressed(), "ok");
  EXPECT_EQ(form["clock"].choice, 0);
}

TEST(FormDialog, FitsItsWindowToTheContentAsItChanges) {
  ui::Form form;
  form.caption = "TIP OF THE DAY";
  form.Add(F("tip", "", FieldKind::Label)).text = "A short tip";
  form.AddButton("next", "Next tip");
  form.AddButton("close", "Close", true);
  form.onButton = [](ui::Form& f, const ui::Button& b) {
    if (b.id != "next") return true;
    // One unbroken run of 400 letters would have no place to wrap, so every eighth character is
    // made a space: positions 7, 15 and so on up to 399, giving 50 words of seven letters.
    f["tip"].text = std::string(400, 'w');
    for (std::size_t i = 7; i < f["tip"].text.size(); i += 8) f["tip"].text[i] = ' ';
    return false;
  };
  FormDialog d(form);
  d.show();
  const QSize before = d.size();
  d.button("next")->click();
  // Works off pending layout events, so the height is read after the window has had its chance to
  // grow.
  QApplication::processEvents();
  auto* tip = Editor<QLabel>(d, "tip");
  EXPECT_GT(d.height(), before.height());
  // The whole tip shows: the label has the height its text needs at its width.
  EXPECT_GE(tip->height(), tip->heightForWidth(tip->width()));
}

TEST(FormDialog, AProgramPictureShowsWithoutAFile) {
  ui::Form form;
  // The text is the name of a built-in picture here, not a path. The picture is there as soon as
  // the dialog is built, so the test needs no show().
  form.Add(F("picture", "Kavendo SC", FieldKind::Picture)).text = std::string(ui::kLogoPicture);
  form.AddButton("ok", "OK", true);
  FormDialog d(form);
  EXPECT_FALSE(Editor<QLabel>(d, "picture")->pixmap().isNull());
}

// A read-only picture (a member's photograph) is shown as it is, not greyed out as disabled.
TEST(FormDialog, AReadOnlyPictureIsNotDrawnDisabled) {
  ui::Form form;
  auto& photo = form.Add(F("photo", "Photo", FieldKind::Picture));
  photo.text = std::string(ui::kLogoPicture);
  photo.readOnly = true;
  form.AddButton("ok", "OK", true);
  FormDialog d(form);
  EXPECT_TRUE(Editor<QLabel>(d, "photo")->isEnabled());
}

// A button whose hint names a field ends that field's line, and leaves the bottom row.
TEST(FormDialog, AButtonBesideItsField) {
  ui::Form form;
  form.Add(F("member", "Member", FieldKind::Text)).limit = 28;
  form.Add(F("item", "Item", FieldKind::Text)).limit = 28;
  form.AddButton("findMember", "Find").beside = "member";
  form.AddButton("findItem", "Find").beside = "item";
  form.AddButton("ok", "OK", true);
  FormDialog d(form);
  d.show();
  QApplication::processEvents();
  for (auto [id, button] : {std::pair{"member", "findMember"}, std::pair{"item", "findItem"}}) {
    SCOPED_TRACE(id);
    QWidget* entry = d.fieldWidget(id);
    QPushButton* find = d.button(button);
    ASSERT_NE(find, nullptr);
    const QRect e(entry->mapTo(&d, QPoint(0, 0)), entry->size());
    const QRect b(find->mapTo(&d, QPoint(0, 0)), find->size());
    EXPECT_GE(b.left(), e.right());                           // right of its entry
    // Entry and button may differ in height, so their middles are compared, with a few pixels
    // allowed.
    EXPECT_LT(std::abs(b.center().y() - e.center().y()), 8);  // on its line
  }
  const QRect ok(d.button("ok")->mapTo(&d, QPoint(0, 0)), d.button("ok")->size());
  // OK has no such hint, so it has to stand lower than the top of the last entry.
  EXPECT_GT(ok.top(), d.fieldWidget("item")->mapTo(&d, QPoint(0, 0)).y());
}

// A form's action runs once the form is on screen, over it, and again after each result is
// shown, until it closes the form.
TEST(FormDialog, AnActionRunsOverTheShownFormAndAfterEachResult) {
  QtUi ui;
  ui::Form form;
  form.id = "RENTAL";
  form.Add(F("item1", "Item", FieldKind::Text)).readOnly = true;
  form.AddButton("finish", "Finish", true);
  std::vector<std::string> seen;  // the item line on screen each time the action runs
  // Run blocks until the form closes, so the test acts from inside the action. The first call sees
  // an empty line, writes "1, ALIEN" and asks for another call; the second sees that line on
  // screen and returns true, which closes the form.
  form.action = [&seen](ui::Form& f) {
    auto* d = qobject_cast<FormDialog*>(QApplication::activeModalWidget());
    EXPECT_TRUE(d && d->isVisible());
    // Returning true ends the form, so a missing dialog fails the test without leaving Run
    // waiting.
    if (!d) return true;
    seen.push_back(qobject_cast<QLineEdit*>(d->fieldWidget("item1"))->text().toStdString());
    if (seen.size() == 2) return true;  // the empty entry: finished
    f["item1"].text = "1, ALIEN";
    f.actionDue = true;
    return false;
  };
  form.actionDue = true;
  // The action closed the form, so no button was pressed and the result is empty.
  EXPECT_EQ(ui.Run(form), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"", "1, ALIEN"}));
}

TEST(FormDialog, EscapeClosesOnlyFormsThatAllowIt) {
  struct Case {
    bool noClose;
    bool withCancel;
    bool closes;
    std::string pressed;
  };
  // Three outcomes: a form that forbids closing stays open, one with a "cancel" button closes as
  // if it were pressed, and one without it closes with no button recorded.
  for (const Case& c : {Case{true, false, false, ""}, Case{false, true, true, "cancel"},
                        Case{false, false, true, ""}}) {
    ui::Form form;
    form.noClose = c.noClose;
    form.Add(F("a", "A", FieldKind::Text));
    form.AddButton("ok", "OK", true);
    if (c.withCancel) form.AddButton("cancel", "Cancel");
    FormDialog d(form);
    d.show();
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(!d.isVisible(), c.closes) << c.noClose << c.withCancel;
    EXPECT_EQ(d.pressed(), c.pressed);
    if (c.noClose) {
      EXPECT_FALSE(d.windowFlags() & Qt::WindowCloseButtonHint);
    }
  }
}

TEST(FormDialog, UiRunReturnsThePressedButtonAndTheFields) {
  QtUi ui;
  ui::Form form;
  form.id = "ASK";
  form.caption = "Film";
  form.Add(F("title", "Title", FieldKind::Text)).upperCase = true;
  form.AddButton("ok", "OK", true);
  form.AddButton("cancel", "Cancel");
  // Run does not return until the form closes, so the clerk's part is queued first; the zero timer
  // fires once Run's event loop is turning and the dialog is up.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<FormDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    QTest::keyClicks(d->fieldWidget("title"), "brazil");
    d->button("ok")->click();
  });
  EXPECT_EQ(ui.Run(form), "ok");
  EXPECT_EQ(form["title"].text, "BRAZIL");
}

TEST(FormDialog, TextPutInWithoutTypingReachesTheFormAndRefreshesAreNotEchoed) {
  ui::Form form;
  form.Add(F("name", "Name", FieldKind::Text)).upperCase = true;
  form.Add(F("copy", "Copy", FieldKind::Text));
  form.Add(F("notes", "Notes", FieldKind::MultiLine));
  form.AddOkCancel();
  std::vector<std::string> edited;
  form.onEdit = [&](ui::Form& f, ui::Field& field) {
    edited.push_back(field.id);
    if (field.id == "name") f["copy"].text = field.text + "!";
  };
  FormDialog d(form);
  d.show();
  // As assistive technology, dictation or a paste puts it: capitals still apply.
  Editor<QLineEdit>(d, "name")->setText("jones");
  EXPECT_EQ(form["name"].text, "JONES");
  EXPECT_EQ(Editor<QLineEdit>(d, "name")->text(), "JONES");
  // The handler's change is shown, and showing it is not taken for an edit of "copy".
  EXPECT_EQ(Editor<QLineEdit>(d, "copy")->text(), "JONES!");
  // There is one entry in the list, although the dialog also rewrote "jones" in capitals and
  // filled "copy": text the dialog writes itself must not count as an edit.
  EXPECT_EQ(edited, std::vector<std::string>{"name"});
  Editor<QPlainTextEdit>(d, "notes")->setPlainText("two\nlines");
  EXPECT_EQ(form["notes"].text, "two\nlines");
  d.button("ok")->click();
  EXPECT_EQ(d.pressed(), "ok");
  EXPECT_EQ(form["copy"].text, "JONES!");
}

TEST(FormDialog, EnterPressesTheDefaultOrTheButtonTheKeyboardIsOn) {
  struct Case {
    const char* name;
    bool withDefault;
    const char* keyboardOn;  // a button id, or empty for the entry
    const char* pressed;     // empty: the form stays open
  };
  // With the keyboard in the entry, Enter takes the default; on a button it takes that button,
  // even though "ok" is the default. Without a default, Enter in the entry presses nothing.
  for (const Case& c : {Case{"entry", true, "", "ok"}, Case{"button", true, "cancel", "cancel"},
                        Case{"no default", false, "", ""}}) {
    ui::Form form;
    form.Add(F("a", "A", FieldKind::Text));
    form.AddButton("ok", "OK", c.withDefault);
    form.AddButton("cancel", "Cancel");
    FormDialog d(form);
    d.show();
    QApplication::setActiveWindow(&d);
    QWidget* on =
        *c.keyboardOn ? static_cast<QWidget*>(d.button(c.keyboardOn)) : d.fieldWidget("a");
    on->setFocus();
    QTest::keyClick(on, Qt::Key_Return);
    EXPECT_EQ(d.pressed(), c.pressed) << c.name;
    EXPECT_EQ(d.isVisible(), !*c.pressed) << c.name;
  }
}

TEST(FormDialog, AListGridHasItsHeadingsAndRightAlignedFigures) {
  ui::Form form;
  auto& grid = form.Add(F("grid", "List", FieldKind::ListGrid));
  // The first column is empty in both rows and has no heading, so it is hidden. The last has a
  // heading and one value, so it stays.
  grid.grid = {{"", "Monday 1/ 6/2026", "12.50", ""},
               {"", "Tuesday 2/ 6/2026", "7.00", "Month: 9"}};
  grid.choices = {"", "Day", "Takings", "Month"};
  form.AddButton("ok", "OK", true);
  FormDialog d(form);
  d.show();
  auto* t = Editor<QTableWidget>(d, "grid");
  EXPECT_TRUE(t->horizontalHeader()->isVisible());
  EXPECT_EQ(t->horizontalHeaderItem(2)->text(), "Takings");
  EXPECT_TRUE(t->isColumnHidden(0));  // nothing in it, nor a heading
  EXPECT_FALSE(t->isColumnHidden(3));
  // "12.50" is a figure and goes right; "Monday 1/ 6/2026" and "Month: 9" contain digits but are
  // text, and stay left.
  EXPECT_TRUE(t->item(0, 2)->textAlignment() & Qt::AlignRight);
  EXPECT_TRUE(t->item(0, 1)->textAlignment() & Qt::AlignLeft);
  EXPECT_TRUE(t->item(1, 3)->textAlignment() & Qt::AlignLeft);
  // Every row shows whole.
  EXPECT_GE(t->viewport()->height(), t->rowViewportPosition(12) + t->rowHeight(12));
}

}  // namespace
}  // namespace kv::app
