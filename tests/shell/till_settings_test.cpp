/*
 * Covers the till drawer, the port it is reached through, and the forms that set up till, receipt
 * printer and list font. Byte lists typed as text are parsed into bytes, sent around the drawer's
 * open character, and caught by a recording port or, in one test, written to a real file. The form
 * tests run the command with a queued answer and then read the shop's configuration, which the
 * same drawer and font code works from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "commands/command_table.h"
#include "printing/printer_settings.h"
#include "printing/till.h"
#include "shell/menu_model.h"
#include "shell_fixture.h"

namespace kv::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Till, ByteLists) {
  EXPECT_EQ(printing::ParseByteList("27,112,0,25"), (Bytes{27, 112, 0, 25}));
  // A field left empty counts as a zero byte instead of being skipped.
  EXPECT_EQ(printing::ParseByteList("27,,7"), (Bytes{27, 0, 7}));
  // Values above 255 keep their low byte: 300 - 256 = 44.
  EXPECT_EQ(printing::ParseByteList("300"), (Bytes{44}));
  EXPECT_EQ(printing::ParseByteList(""), Bytes{});
  // The comma goes in after two digits, leaving "11" and a run of 38 ones. Even a number far too
  // long for an integer gives just one byte.
  EXPECT_EQ(printing::ParseByteList(std::string(40, '1').insert(2, ",")).size(), 2u);
}

struct TillCase {
  const char* off;
  const char* on;
  int open;
  int repeat;
  Bytes expected;
};

TEST(Till, DrawerSequences) {
  // The order sent is the printer-off list, the open character repeated, a zero byte, then the
  // printer-on list. In the first case 250 is sent once between the lists; in the second both
  // lists are empty, so three 7s and the zero are all that goes out.
  const TillCase cases[] = {
      {"27,112,0,25", "27,64", 250, 1, {27, 112, 0, 25, 250, 0, 27, 64}},
      {"", "", 7, 3, {7, 7, 7, 0}},
  };
  for (const auto& k : cases) {
    SessionShop s;
    store::Shop& shop = s.Make();
    shop.config.tillPrinterOff = k.off;
    shop.config.tillPrinterOn = k.on;
    shop.config.Setting(store::setting::kTillOpenCharacter) = k.open;
    shop.config.Setting(store::setting::kTillRepeat) = k.repeat;
    shop.config.Setting(store::setting::kTillPort) = 8;
    s.session->commands().Run(shop, shell::CommandForKey("+"));
    EXPECT_EQ(s.till.AllBytes(), k.expected) << k.off;
    // The port may be opened several times for one drawer, and port setting 8 has to lead to LPT1
    // each time.
    for (const auto& name : s.till.opened) EXPECT_EQ(name, "LPT1");
  }
}

TEST(Till, PortThatCannotBeOpened) {
  SessionShop s;
  store::Shop& shop = s.Make();
  shop.config.tillPrinterOff = "1";
  shop.config.tillPrinterOn = "2";
  s.till.failOpen = true;
  s.files.ui.ExpectMessage("Unable to open port", "Problem");  // printer off
  s.files.ui.ExpectMessage("Unable to open port", "Problem");  // printer on, sent anyway
  s.files.ui.ExpectMessage("Unable to open port", "Problem");  // the drawer
  printing::OpenTillDrawer(shop);
  // A port that fails to open does not end the sequence: all three steps try it and each reports
  // its own message.
  EXPECT_EQ(s.till.opened.size(), 3u);

  SessionShop w;
  store::Shop& shop2 = w.Make();
  w.till.failWrite = true;
  w.files.ui.ExpectMessage("Unable write to port", "Problem");
  printing::OpenTillDrawer(shop2);
}

TEST(Till, PosixPortWritesToTheMappedDevice) {
  TempShop dir;
  const auto path = dir.dir() / "drawer";
  { std::ofstream(path).put('\0'); }
  // Emptied before use, so that the device exists and the bytes read back can only be those sent
  // through the port.
  std::filesystem::resize_file(path, 0);
  printing::PosixTillPort port({{"COM2", path.string()}});
  // A colon after the port name is ignored in the lookup.
  EXPECT_EQ(port.DevicePath("COM2:"), path.string());
  EXPECT_FALSE(port.Open("COM1"));
  ASSERT_TRUE(port.Open("COM2"));
  EXPECT_TRUE(port.Write({27, 112}));
  port.Close();
  EXPECT_EQ(dir.ReadFile("drawer"), std::string("\x1b\x70", 2));
  // With no mapping given, the printer ports use the Linux device names, which count from zero, so
  // LPT2 is lp1.
  EXPECT_EQ(printing::PosixTillPort().DevicePath("LPT2"), "/dev/lp1");
  // Blanks around names and paths are dropped, the colon goes, and the name is put in capitals, so
  // " com3: " is found as COM3.
  EXPECT_EQ(printing::ParsePortMap(" com3: = /tmp/a ,LPT1=/tmp/b").at("COM3"), "/tmp/a");
}

TEST(Settings, TillFormKeepsOldValuesOutOfRange) {
  SessionShop s;
  store::Shop& shop = s.Make();
  auto& c = shop.config;
  c.Setting(store::setting::kTillRepeat) = 2;
  c.Setting(store::setting::kTillOpenCharacter) = 7;
  // The first two pairs lie just outside the limits: 0 and 11 around a repeat of 1 to 10, 256 and
  // -1 beyond what a byte can hold. The last pair is not numeric at all.
  const std::pair<const char*, const char*> entries[] = {{"0", "256"}, {"11", "-1"}, {"x", "ab"}};
  for (const auto& entry : entries) {
    const char* repeat = entry.first;
    const char* open = entry.second;
    s.files.ui.ExpectForm("Till configuration").Answer([&](ui::Form& f) {
      f["repeat"].text = repeat;
      f["openCharacter"].text = open;
      f["port"].choice = 9;
      f["printerOff"].text = "27,112";
      f["use"].checked = true;
      return std::string("ok");
    });
    s.session->commands().Run(shop, cmd::kTillConfiguration);
    EXPECT_EQ(c.Setting(store::setting::kTillRepeat), 2) << repeat;
    EXPECT_EQ(c.Setting(store::setting::kTillOpenCharacter), 7) << open;
  }
  // A refused number does not hold back the rest of the form; the port, byte list and tick were
  // stored all the same.
  EXPECT_EQ(c.Setting(store::setting::kTillPort), 9);
  EXPECT_EQ(c.tillPrinterOff.View(), "27,112");
  EXPECT_EQ(c.Setting(store::setting::kTillInUse), 1);

  s.files.ui.ExpectForm("Till configuration").Answer([](ui::Form& f) {
    f["repeat"].text = "10";
    f["openCharacter"].text = "255";
    return std::string("ok");
  });
  s.session->commands().Run(shop, cmd::kTillConfiguration);
  EXPECT_EQ(c.Setting(store::setting::kTillRepeat), 10);
  EXPECT_EQ(c.Setting(store::setting::kTillOpenCharacter), 255);
}

TEST(Settings, ReceiptPrinterAndListFont) {
  SessionShop s;
  store::Shop& shop = s.Make();
  auto& c = shop.config;
  s.files.printing.printers = {"Front desk", "Back office"};
  s.files.ui.ExpectForm("Receipt printer").Answer([](ui::Form& f) {
    // Choice 0 is "Default", so the installed printers count from 1 and 2 means "Back office".
    f["printer"].choice = 2;
    f["omitConfirm"].checked = false;
    f["twoCopies"].checked = true;
    f["autoReceipt"].choice = 6;
    f["footer"].text = std::string(252, 'F');
    return std::string("ok");
  });
  s.session->commands().Run(shop, cmd::kReceipts);
  EXPECT_EQ(c.printerName.View(), "Back office");
  EXPECT_EQ(c.Option(store::option::kPrinterIndex), 2);
  // Both options end up as 2 although one box is unticked and the other ticked: confirmation is
  // stored in the opposite sense to its "omit" box.
  EXPECT_EQ(c.Option(store::option::kPrintConfirm), 2);
  EXPECT_EQ(c.Option(store::option::kTwoCopies), 2);
  EXPECT_EQ(c.Option(store::option::kAutoReceipt), 6);
  // One character over the limit was entered, and the footer is cut to 251 instead of being
  // refused.
  EXPECT_EQ(c.receiptFooter.View().size(), 251u);

  // Filled in so that choosing "Default" can be seen to clear the driver together with the name.
  c.printerDriver = "old driver";
  s.files.ui.ExpectForm("Receipt printer").Answer([](ui::Form& f) {
    EXPECT_EQ(f["printer"].choice, 2);  // the stored printer is proposed
    f["printer"].choice = 0;            // "Default"
    return std::string("ok");
  });
  s.session->commands().Run(shop, cmd::kReceipts);
  EXPECT_TRUE(c.printerName.Empty());
  EXPECT_TRUE(c.printerDriver.Empty());
  EXPECT_EQ(c.Option(store::option::kPrinterIndex), 0);

  s.files.ui.ExpectForm("Printer font size").Answer([](ui::Form& f) {
    EXPECT_TRUE(f["useDefault"].checked);
    f["useDefault"].checked = false;
    f["size"].choice = 80;
    return std::string("ok");
  });
  s.session->commands().Run(shop, cmd::kListFontSize);
  EXPECT_EQ(c.Setting(store::setting::kListFontSize), 80);
  const auto font = printing::ListFont(c, {4800, 6400}, false);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->height, 80);
  // The width is 4800 / 80 = 60, and the height agrees with 6400 / 80 = 80.
  EXPECT_EQ(font->width, 60);
  EXPECT_EQ(printing::ListFont(c, {4800, 6400}, true)->width, 48);  // 4800 / (80 * 5 / 4)

  s.files.ui.ExpectForm("Printer font size").Cancel();
  s.session->commands().Run(shop, cmd::kListFontSize);
  EXPECT_EQ(c.Setting(store::setting::kListFontSize), 80);
}

}  // namespace
}  // namespace kv::test
