/*
 * Checks how a picture from the clipboard becomes a member's photo file. The table test feeds
 * hand-made bitmaps to BitmapFile and looks at the file header put in front of them. The fixtures
 * then run the whole command: a picture is placed on the scripted clipboard, the answers are
 * queued, and afterwards the file, the member's photo flag, the panel and the pictures shown are
 * compared. The high resolution setting has to be in place before the shop is opened.
 */
#include "members/member_photo.h"

#include <filesystem>

#include "member_test_support.h"

namespace kv::test {
namespace {

// Reads n bytes, at most four, lowest first, by starting from the highest: 36 00 00 00 in hex
// gives 54. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended over the
// rest of the value.
std::uint32_t Le(const std::string& bytes, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// An information header of `headerBytes` with the fields the file header depends on.
std::vector<std::uint8_t> Dib(std::uint32_t headerBytes, int bits, std::uint32_t compression,
                              std::uint32_t coloursUsed, std::size_t pixelBytes) {
  // At least 40 bytes are made even when headerBytes says less, so the writes below stay inside
  // the buffer and a short header is only claimed. pixelBytes covers everything after the header,
  // colour table and masks included.
  std::vector<std::uint8_t> d(std::max<std::size_t>(headerBytes, 40) + pixelBytes, 0);
  auto put = [&d](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) d[at + static_cast<std::size_t>(i)] = (v >> (8 * i)) & 0xff;
  };
  put(0, headerBytes, 4);
  put(4, 2, 4);
  put(8, 2, 4);
  put(12, 1, 2);
  put(14, static_cast<std::uint32_t>(bits), 2);
  put(16, compression, 4);
  put(32, coloursUsed, 4);
  return d;
}

// The pixels start after the 14-byte file header, the information header and any colour table or
// masks. A full 8-bit table is 256 * 4 = 1024 bytes, three used colours take 12, and so do three
// masks. The 124-byte header already contains its masks, so nothing is added. Ten bytes cannot
// hold the 8-bit table, hence the refusal.
TEST(MemberPhoto, BitmapFileHeaderPointsAtThePixels) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> dib;
    std::optional<std::uint32_t> offset;  // nothing: refused
  };
  const Case cases[] = {
      {"24-bit", Dib(40, 24, 0, 0, 100), 54},
      {"8-bit, full colour table", Dib(40, 8, 0, 0, 1100), 54 + 1024},
      {"4-bit, 3 colours used", Dib(40, 4, 0, 3, 100), 54 + 12},
      {"32-bit with colour masks", Dib(40, 32, 3, 0, 100), 54 + 12},
      {"version 5 header", Dib(124, 32, 3, 0, 100), 14 + 124},
      {"header too short", Dib(20, 24, 0, 0, 100), std::nullopt},
      {"colour table beyond the end", Dib(40, 8, 0, 0, 10), std::nullopt},
      {"no bits per pixel", Dib(40, 0, 0, 0, 10), std::nullopt},
      {"empty", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = members::BitmapFile(c.dib);
    ASSERT_EQ(file.has_value(), c.offset.has_value());
    if (!file) continue;
    const std::string bytes(file->begin(), file->end());
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(Le(bytes, 2, 4), 14 + c.dib.size());
    EXPECT_EQ(Le(bytes, 6, 4), 0u);  // the two reserved words
    EXPECT_EQ(Le(bytes, 10, 4), *c.offset);
    EXPECT_EQ(bytes.substr(14), std::string(c.dib.begin(), c.dib.end()));
  }
}

class PhotoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.members = {Member(5, "SMITH", "ANN")};
    t.config.Setting(store::setting::kHiResPicture) = hiRes;
    ASSERT_TRUE(t.Open());
  }
  // Queues the answers only, so it must be called before AddMemberPhoto.
  void ChooseMember5() {
    t.ui.ExpectPrompt("Add image to member number:").WithProposed("1").Reply("5");
    t.ui.ExpectAsk("Save picture?", "Member: 5 SMITH").Reply(ui::Answer::Ok);
  }
  std::string Photo() { return t.ReadFile("m5.bmp"); }
  // A member and not a constant, so that a derived fixture can change it before SetUp opens the
  // shop.
  int hiRes = 0;
  TempShop t;
};

TEST_F(PhotoTest, StoredReducedTo128By96ReplacingTheOldFile) {
  t.WriteFile("m5.bmp", "an older picture");
  t.ui.clipboardPicture = ui::Size{640, 480};
  ChooseMember5();
  members::AddMemberPhoto(t.shop());
  t.ui.Verify();

  const std::string bmp = Photo();
  // A row of 128 pixels at three bytes is 384 bytes, already a multiple of four, so it needs no
  // padding. 384 * 96 + 54 = 36918, the size the panel reports.
  ASSERT_EQ(bmp.size(), 14u + 40 + 384 * 96);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(Le(bmp, 10, 4), 54u);
  EXPECT_EQ(Le(bmp, 18, 4), 128u);  // the bitmap's width and height
  EXPECT_EQ(Le(bmp, 22, 4), 96u);
  EXPECT_EQ(StoredMember(t, 5).hasPhoto, 1);
  EXPECT_EQ(t.ui.PanelLines(),
            (std::vector<std::string>{"Image added to member 5", "File size: 36918", "  "}));
  // The preview, then the usual picture again.
  EXPECT_EQ(t.ui.picturesShown, (std::vector<std::size_t>{40 + 384 * 96, 0}));
  // No temporary file may be left beside the finished photo.
  EXPECT_FALSE(std::filesystem::exists(t.dir() / ".m5.bmp.tmp"));
}

class HiResPhotoTest : public PhotoTest {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp, which copies it into the configuration. The value 2 shows
    // that the setting counts as on for more than just 1.
    hiRes = 2;
    PhotoTest::SetUp();
  }
};

TEST_F(HiResPhotoTest, KeepsTheOwnResolutionButRefusesAHugePicture) {
  t.ui.clipboardPicture = ui::Size{640, 480};
  ChooseMember5();
  members::AddMemberPhoto(t.shop());
  t.ui.Verify();
  EXPECT_EQ(Le(Photo(), 18, 4), 640u);
  EXPECT_EQ(Le(Photo(), 22, 4), 480u);

  // The first photo and the list of pictures taken are cleared, so that the checks below concern
  // the second picture alone.
  std::filesystem::remove(t.dir() / "m5.bmp");
  t.ui.picturesTaken.clear();
  t.ui.clipboardPicture = ui::Size{8000, 8000};
  ChooseMember5();
  // The refusal comes only after the member is chosen and the save confirmed. Up to then just the
  // small preview has been made.
  t.ui.ExpectMessage("Picture too large", "Problem");
  members::AddMemberPhoto(t.shop());
  t.ui.Verify();
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "m5.bmp"));
  // Only the preview was ever made of it.
  ASSERT_EQ(t.ui.picturesTaken.size(), 1u);
  EXPECT_EQ(t.ui.picturesTaken[0].width, 128);
}

// No number prompt is queued: an empty clipboard must be noticed before the clerk is asked
// anything.
TEST_F(PhotoTest, NothingOnTheClipboardStoresNothing) {
  t.ui.ExpectMessage(
      "In order to add an image to a customer you need to have placed it on the Window's "
      "clipboard. \nTo do this, load your image software and open the image then click Edit, "
      "Select All then Edit, Copy.\n\nHint: You can retain the native picture resolution by "
      "checking the 'Hi res picture' menu item.",
      "No picture");
  members::AddMemberPhoto(t.shop());
  t.ui.Verify();
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "m5.bmp"));
  EXPECT_EQ(StoredMember(t, 5).hasPhoto, 0);
}

// The number is not padded, so 7 gives m7.bmp. The member display expects the same pattern.
TEST(PhotoFile, NamedByTheNumberAlone) {
  EXPECT_EQ(members::PhotoFileName(1234), "m1234.bmp");
  EXPECT_EQ(members::PhotoPath("/data", 7), std::filesystem::path("/data/m7.bmp"));
}

}  // namespace
}  // namespace kv::test
