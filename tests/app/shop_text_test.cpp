// Text typed at the counter reaches the records in the shop's 8-bit set, one byte a character,
// and record bytes show as the same characters; paths keep the system's own spelling.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include "form_dialog.h"
#include "members/member_maintenance.h"
#include "prompt_dialogs.h"
#include "qt_text.h"
#include "support/temp_shop.h"

namespace kv::app {
namespace {

// Types the text a character at a time, as a keyboard (or an input method) hands characters
// over: QTest::keyClicks takes Latin-1 only.
void Type(QWidget* w, const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    if (c == U'\n') {
      QTest::keyClick(w, Qt::Key_Return);
      continue;
    }
    const QString character = QString::fromUcs4(&c, 1);
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, character, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, character, Qt::NoModifier);
  }
}

struct Typed {
  const char* what;
  QString keys;        // typed key by key
  std::string stored;  // the record's bytes
};

const Typed kTexts[] = {
    {"plain", "brown", "BROWN"},
    {"accented", "josé müller",
     "JOS\xC9 M\xDC"
     "LLER"},
    {"euro sign", "café €5",
     "CAF\xC9 \x80"
     "5"},
    {"letters whose capitals lie in the 0x80 row", "œuvre ÿ žš", "\x8CUVRE \x9F \x8E\x8A"},
    {"letters without a capital in the set", "straße µ",
     "STRA\xDF"
     "E \xB5"},
    {"characters outside the set are not typed", "a→b ☃ 😀c", "AB  C"},
    // 29 characters fill the field; the thirtieth is not taken.
    {"a field-full of accented letters", QString(30, QChar(0xE9)), std::string(29, '\xC9')},
};

TEST(ShopText, TypedIntoTheMemberFormAndStoredOneByteACharacter) {
  for (const Typed& c : kTexts) {
    SCOPED_TRACE(c.what);
    test::TempShop t;
    ASSERT_TRUE(t.Open());
    t.ui.ExpectForm("MEMBERFORM").Answer([&c](ui::Form& form) {
      FormDialog dialog(form);
      dialog.show();
      auto* name = qobject_cast<QLineEdit*>(dialog.fieldWidget("lastName"));
      auto* road = qobject_cast<QLineEdit*>(dialog.fieldWidget("road"));
      EXPECT_TRUE(name && road);
      if (!name || !road) return std::string("cancel");
      Type(name, c.keys);
      // A paste (or dictation) of text the set cannot hold keeps what it can.
      road->setText("1 rue de l’église → 2");
      EXPECT_EQ(road->text(), "1 RUE DE L’ÉGLISE  2");
      return std::string("ok");
    });
    t.ui.ExpectAsk("Store record?", "New member").Reply(ui::Answer::Ok);
    members::AddMember(t.shop());
    t.ui.Verify();
    const store::MemberRecord m = t.ReadMember(0);
    EXPECT_EQ(m.lastName.View(), c.stored);
    EXPECT_EQ(m.road.View(), "1 RUE DE L\x92\xC9GLISE  2");
    // And back from the record's bytes as the same characters.
    EXPECT_EQ(FromQt(ToQt(m.lastName.View())), c.stored);
  }
}

TEST(ShopText, PromptsAndTheTextBoxTakeOnlyTheSet) {
  PromptDialog prompt("Name", "", ui::PromptKind::Text);
  Type(prompt.entry(), "rené → ÿ");
  EXPECT_EQ(prompt.Value(), "REN\xC9  \x9F");

  ui::Form form;
  form.id = "BODY";
  ui::Field& body = form.Add(ui::Field{.id = "body", .kind = ui::FieldKind::MultiLine});
  body.limit = 12;
  form.AddButton("ok", "OK", true);
  FormDialog dialog(form);
  dialog.show();
  auto* box = qobject_cast<QPlainTextEdit*>(dialog.fieldWidget("body"));
  ASSERT_NE(box, nullptr);
  Type(box, "Café → ok\nÉté€ and more");
  EXPECT_EQ(form["body"].text, "Caf\xE9  ok\n\xC9t\xE9");  // 12 characters
  EXPECT_EQ(box->toPlainText(), "Café  ok\nÉté");
}

TEST(ShopText, RecordBytesAreNeverReadAsUtf8AndPathsKeepTheSystemsSpelling) {
  // An older copy's "Ã©" (two bytes that happen to form UTF-8 for "é") stays two characters.
  EXPECT_EQ(ToQt("\xC3\xA9"), "Ã©");
  EXPECT_EQ(ToQt("\x80\x81\x9F\xFF"), QString::fromUtf8("€\u0081Ÿÿ"));
  EXPECT_EQ(FromQt("日本"), "??");  // no entry hands such text over; elsewhere it shows as "?"
  const std::filesystem::path utf8Path("/tmp/jos\xC3\xA9/caf\xC3\xA9.txt");
  EXPECT_EQ(PathToQt(utf8Path), "/tmp/josé/café.txt");
  EXPECT_EQ(PathFromQt("/tmp/josé/café.txt"), utf8Path);
  PromptDialog path("Backup: enter the directory", PathToQt(utf8Path), ui::PromptKind::AsTyped);
  EXPECT_EQ(path.Value(), utf8Path.string());
}

}  // namespace
}  // namespace kv::app
