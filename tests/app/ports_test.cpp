/*
 * Exercises the Qt side of the program's ports: prompts, message boxes, lists, panel lines, canvas
 * and printing. The prompt tests type into a dialog object without running it modally. The QtUi
 * tests call the blocking functions themselves, so each first queues an answer that runs once the
 * dialog's own event loop is turning. Drawing is checked by reading pixels back from an image, and
 * printing by writing a PDF and looking at its first bytes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <thread>

#include "prompt_dialogs.h"
#include "qt_canvas.h"
#include "qt_printing.h"
#include "qt_text.h"
#include "qt_ui.h"

namespace kv::app {
namespace {

TEST(Prompt, TurnsLettersToCapitalsAndKeepsThirtyFour) {
  PromptDialog d("Film number:", "12", ui::PromptKind::Text);
  EXPECT_EQ(d.windowTitle(), "Film number:");
  EXPECT_EQ(d.findChild<QGroupBox*>()->title(), "Film number:");
  EXPECT_EQ(d.entry()->text(), "12");  // proposed, selected so typing replaces it
  // The proposed 12 is selected, so the first letter replaces it and the result is not 12ALIEN.
  QTest::keyClicks(d.entry(), "alien");
  EXPECT_EQ(d.Value(), "ALIEN");
  d.entry()->clear();
  // Forty letters are typed and the entry stops taking them after 34.
  QTest::keyClicks(d.entry(), QString(40, 'x'));
  EXPECT_EQ(d.Value(), std::string(34, 'X'));
}

TEST(Prompt, OffersTheProposedAnswerAsStoredAndCapitalisesOnlyWhatIsTyped) {
  PromptDialog d("Clerks name (to 19 characters):", "Associate 3", ui::PromptKind::Text);
  EXPECT_EQ(d.entry()->text(), "Associate 3");
  EXPECT_EQ(d.Value(), "Associate 3");  // OK keeps the stored name
  // Moving the cursor without marking drops the initial selection; otherwise the typed text would
  // replace the stored name.
  d.entry()->end(false);
  QTest::keyClicks(d.entry(), " b");
  EXPECT_EQ(d.Value(), "Associate 3 B");
  d.entry()->home(false);
  // Typing in front of the stored name must capitalise the new letter and leave the small letters
  // after it alone.
  QTest::keyClicks(d.entry(), "x");
  EXPECT_EQ(d.Value(), "XAssociate 3 B");
}

TEST(Prompt, PasswordIsMaskedAndDigitsOnly) {
  PromptDialog d("Password (Digits only, to 8 characters):", "", ui::PromptKind::Password);
  EXPECT_EQ(d.entry()->echoMode(), QLineEdit::Password);
  // Letters, the space and the hyphen are refused one by one while the digits around them are
  // accepted, leaving 1234.
  QTest::keyClicks(d.entry(), "12ab 3-4");
  EXPECT_EQ(d.Value(), "1234");
  // Longer entries come back whole so the caller can say "Outside range".
  QTest::keyClicks(d.entry(), "567890");
  EXPECT_EQ(d.Value(), "1234567890");
}

TEST(Prompt, PathsAndNamesKeepTheirCaseAndLength) {
  // Longer than the limit of a text prompt and in mixed case, so either rule applied by mistake
  // would change it.
  const QString proposed = "/home/clerk/Kavendo backups/Shop One/KVS2";  // over 34 characters
  PromptDialog d("Backup: enter the directory", proposed, ui::PromptKind::AsTyped);
  EXPECT_EQ(d.entry()->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(d.Value(), FromQt(proposed));
  d.entry()->clear();
  QTest::keyClicks(d.entry(), "Clerk@Example.com");
  EXPECT_EQ(d.Value(), "Clerk@Example.com");
}

TEST(Prompt, NamePromptLimitsBothEntries) {
  NamePromptDialog d("Find member", "Number / name");
  EXPECT_EQ(d.windowTitle(), "Find member");
  QStringList groups;
  for (auto* g : d.findChildren<QGroupBox*>()) groups << g->title();
  EXPECT_EQ(groups, QStringList({"Number / name", "First name (not required)"}));
  // 35 characters are typed and the first 29 are kept, which cuts off "-jones". The first name
  // keeps 7, so jonathan loses its last letter.
  QTest::keyClicks(d.mainEntry(), "smithsonian-featherstonehaugh-jones");
  QTest::keyClicks(d.firstEntry(), "jonathan");
  const ui::NameAnswer a = d.Value();
  EXPECT_EQ(a.main, "SMITHSONIAN-FEATHERSTONEHAUGH");
  EXPECT_EQ(a.first, "JONATHA");
  EXPECT_EQ(d.firstEntry()->accessibleName(), "First name (not required)");
}

// Answers the next modal dialog with `act` once it is up.
void WhenModal(std::function<void(QWidget*)> act) {
  // The timer fires from the event loop that the dialog starts, so WhenModal must be called before
  // the blocking call, once for each dialog. The action is captured by value because this function
  // has returned by then.
  QTimer::singleShot(0, [act] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    act(w);
  });
}

// Compares the full button text, including any access key marker: "&No" matches where "No" would
// not.
QPushButton* ButtonNamed(QWidget* w, const QString& text) {
  for (auto* b : w->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

TEST(QtUi, BoxesPromptsAndListsAnswerAsTheClerkDid) {
  QtUi ui;
  WhenModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Problem");
    // qt_msgbox_label is the object name Qt gives to the text label of a message box.
    EXPECT_TRUE(w->findChild<QLabel*>("qt_msgbox_label")->text() == "Film 12 does not exist");
    ButtonNamed(w, "OK")->click();
  });
  ui.Message("Film 12 does not exist", "Problem");

  WhenModal([](QWidget* w) { ButtonNamed(w, "&No")->click(); });
  EXPECT_EQ(ui.Ask("Delete?", "Delete film", ui::Buttons::YesNo), ui::Answer::No);
  // Escape must count as Cancel, not as No, when the box offers all three.
  WhenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(ui.Ask("Save?", "Kavendo SC", ui::Buttons::YesNoCancel), ui::Answer::Cancel);

  WhenModal([](QWidget* w) {
    QTest::keyClicks(w->findChild<QLineEdit*>(), "abc");
    ButtonNamed(w, "OK")->click();
  });
  EXPECT_EQ(ui.Prompt("Film number:", "", ui::PromptKind::Text), "ABC");
  WhenModal([](QWidget* w) { ButtonNamed(w, "Cancel")->click(); });
  // A cancelled prompt gives no value at all, which callers can tell apart from an empty answer,
  // and the proposed 1 is not returned.
  EXPECT_EQ(ui.Prompt("Film number:", "1", ui::PromptKind::Text), std::nullopt);

  WhenModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Members");
    w->findChild<QListWidget*>()->setCurrentRow(2);
    ButtonNamed(w, "OK")->click();
  });
  // Rows count from 0, so the third entry is 2. The list opens on row 0, so the result shows the
  // clerk's choice and not the starting row.
  EXPECT_EQ(ui.Select("Members", {"A", "B", "C"}, 0), 2);
}

TEST(QtUi, PanelLinesFromOtherThreadsArriveOnTheInterfaceThreadInOrder) {
  QtUi ui;
  ui.Panel("early");  // before the window: kept until it has a sink
  std::vector<std::string> got;
  std::vector<bool> onMain;
  // Records the thread next to each line, so order and thread can be checked separately
  // afterwards.
  ui.SetPanelSink([&](const std::string& line) {
    got.push_back(line);
    onMain.push_back(QThread::currentThread() == qApp->thread());
  });
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) ui.Panel("mail " + std::to_string(i));
  });
  // The interface thread waits here without handling events, so the worker's five lines have to
  // queue up. They are delivered when events are processed below.
  worker.join();
  QTest::qWait(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(got,
            (std::vector<std::string>{"early", "mail 0", "mail 1", "mail 2", "mail 3", "mail 4"}));
  for (bool b : onMain) EXPECT_TRUE(b);
}

#ifndef NDEBUG
// Left out of builds with NDEBUG, where assert does nothing and the process would not die.
TEST(QtUiDeathTest, AsksNothingWhileTheDataMutexIsHeld) {
  // In this style the child process runs the test program afresh instead of carrying on from a
  // fork, which suits a program that may have other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        QtUi ui;
        store::DataMutex mutex;
        ui.SetDataMutex(&mutex);
        store::DataLock lock(mutex);
        ui.Prompt("Film number:", "", ui::PromptKind::Text);
      },
      "HeldByThisThread");
}
#endif

TEST(QtCanvas, DrawsTextRectanglesAndPictures) {
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QTemporaryDir dir;
  const std::string picture = (dir.path() + "/p.png").toStdString();
  QImage green(4, 4, QImage::Format_RGB32);
  green.fill(Qt::green);
  ASSERT_TRUE(green.save(QString::fromStdString(picture)));
  {
    // The inner block ends the painter before the image is saved from or read; pixels are examined
    // after it closes.
    QPainter painter(&image);
    QtCanvas canvas(painter, image.size(), {96, 96});
    EXPECT_EQ(canvas.PageSize().width, 200);
    canvas.FillRect({10, 10, 20, 20}, {255, 0, 0});
    canvas.SelectFont({30, 0, true, ""});
    EXPECT_GE(canvas.TextHeight(), 30);
    canvas.Text(190, 50, "WW", ui::Align::Right);  // right edge at 190
    EXPECT_TRUE(canvas.Picture(picture, {150, 0, 160, 10}));
    // A picture that cannot be loaded is reported as false and drawing goes on.
    EXPECT_FALSE(canvas.Picture(dir.path().toStdString() + "/none.bmp", {0, 0, 5, 5}));
  }
  EXPECT_EQ(image.pixelColor(15, 15), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(155, 5), QColor(0, 255, 0));
  // Finds the leftmost and rightmost dark columns. The scan starts at row 50, below the rectangle
  // and the picture, so it meets just the letters.
  int inkLeft = 200, inkRight = 0;
  for (int x = 0; x < 200; ++x)
    for (int y = 50; y < 100; ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        inkLeft = std::min(inkLeft, x);
        inkRight = std::max(inkRight, x);
      }
  // One pixel beyond the requested edge of 190 is allowed. Ink starting right of 100 shows that
  // the text grew leftwards from that edge.
  EXPECT_LE(inkRight, 191);
  EXPECT_GT(inkLeft, 100);
}

TEST(QtPrinting, PagedDocumentToPdfWithCancelWindow) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/log.pdf";
  QMainWindow window;
  window.show();
  QtPrinting printing(&window);
  const ui::PrintSetup setup = printing.PdfSetup(file.toStdString());
  // The last argument asks for the cancel window; while it is up the main window is disabled.
  auto doc = printing.Open(setup, "Kavendo", true);
  ASSERT_NE(doc, nullptr);
  EXPECT_FALSE(window.isEnabled());
  QWidget* cancel = nullptr;
  // The document gives no access to its cancel window, so it is looked up among the visible
  // top-level windows by object name.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "CancelPrinting" && w->isVisible()) cancel = w;
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->windowTitle(), "Kavendo SC");
  EXPECT_NE(cancel->findChild<QLabel*>()->text().indexOf("Cancel printing"), -1);

  ui::Canvas& page = doc->StartPage();
  EXPECT_GT(page.Resolution().width, 0);
  EXPECT_GT(page.PageSize().height, page.PageSize().width);
  page.Text(0, 0, "Kavendo SC log");
  doc->EndPage();
  EXPECT_FALSE(doc->Cancelled());
  // Cancelling sets the flag and enables the main window at once, before Finish. Finish still
  // succeeds, and the page already drawn leaves a PDF behind.
  ButtonNamed(cancel, "Cancel")->click();
  EXPECT_TRUE(doc->Cancelled());
  EXPECT_TRUE(window.isEnabled());
  EXPECT_TRUE(doc->Finish());
  // The document is released before the file is opened for reading.
  doc.reset();
  QFile pdf(file);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(4) == "%PDF");

  // An unknown printer name yields a null document, so callers must check the result of Open.
  EXPECT_EQ(printing.Open({"No such printer", 1}, "Kavendo"), nullptr);
}

}  // namespace
}  // namespace kv::app
