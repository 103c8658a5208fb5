/*
 * Drives the settings dialogs and menu toggles with scripted answers and checks the shop's
 * configuration record afterwards. The dialogs change that record in memory; kv.cfg follows only
 * when SaveConfig runs. What is shown often differs from what is stored: band periods and start
 * numbers are kept less one, and a tick may stand for 0, 1 or 2 depending on the setting. Entries
 * out of range leave the old value, some with a message and some silently, so the tests check both
 * the value and the dialogs.
 */
#include "settings/settings_forms.h"

#include <gtest/gtest.h>

#include <cstring>

#include "settings/settings_commands.h"
#include "store/config.h"
#include "support/temp_shop.h"

namespace kv::settings {
namespace {

namespace setting = store::setting;
namespace option = store::option;
using store::DataLock;
using store::StoreHeading;

// An empty result tells the caller to keep the old deadline. A single-digit hour gets a leading
// zero, so 9:30 becomes 09:30. Length is judged as typed: 9:300 has five characters and passes,
// 09:300 has six and is refused.
TEST(ReturnDeadlineEntry, TakesOnlyATimeOfDayOfFiveCharacters) {
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: the old deadline stays
  } cases[] = {
      {"9:30", "09:30"},   {"09:30", "09:30"}, {"23:59", "23:59"}, {"00:00", "00:00"},
      {"25:00", nullptr},  {"24:00", nullptr}, {"12:60", nullptr}, {"9.30", nullptr},
      {"09:300", nullptr}, {"9:300", "09:30"},  // h:mm is cut to five characters
      {"", nullptr},       {"0930", nullptr},  {"ab:cd", nullptr}, {"-1:30", nullptr},
  };
  for (const auto& c : cases) {
    auto stored = ReturnDeadlineEntry(c.typed);
    if (c.stored)
      EXPECT_EQ(stored, std::optional<std::string>(c.stored)) << c.typed;
    else
      EXPECT_FALSE(stored) << c.typed << " gave " << *stored;
  }
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These values go in before Open so that the shop starts with them. They differ from what the
    // tests type, so a kept value can be told from a stored one.
    t.config.Setting(setting::kDefaultRentalDays) = 3;
    t.config.SetBandPrice(1, 150);
    // Band 9 is the day return band; its price is read back below as dayReturnPrice.
    t.config.SetBandPrice(9, 99);
    t.config.SetBandOverdue(1, 100);
    t.config.SetCategoryCode(1, "ACT");
    t.config.SetCategoryCode(12, "SCI");
    t.config.filmFormat = "DVD";
    t.config.gameFormat = "PS2";
    t.config.currencySymbol = "$";
    t.config.Setting(setting::kChargeTimesDays) = 1;
    // Stored less one: the form shows 2 days for band 2 and 7 for band 14.
    t.config.SetBandDays(2, 1);
    t.config.SetBandDays(14, 6);
    ASSERT_TRUE(t.Open());
  }
  // The open shop's own record, which the commands change. It is a reference, so a test can also
  // set a value through it.
  ConfigRecord& config() { return t.shop().config; }
  test::TempShop t;
};

TEST_F(SettingsTest, ConfigurationShowsAndStoresEveryField) {
  t.ui.ExpectForm("Configuration").Answer([](ui::Form& f) {
    EXPECT_EQ(f["defaultRentalDays"].text, "3");
    // Not set in SetUp, so this is the temporary shop's own starting deadline.
    EXPECT_EQ(f["returnDeadline"].text, "20:00");
    EXPECT_EQ(f["rental1"].text, "150");
    EXPECT_EQ(f["rental9"].text, "99");
    // Band 9 has a label where other bands have an overdue entry, so there is no overdue charge to
    // type for it.
    EXPECT_EQ(f["overdue9"].text, "Day return");
    EXPECT_EQ(f["overdue9"].kind, ui::FieldKind::Label);
    EXPECT_EQ(f["category1"].text, "ACT");
    EXPECT_EQ(f["category12"].text, "SCI");
    EXPECT_FALSE(f["chargeTimesDays"].checked);
    EXPECT_TRUE(f["cashTenderedDialog"].checked);
    EXPECT_TRUE(f["autoOfferItem"].checked);
    EXPECT_EQ(f["currencySymbol"].text, "$");
    // 60 here and 20000 for rental1 are the highest values taken, and 1 for overdue1 is the
    // lowest, so this form also tests the edges of the ranges.
    f.Type("defaultRentalDays", "60");
    f.Type("returnDeadline", "9:30");
    f.Type("filmFormat", "blu-ray");
    f.Type("gameFormat", "wii");
    f.Type("rental1", "20000");
    f.Type("rental9", "120");
    f.Type("rental15", "175");
    f.Type("overdue1", "1");
    f.Type("overdue18", "300");
    f.Type("category1", "com");
    f.Type("category18", "DOC");
    f["cashTenderedDialog"].checked = false;
    f["memberListBox"].checked = true;
    f["chargeTimesDays"].checked = true;
    f["returnAllItems"].checked = true;
    f["autoOfferItem"].checked = false;
    f.Type("currencySymbol", "EUR");
    return "ok";
  });
  Configuration(t.shop());
  const ConfigRecord& c = config();
  EXPECT_EQ(c.Setting(setting::kDefaultRentalDays), 60);
  EXPECT_EQ(c.returnDeadline.View(), "09:30");
  // Formats are put in capitals and cut to four characters, so "blu-ray" ends as "BLU-".
  EXPECT_EQ(c.filmFormat.View(), "BLU-");
  EXPECT_EQ(c.gameFormat.View(), "WII");
  EXPECT_EQ(c.BandPrice(1), 20000);
  EXPECT_EQ(c.dayReturnPrice, 120);
  EXPECT_EQ(c.BandPrice(15), 175);
  EXPECT_EQ(c.BandOverdue(1), 1);
  EXPECT_EQ(c.BandOverdue(18), 300);
  EXPECT_EQ(c.CategoryCode(1), "COM");
  EXPECT_EQ(c.CategoryCode(18), "DOC");
  // The tick boxes do not share one encoding. Cash tendered was unticked and stores 1, the member
  // list was ticked and also stores 1, charge times days was ticked and stores 0, return all items
  // was ticked and stores 2, and auto offer was unticked and stores 2.
  EXPECT_EQ(c.Setting(setting::kCashTenderedDialog), 1);
  EXPECT_EQ(c.Setting(setting::kMemberListBox), 1);
  EXPECT_EQ(c.Setting(setting::kChargeTimesDays), 0);
  EXPECT_EQ(c.returnAllItems, 2);
  EXPECT_EQ(c.Setting(setting::kAutoOfferItem), 2);
  EXPECT_EQ(c.currencySymbol.View(), "EUR");
}

TEST_F(SettingsTest, ConfigurationKeepsOldValuesForEntriesOutOfRange) {
  // 0 and 61 lie just outside the range. The form still closes with "ok", so a bad entry is passed
  // over without stopping the command.
  for (const char* bad : {"0", "61", "-1", "", "x"}) {
    t.ui.ExpectForm("Configuration").Answer([bad](ui::Form& f) {
      f["defaultRentalDays"].text = bad;
      return "ok";
    });
    Configuration(t.shop());
    EXPECT_EQ(config().Setting(setting::kDefaultRentalDays), 3) << bad;
  }
  // The same limits, 1 to 20000, hold for rental, day return and overdue prices. "1.5" is refused
  // because only whole numbers are taken.
  for (const char* bad : {"0", "20001", "-5", "1.5", ""}) {
    t.ui.ExpectForm("Configuration").Answer([bad](ui::Form& f) {
      f["rental1"].text = bad;
      f["rental9"].text = bad;
      f["overdue1"].text = bad;
      return "ok";
    });
    Configuration(t.shop());
    EXPECT_EQ(config().BandPrice(1), 150) << bad;
    EXPECT_EQ(config().dayReturnPrice, 99) << bad;
    EXPECT_EQ(config().BandOverdue(1), 100) << bad;
  }
  for (const char* deadline : {"25:00", "9.30", "09:300"}) {
    t.ui.ExpectForm("Configuration").Answer([deadline](ui::Form& f) {
      f["returnDeadline"].text = deadline;
      f["category1"].text = "AB";  // not exactly three characters
      return "ok";
    });
    Configuration(t.shop());
    EXPECT_EQ(config().returnDeadline.View(), "20:00") << deadline;
    EXPECT_EQ(config().CategoryCode(1), "ACT");
  }
}

TEST_F(SettingsTest, CancelLeavesEverySettingAlone) {
  // Copies of both records, compared byte by byte at the end, so a change to a field that no form
  // touched would show up too.
  const ConfigRecord before = config();
  const StoreHeading heading = t.shop().heading;
  t.ui.ExpectForm("Configuration").Answer([](ui::Form& f) {
    f.Type("rental1", "500");
    f["chargeTimesDays"].checked = true;
    return "cancel";
  });
  t.ui.ExpectForm("Charge band days").Answer([](ui::Form& f) {
    f["active"].checked = true;
    return "cancel";
  });
  t.ui.ExpectForm("Print heading").Answer([](ui::Form& f) {
    f.Type("line1", "NEW NAME");
    return "cancel";
  });
  t.ui.ExpectPrompt("Enter the day closed (0=Non,1=Sunday,2=Monday..)").Cancel();
  t.ui.ExpectPrompt("Default film start number").Cancel();
  // This prompt appears only while the indent is off; with an indent set, the command would switch
  // it off without asking.
  t.ui.ExpectPrompt("Indent (in characters, 0-40)").Cancel();
  Configuration(t.shop());
  ChargeBandDays(t.shop());
  StorePrintHeading(t.shop());
  ClosedDay(t.shop());
  FilmStart(t.shop());
  IndentListings(t.shop());
  EXPECT_EQ(std::memcmp(&before, &config(), sizeof before), 0);
  EXPECT_EQ(std::memcmp(&heading, &t.shop().heading, sizeof heading), 0);
}

TEST_F(SettingsTest, ChangesReachKvCfgAtTheNextSave) {
  t.ui.ExpectForm("Configuration").Answer([](ui::Form& f) {
    f.Type("rental1", "175");
    return "ok";
  });
  Configuration(t.shop());
  // Accepting the form has changed only the record in memory, so the file still gives the old
  // price.
  EXPECT_EQ(t.ReadConfig().BandPrice(1), 150);
  {
    // SaveConfig needs the lock as an argument. The braces end it before the file is read again.
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(SaveConfig(lock, t.shop()));
  }
  EXPECT_EQ(t.ReadConfig().BandPrice(1), 175);
}

TEST_F(SettingsTest, ChargeBandDaysShowsAndStoresThePeriodLessOne) {
  t.ui.ExpectForm("Charge band days").Answer([](ui::Form& f) {
    EXPECT_EQ(f["band2"].text, "2");
    EXPECT_EQ(f["band14"].text, "7");
    EXPECT_EQ(f["band1"].text, "1");
    // The day return band has no period to set, so the form has no field for it.
    EXPECT_EQ(f.Find("band9"), nullptr);
    f["active"].checked = true;
    f.Type("band1", "60");
    f.Type("band2", "0");    // kept
    f.Type("band14", "61");  // kept
    f.Type("band18", "3");
    return "ok";
  });
  ChargeBandDays(t.shop());
  EXPECT_TRUE(config().BandDaysActive());
  // 60 days, the longest period taken, is stored as 59. Bands 2 and 14 were given 0 and 61, just
  // outside the range, and keep their stored 1 and 6.
  EXPECT_EQ(config().BandDays(1), 59);
  EXPECT_EQ(config().BandDays(2), 1);
  EXPECT_EQ(config().BandDays(14), 6);
  EXPECT_EQ(config().BandDays(18), 2);

  t.ui.ExpectForm("Charge band days").Answer([](ui::Form& f) {
    EXPECT_TRUE(f["active"].checked);
    f["active"].checked = false;
    return "ok";
  });
  ChargeBandDays(t.shop());
  // Unticking the box puts zero in element 0 of the array.
  EXPECT_EQ(config().bandDays[0], 0);
}

TEST_F(SettingsTest, ClosedDayTakesZeroToSeven) {
  // 8 is just past Saturday, the last day. It is ignored without a message, unlike a bad start
  // number, which brings up "Outside range".
  config().closedDay = 2;
  t.ui.ExpectPrompt("Enter the day closed (0=Non,1=Sunday,2=Monday..)")
      .WithProposed("2")
      .Reply("8");  // changes nothing and shows nothing
  ClosedDay(t.shop());
  EXPECT_EQ(config().closedDay, 2);

  t.ui.ExpectPrompt("Enter the day closed (0=Non,1=Sunday,2=Monday..)").Reply("0");
  t.ui.ExpectMessage("Non", "Closed day set to:");
  ClosedDay(t.shop());
  EXPECT_EQ(config().closedDay, 0);

  // Days count from 1 for Sunday, so 7 is Saturday; 0 means no closed day.
  t.ui.ExpectPrompt("Enter the day closed (0=Non,1=Sunday,2=Monday..)").Reply("7");
  t.ui.ExpectMessage("Saturday", "Closed day set to:");
  ClosedDay(t.shop());
  EXPECT_EQ(config().closedDay, 7);
}

TEST_F(SettingsTest, PrintHeadingStoresAllSixLines) {
  const std::string site(40, 'S');
  t.ui.ExpectForm("Print heading").Answer([&](ui::Form& f) {
    EXPECT_EQ(f["line1"].label, "Site name");
    EXPECT_EQ(f["line6"].label, "Telephone");
    f.Type("line1", site);
    f.Type("line4", "Kent");
    f.Type("line6", "01632 960123");
    return "ok";
  });
  // The form has six lines but the heading has a seventh, lines[6]. It is remembered here to show
  // that storing the form does not overwrite it.
  const std::string line7 = t.shop().heading.lines[6].Str();
  StorePrintHeading(t.shop());
  EXPECT_EQ(t.shop().heading.lines[0].View(), site);
  EXPECT_EQ(t.shop().heading.lines[3].View(), "Kent");
  EXPECT_EQ(t.shop().heading.lines[5].View(), "01632 960123");
  EXPECT_EQ(t.shop().heading.lines[6].View(), line7);
}

TEST_F(SettingsTest, StartNumbersAreStoredLessOne) {
  struct Case {
    void (*command)(Shop&);
    int index;
    const char* question;
    const char* caption;
  } cases[] = {
      {FilmStart, setting::kFilmStart, "Default film start number", "Film start default"},
      {GameStart, setting::kGameStart, "Default game start number", "Game start default"},
      {MemberStart, setting::kMemberStart, "Default member start number", "Member start default"},
  };
  for (const auto& c : cases) {
    // 999 is proposed as 1000. The highest entry, 20000000000000, is stored as 19999999999999,
    // which needs more than 32 bits, and the message repeats the number as typed, not as stored.
    config().Setting(c.index) = 999;
    t.ui.ExpectPrompt(c.question).WithProposed("1000").Reply("20000000000000");
    t.ui.ExpectMessage("20000000000000", c.caption);
    c.command(t.shop());
    EXPECT_EQ(config().Setting(c.index), 19999999999999);
    // The first two lie just outside the range and the others are not numbers. All four get the
    // same message and leave the stored number alone.
    for (const char* bad : {"0", "20000000000001", "12x", ""}) {
      t.ui.ExpectPrompt(c.question).Reply(bad);
      t.ui.ExpectMessage("Outside range", "Problem");
      c.command(t.shop());
      EXPECT_EQ(config().Setting(c.index), 19999999999999) << bad;
    }
  }
}

TEST_F(SettingsTest, IndentListingsSwitchesOffOrAsks) {
  config().Setting(setting::kListIndent) = 12;
  IndentListings(t.shop());  // off without a question
  EXPECT_EQ(config().Setting(setting::kListIndent), 0);

  // The proposal is 10 although the indent was 12 before, so switching off does not remember the
  // old value. 41 is one past the limit and leaves the indent off.
  t.ui.ExpectPrompt("Indent (in characters, 0-40)").WithProposed("10").Reply("41");
  t.ui.ExpectMessage("Outside range", "Problem");
  IndentListings(t.shop());
  EXPECT_EQ(config().Setting(setting::kListIndent), 0);

  t.ui.ExpectPrompt("Indent (in characters, 0-40)").Reply("40");
  t.ui.ExpectMessage("40", "Indent set to");
  IndentListings(t.shop());
  EXPECT_EQ(config().Setting(setting::kListIndent), 40);
}

// Each tick entry's command, as the menus run it, flips its own setting.
TEST_F(SettingsTest, MenuTogglesFlipTheirSettingAndTick) {
  // Running the commands through the table also checks that each number is registered to the right
  // toggle, which direct calls would not show.
  commands::CommandTable table;
  RegisterSettingsCommands(table);
  struct Case {
    MenuToggle toggle;
    int command;  // its entry in the menus
    bool inOptions;
    int index;
    // Ticked comes first and is not always the larger value. Server service is kept as an "off"
    // option, so ticked is 0 and unticked is 2.
    std::int64_t ticked, unticked;
    const char* messageTicked;  // empty: none
    const char* messageUnticked;
    const char* caption;
  } cases[] = {
      {MenuToggle::InhibitFilmStart, cmd::kInhibitFilmStart, false, setting::kInhibitFilmStart, 1,
       0, "", "", ""},
      {MenuToggle::InhibitMemberStart, cmd::kInhibitMemberStart, false,
       setting::kInhibitMemberStart, 1, 0, "", "", ""},
      {MenuToggle::NewSearches, cmd::kNewSearches, false, setting::kNewSearches, 1, 0, "", "", ""},
      {MenuToggle::NotifyOnReturn, cmd::kNotifyOnReturn, false, setting::kNotifyOnReturn, 2, 0, "",
       "", ""},
      {MenuToggle::HiResPicture, cmd::kHiResPicture, false, setting::kHiResPicture, 2, 0, "", "",
       ""},
      {MenuToggle::PinRental, cmd::kPinRental, true, option::kPinRental, 2, 0, "", "", ""},
      {MenuToggle::DefaultDebtIsPaid, cmd::kDefaultDebtIsPaid, false,
       setting::kDefaultDebtAllocation, 0, 2, "Total paid", "Pay another day",
       "Default debt allocation now set to"},
      {MenuToggle::DefaultOverdueIsPaid, cmd::kDefaultOverdueIsPaid, false,
       setting::kDefaultOverdueAllocation, 0, 2, "Paid", "Owe total",
       "Default overdue allocation now set to"},
      {MenuToggle::ServerService, cmd::kServerService, true, option::kServerOff, 0, 2,
       "To apply, please restart Kavendo ", "To apply, please restart Kavendo ", "Server service"},
  };
  // Settings and options are separate arrays with their own indexes, so inOptions decides which
  // one the index belongs to.
  auto value = [&](const Case& c) -> std::int64_t {
    return c.inOptions ? config().Option(c.index) : config().Setting(c.index);
  };
  for (const auto& c : cases) {
    const bool tickedBefore = IsTicked(config(), c.toggle);
    EXPECT_EQ(tickedBefore, value(c) == c.ticked) << MenuToggleText(c.toggle);
    // Two flips test both directions whatever the starting state, and bring the toggle back to
    // where it began.
    for (int flip = 0; flip < 2; ++flip) {
      // Worked out before the command runs, because the message to expect depends on the new state
      // and has to be scripted first.
      const bool toTicked = !IsTicked(config(), c.toggle);
      const char* message = toTicked ? c.messageTicked : c.messageUnticked;
      if (*message) t.ui.ExpectMessage(message, c.caption);
      EXPECT_TRUE(table.Run(t.shop(), c.command)) << MenuToggleText(c.toggle);
      EXPECT_EQ(value(c), toTicked ? c.ticked : c.unticked) << MenuToggleText(c.toggle);
      EXPECT_EQ(IsTicked(config(), c.toggle), toTicked) << MenuToggleText(c.toggle);
    }
    EXPECT_EQ(IsTicked(config(), c.toggle), tickedBefore);
  }
  EXPECT_EQ(MenuToggleText(MenuToggle::NotifyOnReturn), "&Notify on return");
}

}  // namespace
}  // namespace kv::settings
