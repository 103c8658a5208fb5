// A form is data: fields and buttons plus two handlers written by the subsystem that owns it.
// Any front end renders it; tests answer it by filling fields and pressing a button.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.h"

namespace kv::ui {

class Canvas;

enum class FieldKind {
  Text,       // one-line entry
  Number,     // one-line entry of digits (and sign / point)
  Check,      // check box: `checked`
  Radio,      // radio group: `choices`, `choice`
  DropDown,   // drop-down list: `choices`, `choice`
  ListBox,    // list box: `choices` (or `rowCount` rows written by `rowText`), `choice`
  MultiLine,  // multi-line text
  Day,        // day list 1..31: `choice` is the day
  Month,      // month list "Jan".."Dec": `choice` is the month, 1..12
  Year,       // year list: `choices` hold the years, `choice` the position
  Slider,     // slider: `choice` between `minimum` and `maximum`; `choices`, when given, are the
              // captions of its two ends ("Large", "Tiny")
  Picture,    // a picture from the file named in `text`, or the program's own (kLogoPicture)
  Calendar,   // month calendar: `text` holds "DD/MM/YYYY"
  ListGrid,   // the 13 x 4 list grid: `grid`; `choices`, when given, are its column headings
  Drawing,    // an area painted through `paint`
  Label,      // static text
};

// `text` of a Picture field that shows the program's own picture (its name and logo).
inline constexpr std::string_view kLogoPicture = "kavendo:logo";

// --- Layout hints ----------------------------------------------------------------------------
// A form says what it holds; the hints below say how a screen should arrange it. They are data
// only: a front end follows them as far as it can, and nothing a form does depends on them
// (tests and a text front end may ignore them).
//
// The screen is 800x600 at the least, so a form of more than about 15 lines needs columns. The
// fields are laid out in their order:
//   - A field's `group` is the captioned box (section) it sits in; fields without a group sit in
//     an uncaptioned section. Fields of one group are added one after another.
//   - Sections stack down a column. `place` puts a field relative to the one before it: on the
//     next line (the default), beside it on the same line, at the top of a new column to the
//     right, or in a new full-width band under all the columns so far (whose own columns start
//     again with NewColumn).
//   - A one-line entry is made wide enough for `limit` characters (capped at kWidestEntry), or
//     for `width` characters when that is set. A display field with neither shows its text up
//     to 20 characters; give a display field whose text is longer a `width`.
//   - Fields of a group that name a `column` form a table: one row per record, each column
//     heading shown once above its column. A row is a line: its first field starts the row,
//     the others are placed Beside it, one per column. The first row's fields give the
//     headings, which may repeat (two sets of "Band / Rental / Overdue" side by side). The label
//     stays the field's accessible name ("Rental 3") while the heading is what the eye reads
//     ("Rental"); a column of row headings is a column of Label fields ("1", "2", ...).
//   - A check box's long label wraps; a Label field wraps its text, unless it has a `width`.
//   - A figure (`alignRight`) sits at the right of its entry or display, so that a column of
//     figures lines up; give the column's displays one `width` too.
//   - `large` figures (what the clerk reads out across the counter) are shown in large type.
//   - A `marked` field is set apart from the fields like it (italic, shaded).
//   - A display too narrow for its text tells it whole on hovering.
// A front end that cannot fit a form on the screen even so lays its sections in more columns
// and scrolls the fields, keeping the buttons in view.
enum class Place {
  Below,        // the next line of the current column
  Beside,       // on the previous field's line, to its right (its label, if any, before it)
  NewColumn,    // the top of a new column, right of the current one
  BelowColumns  // a new full-width band under everything so far
};

// Entries are never made wider than this many characters; longer texts scroll inside them.
inline constexpr int kWidestEntry = 40;

struct Field {
  std::string id;     // stable key for handlers and tests
  std::string label;  // shown beside the field and exposed as its accessible name
  FieldKind kind = FieldKind::Text;
  std::string text;
  bool checked = false;
  int choice = -1;
  std::vector<std::string> choices;
  // A list box of thousands of rows writes each row only when it is shown: `rowCount` rows, row
  // i written by `rowText(i)`, and `choices` left empty. A front end asks for the rows again
  // whenever the form is refreshed.
  std::size_t rowCount = 0;
  std::function<std::string(std::size_t)> rowText;
  std::vector<std::array<std::string, 4>> grid;
  std::function<void(Canvas&)> paint;
  int limit = 0;  // maximum characters, 0 for none
  int minimum = 0;
  int maximum = 0;
  bool readOnly = false;
  bool required = false;    // shown yellow
  bool upperCase = false;   // letters turned to capitals as they are typed
  bool masked = false;      // typed characters are hidden (passwords)
  bool digitsOnly = false;  // keys other than digits are refused as they are typed
  // A path or another name of the operating system: it takes any character and keeps the
  // system's spelling, where other texts hold only the shop's character set.
  bool systemName = false;
  bool enabled = true;
  bool visible = true;
  std::string group;  // group box caption the field sits in

  // Layout hints (see above).
  Place place = Place::Below;
  int width = 0;            // characters an entry or list shows; 0: from `limit` or the text
  std::string column;       // heading of the table column the field sits under; empty: no table
  bool alignRight = false;  // a figure: right-aligned
  bool large = false;       // shown in large type
  bool marked = false;      // set apart from the fields like it (an item already on loan)

  // The rows of a list, whichever way it holds them.
  std::size_t ChoiceCount() const { return rowText ? rowCount : choices.size(); }
  std::string ChoiceText(std::size_t row) const { return rowText ? rowText(row) : choices.at(row); }
};

struct Button {
  std::string id;
  std::string text;
  bool isDefault = false;
  bool visible = true;
  bool enabled = true;
  // Layout hint: the id of the field whose line the button ends (a "Find" beside its entry);
  // empty: the row of buttons at the bottom.
  std::string beside;
};

struct Form {
  std::string id;  // the dialog's name
  std::string caption;
  std::vector<Field> fields;
  std::vector<Button> buttons;
  // Id of the field (or button) the keyboard starts in; empty: the first entry (see StartField).
  std::string focus;
  // The window has no close button and Escape does nothing: only a button closes it.
  bool noClose = false;

  // Called after the clerk changes a field.
  std::function<void(Form&, Field&)> onEdit;
  // Called when a button is pressed; true closes the form. Without a handler every button closes.
  std::function<bool(Form&, const Button&)> onButton;
  // Something the form does by itself once the clerk can see it (the rental's "Film number:"
  // prompt over the rental form): a front end runs `action` whenever `actionDue` is set, after
  // showing the form's latest state - as the form opens when it is set beforehand, and after a
  // handler that sets it again (the next item after each one added). True closes the form.
  std::function<bool(Form&)> action;
  bool actionDue = false;

  Field& Add(Field field);
  Button& AddButton(std::string id, std::string text, bool isDefault = false);
  // "OK" (id "ok", the default) and "Cancel" (id "cancel").
  void AddOkCancel();
  Field& operator[](std::string_view fieldId);
  const Field& operator[](std::string_view fieldId) const;
  Field* Find(std::string_view fieldId);
  const Field* Find(std::string_view fieldId) const;
  Button* FindButton(std::string_view buttonId);
  const Button* FindButton(std::string_view buttonId) const;

  // Presses a button as a front end does: runs onButton; returns whether the form closes.
  bool Press(std::string_view buttonId);
  // Changes a text field as typing does (upper-casing and the limit), then runs onEdit.
  void Type(std::string_view fieldId, std::string_view value);
  // Runs the due action once, clearing the mark; returns whether the form closes.
  bool RunDueAction();
};

// --- The keyboard ----------------------------------------------------------------------------
// A form opens with the keyboard in its `focus`, or else in its first entry that takes typing, or
// else in its first field the keyboard reaches at all. Tab then visits the fields the keyboard
// reaches in their order (the order they are laid out in, top to bottom and column by column),
// and then the buttons; Enter presses the default button.

// Whether typing changes the field: an editable entry or multi-line text.
bool TakesTyping(const Field& field);
// Whether Tab stops at the field. Read-only entries and lists still do, so that they can be read
// and copied; a read-only choice (a check box, radio group, slider, calendar) is shown disabled.
bool TakesFocus(const Field& field);
// The field the keyboard starts in, or nullptr when the form names a button (or has no field
// the keyboard reaches).
const Field* StartField(const Form& form);

// The heading of a table row: a Label field in a heading column (blank heading) that starts
// the row.
Field RowHeading(std::string id, std::string text, std::string group = {});
// The entry of the one-line prompt of a kind, with its typing rules.
Field PromptEntry(PromptKind kind);

// Applies a field's typing rules (capitals, limit) to a text.
std::string ApplyTypingRules(const Field& field, std::string_view value);
// The text of a form's entry as its typing rules leave it.
std::string Typed(const Form& form, std::string_view id);

}  // namespace kv::ui
