/*
 * Builds the entry form for a new or existing member and turns the typed form back into a record.
 * Field ids link the two directions, so an id changed in the table must also change where values
 * are set and read. Dates travel as list positions: the birth lists carry a leading "0" and the
 * join lists do not, so the two are shifted differently on the way out and back. ReadMemberForm
 * refuses nothing; CheckMemberEntry judges the record, so it has to run after the record has been
 * filled.
 */
#include "members/member_form.h"

#include "members/member_display.h"
#include "store/dates.h"
#include "store/file_names.h"
#include "store/settings_entry.h"
#include "store/tax.h"
#include "store/time_stamp.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::members {

using store::MemberRecord;

namespace {

constexpr int kFirstBirthYear = 1900;
constexpr int kFirstJoinYear = 1990;

// One row describes a plain entry. `number` decides two things at once: the field kind, and
// whether typed text is raised to capitals, which is set for the text entries alone.
struct TextSpec {
  const char* id;
  const char* label;
  int limit;
  bool number;  // read as a decimal number
  ui::Place place = ui::Place::Below;
};

// The form's entries in the order they are shown: the name, address and longer texts in the
// first column; the short entries, the dates and the fee in the second.
constexpr TextSpec kEntries[] = {
    {"number", "Number", 19, true},
    {"title", "Title", 5, false},
    {"firstName", "First name", 7, false, ui::Place::Beside},
    {"lastName", "Last name", 29, false},
    {"road", "Road", 29, false},
    {"town", "Town", 29, false},
    {"state", "State", 19, false},
    {"postCode", "Zip / Post", 9, false},
    {"email", "Email", 39, false},
    {"creditCard", "Credit card", 39, false},
    {"comment", "Comment", 29, false},
    {"comment2", "Comment 2", 29, false},
    {"family1", "Family 1", 29, false},
    {"family2", "Family 2", 29, false},
    {"drivingLicence", "Driving licence", 29, false},
    {"social", "Social", 29, false},
    {"telephone1", "Telephone 1", 19, false, ui::Place::NewColumn},
    {"telephone2", "Telephone 2", 19, false},
    {"ccExpiry", "CC expiry date", 7, false},
    {"category", "Category", 19, true},
    {"pin", "Pin", 19, false},
    {"totalRented", "Total rented", 19, true},
    {"rentalCredits", "Rental credits", 19, true},
    {"discount", "Discount", 19, true},
};

std::string MonthAbbreviation(int month) {
  return std::string(store::MonthName(month).substr(0, 3));
}

// One of the day, month and year lists of a date. The dates form a small table: a row for each
// date under the headings "Day", "Month" and "Year".
ui::Field DateList(std::string id, std::string label, std::string column,
                   std::vector<std::string> choices, int choice) {
  ui::Field f = ui::ChoiceField(std::move(id), std::move(label), ui::FieldKind::DropDown,
                                std::move(choices), choice);
  f.column = std::move(column);
  f.place = ui::Place::Beside;
  return f;
}
// With the "0" entry a value sits at position value - from + 1, without it at value - from.
// Numbers(1, 31, true) has 5 at position 5; Numbers(1990, 2024, false) has 2024 at position 34.
// Months follows the same pattern, and the date conversions below rely on it.
std::vector<std::string> Numbers(int from, int to, bool withZero) {
  std::vector<std::string> out;
  if (withZero) out.emplace_back("0");
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}

std::vector<std::string> Months(bool withZero) {
  std::vector<std::string> out;
  if (withZero) out.emplace_back("0");
  for (int m = 1; m <= 12; ++m) out.push_back(MonthAbbreviation(m));
  return out;
}

}  // namespace

ui::Form MemberForm(const store::Shop& shop, const MemberRecord& m, MemberFormMode mode,
                    store::MemberNumber proposed) {
  const bool isNew = mode == MemberFormMode::New;
  const ui::LocalTime today = shop.clock.Now();
  ui::Form form;
  form.id = "MEMBERFORM";
  form.caption = isNew ? "NEW MEMBER" : "Amend member";

  for (const TextSpec& entry : kEntries) {
    ui::Field f;
    f.id = entry.id;
    f.label = entry.label;
    f.kind = entry.number ? ui::FieldKind::Number : ui::FieldKind::Text;
    f.limit = entry.limit;
    f.upperCase = !entry.number;
    // The same three entries that CheckMemberEntry tests, so a change to one belongs in the other.
    f.required = f.id == "number" || f.id == "lastName" || f.id == "category";
    f.place = entry.place;
    form.Add(std::move(f));
  }
  auto set = [&form](std::string_view id, std::string text) { form[id].text = std::move(text); };
  if (isNew) {
    // With this setting on, the proposed number is not shown: the entry starts empty and takes the
    // focus, so that the clerk types the number.
    const bool inhibit = store::SettingsSnapshot(shop).InhibitMemberStart();
    set("number", inhibit ? std::string() : std::to_string(proposed));
    if (inhibit) form.focus = "number";
    set("category", "1");
    set("rentalCredits", "0");
  } else {
    set("number", std::to_string(m.number.Get()));
    set("title", m.title.Str());
    set("firstName", m.firstName.Str());
    set("lastName", m.lastName.Str());
    set("road", m.road.Str());
    set("town", m.town.Str());
    set("state", m.state.Str());
    set("postCode", m.postCode.Str());
    set("telephone1", m.telephone1.Str());
    set("telephone2", m.telephone2.Str());
    set("category", std::to_string(m.category.Get()));
    set("pin", m.pin.Str());
    set("comment", m.comment.Str());
    set("comment2", std::string(m.comment2.View().substr(0, 29)));
    set("creditCard", m.creditCard.Str());
    set("ccExpiry", m.ccExpiry.Str());
    set("family1", m.family1.Str());
    set("family2", m.family2.Str());
    set("drivingLicence", m.drivingLicence.Str());
    set("social", m.social.Str());
    set("totalRented", std::to_string(m.totalRented.Get()));
    set("rentalCredits", std::to_string(m.rentalCredits.Get()));
    set("email", m.email.Str());
    set("discount", store::MoneyText(m.discount));
  }

  // Date of birth: every list starts with "0", which leaves the date empty.
  store::DayMonthYear birth;
  // All three parts must be in range or none is used. 05/03/1985 gives positions 5, 3 and 86 (1985
  // - 1900 + 1); a year after the current one has no place in the list, so such a date is passed
  // over whole.
  if (!isNew) {
    const store::DayMonthYear d = store::SplitBareDate(m.dateOfBirth.View());
    if (d.day >= 1 && d.day <= 31 && d.month >= 1 && d.month <= 12 && d.year >= kFirstBirthYear &&
        d.year <= today.year)
      birth = store::DayMonthYear{d.day, d.month, d.year - kFirstBirthYear + 1};
  }
  form.Add(ui::RowHeading("birthRow", "Date of birth"));
  form.Add(DateList("birthDay", "Date of birth", "Day", Numbers(1, 31, true), birth.day));
  form.Add(DateList("birthMonth", "Month", "Month", Months(true), birth.month));
  form.Add(DateList("birthYear", "Year", "Year", Numbers(kFirstBirthYear, today.year, true),
                    birth.year));

  // Join date: no "0"; a list without a selection keeps the stored date.
  store::DayMonthYear join{-1, -1, -1};
  // Positions start at 0 here: on 14/06/2024 the lists stand at 13, 5 and 34 (2024 - 1990).
  if (isNew) {
    join = store::DayMonthYear{today.day - 1, today.month - 1, today.year - kFirstJoinYear};
  } else if (m.joinDate.View().size() >= 10) {
    // Unlike the birth date, each part stands by itself: a year before 1990 leaves only the year
    // list at -1. A stored date shorter than "DD/MM/YYYY" is not split and leaves all three at -1.
    const store::DayMonthYear d = store::SplitBareDate(m.joinDate.View());
    join.day = d.day >= 1 && d.day <= 31 ? d.day - 1 : -1;
    join.month = d.month >= 1 && d.month <= 12 ? d.month - 1 : -1;
    join.year = d.year >= kFirstJoinYear && d.year <= today.year ? d.year - kFirstJoinYear : -1;
  }
  form.Add(ui::RowHeading("joinRow", "Join date"));
  form.Add(DateList("joinDay", "Join date", "Day", Numbers(1, 31, false), join.day));
  form.Add(DateList("joinMonth", "Month", "Month", Months(false), join.month));
  form.Add(
      DateList("joinYear", "Year", "Year", Numbers(kFirstJoinYear, today.year, false), join.year));

  if (isNew) {
    form.Add(ui::EntryField("fee", "Membership fee", "0", 19, ui::FieldKind::Number));
  }
  form.Add(ui::NoteField("requiredNote", "Yellow = required")).place = ui::Place::BelowColumns;

  form.AddOkCancel();
  if (isNew) form.AddButton("next", "&Next");
  return form;
}

// Hides the button and the field instead of removing them: the fee field stays in form.fields, so
// MembershipFee still finds the amount typed. Both lookups are tested for null, so a form that has
// neither is accepted.
void ReshowAsAmend(ui::Form& form) {
  form.caption = "Amend member";
  if (ui::Button* next = form.FindButton("next")) next->visible = false;
  if (ui::Field* fee = form.Find("fee")) fee->visible = false;
}

// Overwrites the record in place. Whatever is not assigned here keeps its value, so when amending,
// the record passed in should be the stored one and not a blank.
void ReadMemberForm(const ui::Form& form, MemberRecord& m) {
  m.number = ui::LeadingNumber(ui::Typed(form, "number"));
  m.title = ui::Typed(form, "title");
  m.firstName = ui::Typed(form, "firstName");
  m.lastName = ui::Typed(form, "lastName");
  m.road = ui::Typed(form, "road");
  m.town = ui::Typed(form, "town");
  m.state = ui::Typed(form, "state");
  m.postCode = ui::Typed(form, "postCode");
  m.telephone1 = ui::Typed(form, "telephone1");
  m.telephone2 = ui::Typed(form, "telephone2");
  m.category = ui::LeadingInt(ui::Typed(form, "category"));
  m.pin = ui::Typed(form, "pin");
  m.comment = ui::Typed(form, "comment");
  m.comment2 = ui::Typed(form, "comment2");
  m.creditCard = ui::Typed(form, "creditCard");
  m.ccExpiry = ui::Typed(form, "ccExpiry");
  m.family1 = ui::Typed(form, "family1");
  m.family2 = ui::Typed(form, "family2");
  m.drivingLicence = ui::Typed(form, "drivingLicence");
  m.social = ui::Typed(form, "social");
  m.totalRented = ui::LeadingInt(ui::Typed(form, "totalRented"));
  m.rentalCredits = ui::LeadingInt(ui::Typed(form, "rentalCredits"));
  m.email = ui::Typed(form, "email");
  m.discount = static_cast<float>(ui::LeadingAmount(ui::Typed(form, "discount")));

  // Position 0 is the "0" entry, so one list left there clears the whole birth date. Otherwise day
  // and month are the positions themselves and the year is shifted back: 86 gives 1900 + 86 - 1 =
  // 1985.
  const int bd = form["birthDay"].choice, bm = form["birthMonth"].choice,
            by = form["birthYear"].choice;
  if (bd > 0 && bm > 0 && by > 0)
    m.dateOfBirth = store::MakeDate(bd, bm, kFirstBirthYear + by - 1);
  else
    m.dateOfBirth = "";

  // Positions 13, 5 and 34 give 14/06/2024. One list without a selection (-1) is enough to skip
  // the assignment, and the date already in the record stays.
  const int jd = form["joinDay"].choice, jm = form["joinMonth"].choice,
            jy = form["joinYear"].choice;
  if (jd >= 0 && jm >= 0 && jy >= 0)
    m.joinDate = store::MakeDate(jd + 1, jm + 1, kFirstJoinYear + jy);
}

// Searches the fields itself because the amend form has no fee; the result is then 0. Visibility
// is not considered, which lets a fee hidden by ReshowAsAmend count.
float MembershipFee(const ui::Form& form) {
  for (const ui::Field& f : form.fields)
    if (f.id == "fee")
      return static_cast<float>(ui::LeadingAmount(ui::ApplyTypingRules(f, f.text)));
  return 0.0f;
}

// No value means the record passes. Number 0 together with a one-letter name gives the number
// message, because the number is tested first.
std::optional<std::string> CheckMemberEntry(const MemberRecord& m) {
  if (m.number.Get() < 1 || m.number.Get() > store::kMaxRecordNumber)
    return "Number outside range.";
  if (m.lastName.View().size() < 2) return "The name must have at least two characters.";
  if (m.category.Get() < 1 || m.category.Get() > 2000) return "Invalid category (1-2000)";
  return std::nullopt;
}

}  // namespace kv::members
