// Every form the program shows, opened by its own operation on a small shop and rendered by the
// Qt front end on the smallest screen it supports (the offscreen screen is 800x600): the window
// fits, every button can be clicked, and every entry shows as many characters as it takes; the
// keyboard starts in the form's first entry (or the field it names), Tab walks the fields in
// reading order before the buttons, and text put into an entry by other means than typing
// (assistive technology, dictation) reaches the form.
//
// A new form is added here as one more row of the table. KV_FORM_SHOTS=DIR saves a picture of
// each form to DIR, to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <set>

#include "catalogue/film_display.h"
#include "catalogue/film_maintenance.h"
#include "catalogue/film_search.h"
#include "counter/offer_prices.h"
#include "counter/rental.h"
#include "counter/return_items.h"
#include "counter/tax_settings.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "form_dialog.h"
#include "form_layout.h"
#include "lists/barcode_labels.h"
#include "lists/list_window.h"
#include "lists/printed_list.h"
#include "members/member_display.h"
#include "members/member_letters.h"
#include "members/member_maintenance.h"
#include "members/member_search.h"
#include "members/photo_card.h"
#include "net/mail/mail_settings.h"
#include "printing/cash_tendered.h"
#include "printing/printer_settings.h"
#include "reports/daily_overview.h"
#include "reports/log_views.h"
#include "reports/rental_counts.h"
#include "reservations/reservations.h"
#include "settings/settings_forms.h"
#include "shell/conveniences.h"
#include "shell/operators.h"
#include "store/settings_entry.h"
#include "support/temp_shop.h"

namespace kv::app {
namespace {

using test::ScriptedUi;
using test::TempShop;

// What a long record looks like: every text field full.
store::MemberRecord FullMember(store::MemberNumber number, std::string_view last) {
  store::MemberRecord m = test::Member(number, last, "JOHNNIE");
  m.title = "MRS";
  m.road = "12345 LONGFELLOW BOULEVARD EAS";
  m.town = "MIDDLETON UNDER THE HILLS";
  m.state = "NORTHAMPTONSHIRE";
  m.postCode = "NN12 3AB";
  m.telephone1 = "01234 567890123";
  m.telephone2 = "07700 900123";
  m.email = "JOHNNIE.SMITHERSON@EXAMPLE.COM";
  m.creditCard = "4111 1111 1111 1111";
  m.ccExpiry = "12/29";
  m.comment = "PREFERS DVDS OVER VIDEOS";
  // Time and date are run together with no separator: "14:30" is followed directly by
  // "17/06/2026". The item histories below use the same form.
  m.lastUsed = "14:3017/06/2026";
  m.lastReturned = "10:0518/06/2026";
  for (int i = 0; i < 10; ++i) {
    // Items 1000 to 1009 are the films SetUp marks as lent to member 7000, so the two loops have
    // to be changed together.
    m.onLoan[i] = 1000 + i;
    m.lastItems[i] = 12;
    m.previousItems[i] = 123456 + i;
    m.lastItemsRented[i] = "14:3017/06/2026";
    m.lastItemsReturned[i] = "10:0518/06/2026";
  }
  m.balance = 12.5f;
  return m;
}

// Keeps one shop per test and the checks that the table test makes on an open form. Answer hands
// those checks to the scripted front end, so they run inside the operation under test, when it
// asks for the form. The operation then carries on with the button id that Answer's lambda
// returns.
class EveryForm : public ::testing::Test {
 protected:
  void SetUp() override {
    store::FilmRecord film = test::Film(12, "THE LONGEST FILM TITLE ON THE SHELF");
    film.lastRenters[2] = 7;
    t.films = {film, test::Film(13, "THE LONGEST FILM TITLE ON THE SHELF")};
    // The ten items member 7000 holds.
    for (int i = 0; i < 10; ++i) {
      t.films.push_back(test::Film(1000 + i, "THE LONGEST FILM TITLE ON THE SHELF"));
      t.films.back().onLoanTo = 7000;
    }
    // Nine members share one last name, so the reply "SMITH" in the table below fits nine records,
    // while member 7000 alone is called JONES.
    for (int n = 1; n <= 9; ++n) t.members.push_back(FullMember(n, "SMITHERSON-WILLIAMS"));
    t.members.push_back(FullMember(7000, "JONES"));
    // Films and members are filled in before this call. A failure here is fatal in SetUp, so gtest
    // skips the test body.
    ASSERT_TRUE(t.Open());
    t.WriteFile("bun4.dat", "\r\n09:00 17/06/2026  User 1 logged on.\r\n");
  }

  // Renders the form as the program would, checks it against the screen and closes it.
  void Answer(ScriptedUi::Expectation& e, const std::string& name) {
    // The lambda runs later, when the operation shows the form, so it takes its own copy of the
    // name. An ASSERT that fails in one of the helpers leaves just that helper, so the form still
    // gets its closing button.
    e.Answer([this, name](ui::Form& form) {
      seen.insert(name);
      FormDialog dialog(form);
      dialog.show();
      // The dialog is shown without a modal loop, so pending layout and show events are worked off
      // here; before that, the sizes and positions measured below may not be final.
      QApplication::processEvents();
      CheckFits(dialog, name);
      // The picture is taken before CheckKeyboard, which overwrites the entries. The folder has to
      // exist, since saving a picture does not create it.
      if (const QByteArray dir = qgetenv("KV_FORM_SHOTS"); !dir.isEmpty())
        dialog.grab().save(
            QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromStdString(name) + ".png"));
      CheckKeyboard(dialog, form, name);
      return CloseButton(form);
    });
  }

  // Prefers the first visible "cancel" or "close", then a visible default button, then whatever
  // button comes first, even a hidden one. A visible default "ok" beside a visible "cancel" gives
  // "cancel". The form needs at least one button, because front() of an empty list is undefined.
  static std::string CloseButton(const ui::Form& form) {
    for (const auto& b : form.buttons)
      if ((b.id == "cancel" || b.id == "close") && b.visible) return b.id;
    for (const auto& b : form.buttons)
      if (b.isDefault && b.visible) return b.id;
    return form.buttons.front().id;
  }

  static void CheckFits(FormDialog& d, const std::string& name) {
    const QRect screen = d.screen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(800, 600))
        << "run on the 800x600 screen: QT_QPA_PLATFORM=" KV_TEST_PLATFORM;
    EXPECT_TRUE(screen.contains(d.frameGeometry()))
        << name << ": window " << d.frameGeometry().width() << "x" << d.frameGeometry().height()
        << " at " << d.frameGeometry().x() << "," << d.frameGeometry().y();
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
      if (!b->isVisibleTo(&d)) continue;
      const QRect onScreen(b->mapToGlobal(QPoint(0, 0)), b->size());
      EXPECT_TRUE(screen.contains(onScreen)) << name << ": button " << b->text().toStdString();
      // Not scrolled away or cut off by the window either.
      EXPECT_EQ(b->visibleRegion().boundingRect().size(), b->size())
          << name << ": button " << b->text().toStdString() << " is not wholly in view";
    }
    for (QLineEdit* e : d.findChildren<QLineEdit*>()) {
      // 32767 is the length QLineEdit allows when no limit was set, so entries without a limit of
      // their own are not measured.
      if (!e->isVisibleTo(&d) || e->maxLength() >= 32767) continue;
      const int chars = std::min(e->maxLength(), ui::kWidestEntry);
      const QFontMetrics fm(e->font());
      // QLineEdit's size hint is 17 widths of "x" plus margins and frame, so taking those widths
      // off leaves the part text cannot use. With an "x" of 6 pixels and a hint of 112, that is
      // 112 - 102 = 10, and an entry 200 wide has 190 for its characters.
      const int frame = e->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
      EXPECT_GE(e->width() - frame, fm.horizontalAdvance(QString(chars, QLatin1Char('X'))))
          << name << ": entry " << e->objectName().toStdString() << " ("
          << e->accessibleName().toStdString() << ") is " << e->width() << " wide for " << chars
          << " characters";
    }
  }

  // The field whose editor is or holds the widget.
  static const ui::Field* FieldOf(FormDialog& d, const ui::Form& form, QWidget* w) {
    // isAncestorOf covers editors made of several widgets, such as a radio field whose focus sits
    // on one of its buttons. The result points into form.fields, so comparing two results compares
    // their places in the form. Anything outside the fields, such as a button, gives null.
    for (const auto& f : form.fields)
      if (QWidget* editor = d.fieldWidget(f.id); editor && (editor == w || editor->isAncestorOf(w)))
        return &f;
    return nullptr;
  }

  static void CheckKeyboard(FormDialog& d, ui::Form& form, const std::string& name) {
    // focusWidget() reports the focus of the active window, so the dialog is made active before it
    // is asked.
    QApplication::setActiveWindow(&d);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << name << ": nothing takes the keyboard";
    ASSERT_TRUE(d.isAncestorOf(focus)) << name;
    const bool hasEntry = std::any_of(form.fields.begin(), form.fields.end(),
                                      [](const ui::Field& f) { return ui::TakesTyping(f); });
    if (form.focus.empty() && hasEntry) {
      EXPECT_TRUE(qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
          << name << ": opens in " << focus->metaObject()->className() << " "
          << focus->objectName().toStdString();
    }
    // Pointers are compared, so StartField has to return an element of form.fields. When it finds
    // no field although form.focus is set, the name must be that of a button.
    if (const ui::Field* start = ui::StartField(form)) {
      EXPECT_EQ(FieldOf(d, form, focus), start)
          << name << ": opens in " << focus->objectName().toStdString();
    } else if (!form.focus.empty()) {
      EXPECT_EQ(focus, d.button(form.focus)) << name;
    }

    // Tab from the first field round the whole form: the fields, in the form's order and never
    // back up and to the left, then the buttons.
    std::vector<QWidget*> chain;
    QWidget* w = focus;
    // The limit of 400 stops ends the walk if Tab falls into a loop that never comes back to the
    // start. Otherwise the walk breaks off once the first widget has the keyboard again, or
    // nothing has it.
    for (int i = 0; i < 400; ++i) {
      chain.push_back(w);
      QTest::keyClick(w, Qt::Key_Tab);
      w = QApplication::focusWidget();
      if (!w || w == focus) break;
    }
    ASSERT_EQ(w, focus) << name << ": Tab does not come round again";
    // From the form's first field the keyboard reaches (the keyboard may start further on).
    const auto firstField =
        std::min_element(chain.begin(), chain.end(), [&](QWidget* a, QWidget* b) {
          // Stops outside a field rank behind those in one, and fields rank by address, which is
          // their order in the form.
          const ui::Field* fa = FieldOf(d, form, a);
          const ui::Field* fb = FieldOf(d, form, b);
          return fa && (!fb || fa < fb);
        });
    // Turns the chain so the form's earliest field leads: c, OK, a, b becomes a, b, c, OK. Without
    // this, a form that opens on a later field would seem to reach a field after a button.
    std::rotate(chain.begin(), firstField, chain.end());
    bool inButtons = false;
    const ui::Field* previous = nullptr;
    QRect previousPlace;
    for (QWidget* c : chain) {
      const ui::Field* f = FieldOf(d, form, c);
      if (!f) {
        inButtons = true;
        continue;
      }
      EXPECT_FALSE(inButtons) << name << ": Tab reaches " << f->id << " after a button";
      const QRect place(c->mapTo(&d, QPoint(0, 0)), c->size());
      if (previous && previous != f) {
        EXPECT_LT(previous - form.fields.data(), f - form.fields.data())
            << name << ": Tab goes from " << previous->id << " back to " << f->id;
        // Moving up is allowed if the next field lies further right, as at the top of a new
        // column, and 4 pixels are allowed for editors of differing height. From top 120, left 10,
        // a step to top 20, left 300 passes; one to top 60, left 10 does not.
        EXPECT_TRUE(place.top() >= previousPlace.top() - 4 || place.left() > previousPlace.left())
            << name << ": Tab goes from " << previous->id << " up and left to " << f->id;
      }
      previous = f;
      previousPlace = place;
    }
    for (const auto& f : form.fields) {
      if (ui::TakesTyping(f) && d.fieldWidget(f.id)->isVisibleTo(&d)) {
        EXPECT_TRUE(std::count(chain.begin(), chain.end(), d.fieldWidget(f.id)))
            << name << ": Tab never reaches " << f.id;
      }
    }

    // Text set without typing reaches the form as typing would leave it. The handlers are held
    // off (the text need not make sense to them) and the form's values put back after.
    const auto handler = std::move(form.onEdit);
    // A moved-from std::function is valid but its content is unspecified, so it is emptied
    // explicitly; the edits below must not call a handler.
    form.onEdit = nullptr;
    // The loop runs over this copy, so each expected value is worked out from the field as it was
    // before its entry was changed.
    const std::vector<ui::Field> before = form.fields;
    for (const auto& f : before) {
      if (!ui::TakesTyping(f) || f.kind == ui::FieldKind::MultiLine) continue;
      auto* entry = qobject_cast<QLineEdit*>(d.fieldWidget(f.id));
      ASSERT_NE(entry, nullptr) << name << ": " << f.id;
      // "kv 42" mixes small letters, a space and digits, so a field that takes capitals and has
      // room for it ends up with "KV 42".
      const std::string put = f.digitsOnly || f.kind == ui::FieldKind::Number ? "42" : "kv 42";
      // setText() emits textChanged but not textEdited, so a dialog that listened for typing alone
      // would miss this text.
      entry->setText(QString::fromStdString(put));
      EXPECT_EQ(form[f.id].text, ui::ApplyTypingRules(f, put)) << name << ": " << f.id;
    }
    form.fields = before;
    form.onEdit = handler;
  }

  TempShop t;
  std::set<std::string> seen;
  exchange::ExportMemory exportMemory;
};

// A list window page of full rows.
class FullPage : public lists::ListKind {
 public:
  // Adds one row over and over until the grid refuses it, so the page is full whatever its size.
  // Add must return false at some point or the loop would not end.
  bool FillPage(store::Shop&, lists::ListGrid& grid) override {
    while (grid.Add({"123456", "THE LONGEST FILM TITLE ON THE SHELF", "VHS", "On loan"})) {
    }
    return true;
  }
};

// For each row the questions are scripted first, then the form, and then the operation runs and
// meets them in that order. The rows share one shop and run one after another, so a row finds
// whatever earlier rows left behind.
TEST_F(EveryForm, FitsAn800By600ScreenAndTakesTheKeyboardInReadingOrder) {
  ScriptedUi& ui = t.ui;
  store::Shop& shop = t.shop();
  struct Case {
    std::string name;
    std::function<void()> script;  // the questions before the form
    std::string formId;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"Configuration", {}, "Configuration", [&] { settings::Configuration(shop); }},
      {"Charge band days", {}, "Charge band days", [&] { settings::ChargeBandDays(shop); }},
      {"Print heading", {}, "Print heading", [&] { settings::StorePrintHeading(shop); }},
      {"TAX CONTROL", {}, "TAX CONTROL", [&] { counter::TaxSettings(shop); }},
      {"Custom receipt", {}, "Custom receipt", [&] { counter::CustomReceiptSettings(shop); }},
      {"Receipt printer", {}, "Receipt printer", [&] { printing::ReceiptPrinterSettings(shop); }},
      {"Printer font size", {}, "Printer font size", [&] { printing::ListFontSizeSettings(shop); }},
      {"Till configuration", {}, "Till configuration", [&] { printing::TillConfiguration(shop); }},
      {"Kavendo log", {}, "LogDisplay", [&] { reports::DisplayLog(shop); }},
      {"List",
       {},
       "LIST",
       [&] {
         FullPage kind;
         lists::RunList(shop, kind, "Films alphabetically");
       }},
      {"NEW MEMBER", {}, "MEMBERFORM", [&] { members::AddMember(shop); }},
      {"Amend member", [&] { ui.ExpectNamePrompt("Amend member").Reply("7000", ""); }, "MEMBERFORM",
       [&] { members::AmendMember(shop); }},
      {"MEMBER",
       {},
       "MEMBER",
       [&] {
         shop.currentMember = FullMember(7000, "JONES");
         members::ShowMember(shop);
       }},
      {"FIND MEMBER", [&] { ui.ExpectNamePrompt("Find member").Reply("SMITH", ""); }, "FINDMEMBER",
       [&] { members::FindMemberCommand(shop); }},
      {"Investigate", [&] { ui.ExpectNamePrompt("Investigate").Reply("7", ""); }, "INVESTIGATE",
       [&] { members::Investigate(shop); }},
      {"NEW ITEM", {}, "ItemForm", [&] { catalogue::NewFilm(shop); }},
      {"New game", {}, "ItemForm", [&] { catalogue::NewGame(shop); }},
      {"Amend film", [&] { ui.ExpectPrompt("Amend film number / title").Reply("12"); }, "ItemForm",
       [&] { catalogue::AmendFilm(shop); }},
      {"RETURN", [&] { ui.ExpectPrompt("Return item number:").Reply("1000"); }, "RETURN",
       [&] { counter::ReturnItems(shop); }},
      {"Arrears",
       {},
       "Arrears",
       [&] { counter::Rental(shop, counter::RateType::Normal, store::MemberNumber{7000}); }},
      {"Add reservation", {}, "Add reservation", [&] { reservations::AddReservation(shop, 0); }},
      {"Rentals by category",
       {},
       "CATEGORIES",
       [&] {
         ui::Form form =
             reports::CategoryForm(store::SettingsSnapshot(shop), reports::Period::Today);
         shop.ui.Run(form);
       }},
      {"FILM", {}, "FilmDisplay", [&] { catalogue::ShowFilmNumber(shop, 12); }},
      {"FIND FILM",
       {},
       "FindFilmDisplay",
       [&] { catalogue::FindFilm(shop, catalogue::FilmRequest::ByTitle("THE"), false); }},
      {"Multiple copy analysis",
       [&] { ui.ExpectPrompt("Please enter film number / title").Reply("12"); }, "MulticopyDisplay",
       [&] { catalogue::MulticopyAnalysis(shop); }},
      {"KAVENDO LOGON", {}, "KAVENDO LOGON", [&] { (void)shell::TryLogon(shop); }},
      {"PASSWORD CONTROL", {}, "PASSWORD CONTROL", [&] { shell::PasswordControl(shop); }},
      {"TIP OF THE DAY", {}, "TIP OF THE DAY", [&] { shell::TipOfTheDay(shop); }},
      {"Clock display", {}, "Clock display", [&] { shell::ClockDisplay(shop); }},
      {"Calendar", {}, "Calendar", [&] { shell::Calendar(shop); }},
      {"About", {}, "About", [&] { shell::About(shop); }},
      {"Email target", {}, "SMTP", [&] { (void)net::EmailSetup(shop); }},
      {"Export", {}, "EXPORT", [&] { exchange::Export(shop, exportMemory); }},
      {"Export member fields",
       [&] {
         ui.ExpectForm("EXPORT").Answer([](ui::Form& f) {
           f["kind"].choice = 1;
           return "ok";
         });
         ui.ExpectPrompt("Enter the member file path/name:").Reply("MEMBER.TXT");
       },
       "EXSE02", [&] { exchange::Export(shop, exportMemory); }},
      {"Import members",
       [&] {
         // One line with 17 comma-separated values, which is what the question "1 records of 17
         // fields" below reports; the two must be changed together.
         t.WriteFile("in.txt", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n");
         ui.ExpectPrompt("Enter 1 to import films, 2 to import members").Reply("2");
         ui.ExpectFile("Open").Reply((t.dir() / "in.txt").string());
         ui.ExpectAsk("1 records of 17 fields", "File import").Reply(ui::Answer::Ok);
         ui.ExpectAsk("All existing data will be lost.", "Warning").Reply(ui::Answer::Ok);
       },
       "EXSE08", [&] { exchange::Import(shop); }},
      {"Special offers", {}, "Special offers", [&] { counter::SpecialOffers(shop); }},
      {"Mailmerge", {}, "BODYEDIT", [&] { members::Mailmerge(shop); }},
      {"Barcodes", {}, "BARKODE", [&] { (void)lists::AskBarcodeJob(shop); }},
      {"PhotoID card configuration", {}, "PhotoCardSetup", [&] { members::PhotoCardSetup(shop); }},
      {"Print range", {}, "PS2", [&] { (void)lists::AskPrintRange(shop, 9); }},
      {"Daily overview", {}, "STATUS", [&] { reports::ShowDailyOverview(shop); }},
      {"Rentals by charge band", {}, "REPORT", [&] { reports::RentalsByChargeBand(shop); }},
      {"Cash tendered",
       {},
       "Cash tendered",
       [&] {
         printing::CashTendered(ui, {.figures = {{"Rental", "7.50"}, {"Late charges", "2.00"}},
                                     .totalDue = 9.5f,
                                     .receipts = {{"&Till receipt", [] {}}}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows without questions hold an empty std::function, and calling one would throw.
    if (c.script) c.script();
    Answer(ui.ExpectForm(c.formId), c.name);
    c.run();
    ui.Verify();
    // The checks live in the answer, so a form that never opened would have failed none of them.
    EXPECT_TRUE(seen.count(c.name)) << c.name << " was not shown";
  }
}

// Forms laid out in columns of their own, whatever the screen: planned on a screen tall enough
// to need no flowing, the category counts stand 1-9 beside 10-18, and the "Arrears" form's
// columns each fit the 800x600 screen.
TEST_F(EveryForm, ColumnsOfTheirOwnOnAnyScreen) {
  // PlanForm works from a form and these metrics, without a window, so a screen height of 100000
  // can be tried.
  PlanMetrics tall;
  tall.available = 100000;
  const PlanMetrics small;  // the defaults: 800x600
  ui::Form categories =
      reports::CategoryForm(store::SettingsSnapshot(t.shop()), reports::Period::Today);
  std::vector<PlanBand> plan = PlanForm(categories, tall);
  ASSERT_EQ(plan.size(), 1u);
  ASSERT_EQ(plan[0].columns.size(), 2u);
  EXPECT_EQ(plan[0].columns[0].sections.at(0).group, "1-9");
  EXPECT_EQ(plan[0].columns[1].sections.at(0).group, "10-18");

  // Set up before Rental is called: the answer runs inside that call, while plan and the metrics
  // it captures by reference are still alive.
  t.ui.ExpectForm("Arrears").Answer([&](ui::Form& form) {
    plan = PlanForm(form, tall);
    EXPECT_GE(plan.at(0).columns.size(), 2u);
    // The columns are planned for the tall screen but held to the height of the small one, so each
    // must fit 800x600 without being split.
    for (const PlanColumn& column : plan.at(0).columns)
      EXPECT_LE(EstimatedHeight(form, column, tall), small.available);
    return std::string("cancel");
  });
  counter::Rental(t.shop(), counter::RateType::Normal, store::MemberNumber{7000});
}

}  // namespace
}  // namespace kv::app
