/*
 * Shows a member's record in a read-only form and steps from it to the next member. The form's
 * fields are created once under text ids and then filled through those ids, so Next can refill the
 * open form instead of building another. The member on show is shop.currentMember: moving on or
 * showing a given number reads the record straight into it. Records are read under the data lock,
 * while forms and messages run outside it.
 */
#include "members/member_display.h"

#include <cstdio>

#include "members/member_photo.h"
#include "members/member_texts.h"
#include "store/dates.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "store/tax.h"
#include "ui/captions.h"
#include "ui/fields.h"

namespace kv::members {

using store::MemberRecord;

std::string StampText(std::string_view stamp) {
  // An empty stamp and the word "NEW" are not dates, so they pass through as they stand.
  if (stamp.empty() || stamp == "NEW") return std::string(stamp);
  return store::StampDisplayText(stamp);
}

std::string DateText(std::string_view date) {
  // A text that cannot be read as a date is shown as stored rather than hidden.
  if (auto readable = store::ReadableBareDate(date)) return *readable;
  return std::string(date);
}

// Zeros are written too, so the text has the same count of numbers for every member.
std::string TenNumbers(const store::I64 (&numbers)[store::kHistoryItems]) {
  std::string out;
  for (int i = 0; i < store::kHistoryItems; ++i) {
    if (i) out += ',';
    out += std::to_string(numbers[i].Get());
  }
  return out;
}

std::string FullName(const MemberRecord& m) {
  // Empty parts keep their spaces: without a title the name starts with a space.
  return m.title.Str() + " " + m.firstName.Str() + " " + m.lastName.Str();
}

void SetText(ui::Form& form, std::string_view id, std::string text) {
  form[id].text = std::move(text);
}

void FillNameAndAddress(ui::Form& form, const MemberRecord& m) {
  SetText(form, "number", std::to_string(m.number.Get()));
  SetText(form, "name", FullName(m));
  SetText(form, "road", m.road.Str());
  SetText(form, "town", m.town.Str());
  SetText(form, "state", m.state.Str());
  SetText(form, "postCode", m.postCode.Str());
}

namespace {

// Place 0 is "onLoan1". Both the building and the filling of the form take their ids from here, so
// the two cannot drift apart.
std::string OnLoanId(int place) {
  return "onLoan" + std::to_string(place + 1);
}

// Puts a member's values into the MEMBER display's fields.
void FillMemberDisplay(ui::Form& form, const store::Shop& shop, const MemberRecord& m) {
  // Each id set from here on must be one that MemberDisplayForm adds; a new field needs a line in
  // both.
  FillNameAndAddress(form, m);
  SetText(form, "telephone1", m.telephone1.Str());
  SetText(form, "telephone2", m.telephone2.Str());
  SetText(form, "email", m.email.Str());
  SetText(form, "rentalCredits", std::to_string(m.rentalCredits.Get()));
  SetText(form, "discount", store::MoneyText(m.discount));
  SetText(form, "category", std::to_string(m.category.Get()));
  SetText(form, "comment", m.comment.Str());
  // The last byte of "Comment 2" is never shown, so the text cannot run on into the next field.
  SetText(form, "comment2", std::string(m.comment2.View().substr(0, sizeof m.comment2.data - 1)));
  SetText(form, "creditCard", m.creditCard.Str());
  SetText(form, "ccExpiry", m.ccExpiry.Str());
  SetText(form, "totalRented", std::to_string(m.totalRented.Get()));
  SetText(form, "pin", m.pin.Str());
  SetText(form, "family1", m.family1.Str());
  SetText(form, "family2", m.family2.Str());
  SetText(form, "drivingLicence", m.drivingLicence.Str());
  SetText(form, "social", m.social.Str());
  SetText(form, "dateOfBirth", DateText(m.dateOfBirth.View()));
  SetText(form, "joinDate", DateText(m.joinDate.View()));
  SetText(form, "lastUsed", StampText(m.lastUsed.View()));
  SetText(form, "lastReturned", StampText(m.lastReturned.View()));
  SetText(form, "previousItems", TenNumbers(m.previousItems));
  SetText(form, "lastItems", TenNumbers(m.lastItems));
  SetText(form, "balance", store::MoneyText(m.balance));
  // Cleared first because Next refills a form still holding the last member's loans, and the loop
  // below writes only as many places as there are items.
  for (int i = 0; i < store::kLoanSlots; ++i) SetText(form, OnLoanId(i), "");
  int place = 0;
  // Closes the gaps between loans: place moves on only for a slot in use, so slots 0, 512, 0, 77
  // show 512 in "onLoan1" and 77 in "onLoan2".
  for (int i = 0; i < store::kLoanSlots; ++i)
    if (m.onLoan[i].Get() != 0) SetText(form, OnLoanId(place++), std::to_string(m.onLoan[i].Get()));
  // Without a photo the text is set empty, which also removes the path of the member shown before.
  SetText(form, "photo",
          m.hasPhoto.Get() ? PhotoPath(shop.dataDir, m.number).string() : std::string());
}

}  // namespace

ui::Form MemberDisplayForm(const store::Shop& shop, const MemberRecord& member) {
  ui::Form form;
  form.id = "MEMBER";
  form.caption = "MEMBER";
  // Three columns: who and where, with the last visits; the account; the photo over the items on
  // loan. The previous items run under all three.
  struct Entry {
    const char* id;
    const char* label;
    ui::Place place = ui::Place::Below;
  };
  const Entry fields[] = {
      {"number", "Number"},
      {"name", "Name"},
      {"road", "Road"},
      {"town", "Town"},
      {"state", "State"},
      {"postCode", "Zip / Post"},
      {"telephone1", "Telephone 1"},
      {"telephone2", "Telephone 2"},
      {"email", "Email"},
      {"dateOfBirth", "Date of birth"},
      {"joinDate", "Join date"},
      {"lastUsed", "Last used"},
      {"lastReturned", "Last returned"},
      {"category", "Category", ui::Place::NewColumn},
      {"rentalCredits", "Rental credits"},
      {"discount", "Discount"},
      {"totalRented", "Total rented"},
      {"balance", "Owed / Credit"},
      {"pin", "Pin"},
      {"comment", "Comment"},
      {"comment2", "Comment 2"},
      {"creditCard", "Credit card"},
      {"ccExpiry", "Exp"},
      {"family1", "Family 1"},
      {"family2", "Family 2"},
      {"drivingLicence", "Driving licence"},
      {"social", "Social"},
  };
  // The order of the table is the order on the form; an entry that names no place goes below the
  // one before it.
  for (const auto& f : fields) form.Add(ui::DisplayField(f.id, f.label)).place = f.place;
  ui::Field photo = ui::DisplayField("photo", "");
  photo.kind = ui::FieldKind::Picture;
  photo.place = ui::Place::NewColumn;
  form.Add(std::move(photo));
  // The ten places on loan as a table of two columns in the box that names them once.
  for (int i = 0; i < store::kLoanSlots; ++i) {
    ui::Field& place = form.Add(ui::DisplayField(OnLoanId(i), "On loan", "On loan"));
    place.column = " ";
    // Even places start a row and odd ones stand beside them, giving 1 and 2, then 3 and 4, and so
    // on.
    place.place = i % 2 == 0 ? ui::Place::Below : ui::Place::Beside;
    place.width = 8;
  }
  // Two rows of up to ten long numbers each.
  ui::Field previous = ui::DisplayField("previousItems", "", "Previous items");
  previous.place = ui::Place::BelowColumns;
  previous.width = ui::kWidestEntry;
  form.Add(std::move(previous));
  form.Add(ui::DisplayField("lastItems", "", "Previous items")).width = ui::kWidestEntry;
  form.AddButton("ok", "OK", true);
  form.AddButton("next", "Next");
  // Comes last, when all the fields it fills have been added.
  FillMemberDisplay(form, shop, member);
  return form;
}

void ShowMember(store::Shop& shop) {
  if (shop.currentMember.number.Get() < 1) return;  // no member has been used yet
  ui::Form form = MemberDisplayForm(shop, shop.currentMember);
  // Returns false only when another member has been put into the form, which keeps it open; OK and
  // a Next that finds nothing return true. The shop is captured by reference, which holds because
  // the form is run within this function.
  form.onButton = [&shop](ui::Form& f, const ui::Button& b) {
    if (b.id != "next") return true;
    // None stands both for the last member and for a record that could not be read; neither shows
    // a message.
    enum class Next { Shown, None, NotPresent } next = Next::None;
    {
      store::DataLock lock(shop.dataMutex);
      // Looked up anew from the current number at each press, since the index may have changed
      // while the form was open without the lock.
      const std::size_t pos = store::NextMemberAfter(lock, shop, shop.currentMember.number);
      if (pos < shop.members.Size()) {
        auto reader = store::MemberSlotReader::Open(lock, shop);
        if (!reader)
          next = Next::NotPresent;
        else if (reader->Read(shop.members.At(pos).slot, shop.currentMember))
          next = Next::Shown;
      }
    }
    if (next == Next::NotPresent)
      shop.ui.Message("Data file: member.dat, not present.", ui::kFatalError);
    if (next != Next::Shown) return true;
    FillMemberDisplay(f, shop, shop.currentMember);
    return false;
  };
  shop.ui.Run(form);
}

// Makes the numbered member the current one and shows it. A number not on file, or a record that
// cannot be read, ends without a message.
void ShowMemberNumber(store::Shop& shop, store::MemberNumber number) {
  if (number <= 0) return;
  enum class Read { Shown, NotFound, NotPresent } read = Read::NotFound;
  {
    store::DataLock lock(shop.dataMutex);
    if (auto slot = store::FindMemberSlot(lock, shop, number)) {
      auto reader = store::MemberSlotReader::Open(lock, shop);
      if (!reader)
        read = Read::NotPresent;
      else if (reader->Read(*slot, shop.currentMember))
        read = Read::Shown;
    }
  }
  if (read == Read::NotPresent)
    shop.ui.Message("Data file: member.dat, not present.", ui::kFatalError);
  // Called after the lock's scope has closed, because the form waits for the user and its Next
  // button takes the same lock.
  if (read == Read::Shown) ShowMember(shop);
}

}  // namespace kv::members
