/*
 * Checks the printed photo card and its setup dialog by reading back what a recording canvas was
 * given. The fixture opens a shop with one member, sets the card's origin and queues the answer to
 * the member prompt, after which each of its tests adjusts the options, prints once and looks at
 * pictures, texts and filled bars on the first page. Positions are in device units at 600 to the
 * inch, and the bars are turned back into hundredths of a millimetre before they are compared. The
 * setup test stands apart from the fixture, since it prints nothing and must not find a member
 * prompt waiting.
 */
#include "members/photo_card.h"

#include <cmath>

#include "member_test_support.h"
#include "printing/ean13.h"

namespace kv::test {
namespace {

class PhotoCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.members = {Member(1234, "SMITH", "JOHN")};
    // The texts add this origin as device units, while the bars are placed at ten times it in
    // hundredths of a millimetre. X = 100 gives 720 for a text beside the photo and 1010 for the
    // bars.
    t.config.Option(store::option::kPhotoCardX) = 100;
    t.config.Option(store::option::kPhotoCardY) = 50;
    ASSERT_TRUE(t.Open());
    t.ui.ExpectNamePrompt("PhotoID card").Reply("1234", "");
  }
  // Device units (600 per inch) as hundredths of a millimetre.
  static int Metric(int device) { return static_cast<int>(std::lround(device * 2540.0 / 600)); }
  TempShop t;
};

TEST_F(PhotoCardTest, BarcodeOfTheNumberPaddedToTwelveDigits) {
  t.WriteFile("m1234.bmp", "BM");
  members::PrintPhotoCard(t.shop());
  t.ui.Verify();
  ASSERT_EQ(t.printing.documents.size(), 1u);
  EXPECT_EQ(t.printing.documents[0].title, "Kavendo");
  const RecordingCanvas& page = t.printing.Page(0, 0);
  ASSERT_EQ(page.picturePaths.size(), 1u);
  EXPECT_EQ(page.picturePaths[0], (t.dir() / "m1234.bmp").string());
  // The photo is one inch (600 units) wide, so the texts start past it.
  ASSERT_EQ(page.Texts().size(), 2u);
  EXPECT_EQ(page.Texts()[0].text, "SMITH, JOHN");
  EXPECT_EQ(page.Texts()[0].x, 600 + 100 + 20);
  EXPECT_EQ(page.Texts()[0].y, 50 + 10);
  EXPECT_EQ(page.Texts()[1].text, "1234");
  EXPECT_EQ(page.Texts()[1].y, 50 + 20 + 80);

  // Read the bars back, in hundredths of a millimetre from L = 10 X + 10.
  const int left = 10 * 100 + 10;
  std::string modules(95, '0');
  for (const ui::Rect& r : page.filled) {
    // One device unit is about 4.23 hundredths of a millimetre, so rounding to whole units can be
    // off by about 2. The tolerance of 3 covers that.
    EXPECT_NEAR(Metric(r.top), 10 * 50 + 2200, 3);
    // A module is 40 wide and the added 20 rounds to the nearest one. A bar starting 40 past left
    // gives (40 + 20) / 40 = 1, so modules count from 1 here and the string index is m - 1.
    const int first = (Metric(r.left) - left + 20) / 40;
    const int last = (Metric(r.right) - left + 20) / 40;  // one past the bar's last module
    const int height = Metric(r.bottom - r.top);
    // Guard bars reach 120 further down than the others.
    EXPECT_NEAR(height, printing::Ean13GuardModule(first) ? 1120 : 1000, 3);
    for (int m = first; m < last; ++m) modules[static_cast<std::size_t>(m - 1)] = '1';
  }
  // 000000001234: 3 x (2 + 4) + (1 + 3) = 22, check digit 8.
  const auto expected = printing::Ean13Modules("0000000012348");
  std::string want;
  for (bool b : expected) want += b ? '1' : '0';
  EXPECT_EQ(modules, want);
}

TEST_F(PhotoCardTest, TextWithTheLetterHeadingAndNoPhotograph) {
  // Mode 2 prints the card text in place of the bars, and picture 1 takes LETTER.BMP instead of
  // the member's own photograph.
  t.shop().config.Option(store::option::kPhotoCardMode) = 2;
  t.shop().config.Option(store::option::kPhotoCardPicture) = 1;
  t.shop().config.photoCardText = "MEMBER OF THE MONTH";
  members::PrintPhotoCard(t.shop());
  t.ui.Verify();
  const RecordingCanvas& page = t.printing.Page(0, 0);
  // The path is recorded although this test writes no such file, so a recorded path does not mean
  // a picture was loaded.
  EXPECT_EQ(page.picturePaths, (std::vector<std::string>{(t.dir() / "LETTER.BMP").string()}));
  EXPECT_TRUE(page.filled.empty());
  ASSERT_EQ(page.Texts().size(), 3u);
  EXPECT_EQ(page.Texts()[0].x, 0 + 100 + 20);  // no picture loaded: its width counts as 0
  EXPECT_EQ(page.Texts()[2].text, "MEMBER OF THE MONTH");
  EXPECT_EQ(page.Texts()[2].x, 110);
  EXPECT_EQ(page.Texts()[2].y, 290);
}

// The card text under a photograph: below the picture (three quarters of an inch, 450 units at
// 600 dpi, from Y + 10), never over it or the number.
TEST_F(PhotoCardTest, TextGoesBelowThePhotograph) {
  t.WriteFile("m1234.bmp", "BM");
  // The picture option is left alone, so the member's own photograph is used with the text.
  t.shop().config.Option(store::option::kPhotoCardMode) = 2;
  t.shop().config.photoCardText = "MEMBER OF THE MONTH";
  members::PrintPhotoCard(t.shop());
  t.ui.Verify();
  const RecordingCanvas& page = t.printing.Page(0, 0);
  ASSERT_EQ(page.Texts().size(), 3u);
  EXPECT_EQ(page.Texts()[2].text, "MEMBER OF THE MONTH");
  EXPECT_EQ(page.Texts()[2].x, 110);
  // This comes to 520, against 290 when no picture is loaded.
  EXPECT_EQ(page.Texts()[2].y, 50 + 10 + 450 + 10);
}

TEST_F(PhotoCardTest, CancelledPrintDialogPrintsNothing) {
  // An empty dialog answer stands for Cancel. The member prompt still comes first, as Verify
  // confirms.
  t.printing.dialogAnswer.reset();
  members::PrintPhotoCard(t.shop());
  t.ui.Verify();
  EXPECT_TRUE(t.printing.documents.empty());
}

TEST(PhotoCardSetup, OriginsTakeOnlyNumbersAboveZero) {
  TempShop t;
  t.config.Option(store::option::kPhotoCardX) = 100;
  t.config.Option(store::option::kPhotoCardY) = 50;
  ASSERT_TRUE(t.Open());
  t.ui.ExpectForm("PhotoCardSetup").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Photo ID card configuration");
    EXPECT_EQ(f["originX"].text, "100");
    EXPECT_FALSE(f["text"].enabled);
    f.Type("originX", "0");
    f.Type("originY", "ABC");
    f["mode"].choice = 1;
    // Setting choice from code does not run the edit handler, so the test calls it as the dialog
    // would. The text field opens up only then.
    f.onEdit(f, f["mode"]);
    EXPECT_TRUE(f["text"].enabled);
    f["picture"].choice = 1;
    f.Type("text", "VALID 2027");
    return "ok";
  });
  members::PhotoCardSetup(t.shop());
  t.ui.ExpectForm("PhotoCardSetup").Answer([](ui::Form& f) {
    // The form has to map the stored mode back to its choice: mode 2 shows as choice 1.
    EXPECT_EQ(f["mode"].choice, 1);
    EXPECT_TRUE(f["text"].enabled);
    f.Type("originX", "150");
    f.Type("originY", "60");
    return "ok";
  });
  members::PhotoCardSetup(t.shop());
  t.ui.Verify();
  const store::ConfigRecord& c = t.shop().config;
  EXPECT_EQ(c.Option(store::option::kPhotoCardX), 150);
  EXPECT_EQ(c.Option(store::option::kPhotoCardY), 60);
  EXPECT_EQ(c.Option(store::option::kPhotoCardPicture), 1);
  // The mode is stored as the choice plus one, while the picture choice is stored as it is.
  EXPECT_EQ(c.Option(store::option::kPhotoCardMode), 2);
  // The second dialog never touched the text, so pressing ok there has to keep what the first one
  // stored.
  EXPECT_EQ(c.photoCardText.View(), "VALID 2027");
}

}  // namespace
}  // namespace kv::test
