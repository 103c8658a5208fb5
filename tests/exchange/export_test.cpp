/*
 * Checks the text and web page files that the export writes, from single lines up to the whole
 * command. The first test formats records directly and compares their numbers with the C library's
 * output. The others queue the dialogs in the order Export opens them: the range and format form,
 * the file path prompt, the field form and a closing message. A refusal cuts that chain short, so
 * the dialogs a test leaves out also state where the command must stop. The films and members come
 * from ExchangeTest.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "exchange/exchange_fixture.h"
#include "exchange/export_format.h"

namespace kv::exchange {
namespace {

// Starts with one empty field and adds another at each comma, so neighbouring commas give empty
// fields and a line with n commas gives n + 1. The line has to end in CR LF, and a comma inside a
// text would split it.
std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line.substr(0, line.size() - 2)) {  // without the CR LF
    if (c == ',')
      fields.emplace_back();
    else
      fields.back().push_back(c);
  }
  return fields;
}

// The longest result here is FLT_MAX with two decimals, 39 digits and ".00", which fits the buffer
// well.
std::string Printf(const char* pattern, auto value) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, pattern, value);
  return buffer;
}

// Numbers come out as the C library's "%d", "%lld" and "%.2f" write them in the C locale:
// amounts rounded on the float's exact value, signs, zeros and extremes alike.
TEST(ExportLine, NumbersAsPrintfWritesThem) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 0.125 and 0.375 lie exactly halfway between two hundredths, while 0.005, 1.005 and 2.675 have
  // no exact float and fall slightly to one side. -0.004 must keep its sign as "-0.00".
  const float amounts[] = {0.0f,    -0.0f,    0.005f,    0.015f, 0.125f,      0.375f,     1.005f,
                           2.675f,  -2.5f,    -0.004f,   9.995f, 123456.789f, 1e10f,      FLT_MAX,
                           FLT_MIN, INFINITY, -INFINITY, nan,    -nan,        16777217.0f};
  const std::int64_t wholes[] = {0, -1, 7, INT32_MIN, INT32_MAX, INT64_MIN, INT64_MAX};
  ExportOptions o;
  o.entire = true;
  for (std::size_t i = 0; i < std::size(amounts); ++i) {
    const float amount = amounts[i];
    // Seven whole numbers go round against twenty amounts, so each of them is used at least twice.
    const std::int64_t whole = wholes[i % std::size(wholes)];
    store::FilmRecord f = test::Film(1, "X");
    f.cost = amount;
    // The negated amount puts the opposite sign through a second field: 0.0 as the cost comes with
    // -0.0 as the revenue.
    f.totalRevenue = -amount;
    // The low and high halves of the 64-bit value feed the two 32-bit fields. INT64_MIN gives 0
    // and INT32_MIN, INT64_MAX gives -1 and INT32_MAX.
    f.chargeBand = static_cast<std::int32_t>(whole);
    f.rentalCount = static_cast<std::int32_t>(whole >> 32);
    f.onLoanTo = whole;
    f.lastRenters[0] = whole;
    f.lastRenters[1] = ~whole;
    f.lastRenters[2] = whole / 3;
    std::string line;
    AppendFilmLine(o, f, line);
    const std::vector<std::string> fields = SplitFields(line);
    SCOPED_TRACE(line);
    // The checks below go by position, so the count is settled first: a missing or extra comma
    // would shift every later field.
    ASSERT_EQ(fields.size(), 20u);
    EXPECT_EQ(fields[6], Printf("%d", static_cast<int>(f.chargeBand)));
    EXPECT_EQ(fields[8], Printf("%.2f", static_cast<double>(f.cost)));
    EXPECT_EQ(fields[9], Printf("%d", static_cast<int>(f.rentalCount)));
    EXPECT_EQ(fields[13], Printf("%.2f", static_cast<double>(f.totalRevenue)));
    EXPECT_EQ(fields[15], Printf("%lld", static_cast<long long>(f.onLoanTo)));
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(fields[static_cast<std::size_t>(17 + r)],
                Printf("%lld", static_cast<long long>(f.lastRenters[r])));
  }
  // The member's category, total and balance as well.
  store::MemberRecord m = test::Member(3, "SMITH");
  m.totalRented = INT32_MIN;
  m.category = -7;
  // The nearest float is about -1234.56494, so it is written as -1234.56 although the decimal in
  // the source looks like a tie.
  m.balance = -1234.565f;
  std::string line;
  AppendMemberLine(o, m, line);
  EXPECT_TRUE(line.ends_with("," + Printf("%d", INT32_MIN) + ",,,,,NEW,,,-7," +
                             Printf("%.2f", static_cast<double>(m.balance)) + "\r\n"))
      << line;
}

class ExportTest : public ExchangeTest {
 protected:
  // Runs the command through its three dialogs and returns the file written.
  std::string RunExport(const std::function<void(ui::Form&)>& choose,
                        const std::function<void(ui::Form&)>& fields, const std::string& prompt,
                        const std::string& proposed, const std::string& fieldForm = "EXSE00") {
    // The answers hold references to the arguments of RunExport. That works because Export runs
    // them before this function returns.
    t.ui.ExpectForm("EXPORT").Answer([&](ui::Form& f) {
      choose(f);
      return "ok";
    });
    // The proposed name is checked, but the reply sends the file to "out" in the shop's folder. A
    // second run in the same test must replace it, as the whole content is compared.
    t.ui.ExpectPrompt(prompt).WithProposed(proposed).Reply(Path("out"));
    t.ui.ExpectForm(fieldForm).Answer([&](ui::Form& f) {
      fields(f);
      return "ok";
    });
    t.ui.ExpectMessage("Complete.", "File export");
    Export(t.shop(), memory);
    return t.ReadFile("out");
  }

  // Clears the ten boxes before ticking the chosen ones, so the result doesn't depend on the
  // form's defaults; an empty list leaves all ten off.
  static void Only(ui::Form& f, std::initializer_list<int> on) {
    for (int i = 1; i <= 10; ++i) f["field" + std::to_string(i)].checked = false;
    for (int i : on) f["field" + std::to_string(i)].checked = true;
  }
};

TEST_F(ExportTest, FilmsAsCommaAndTabText) {
  // The range goes by film number, not by position: 1 to 9 takes in films 1, 2 and 5 and passes
  // over the numbers between them.
  auto range = [](ui::Form& f) { f["finish"].text = "9"; };
  EXPECT_EQ(RunExport(
                range, [](ui::Form&) {}, "Enter the film file path/name:", "FILM.TXT"),
            "1,ALIEN,DRA,15,SUP,VHS,1,01/01/2026,9.50,4\r\n"
            "2,BRAVE & <BOLD>,dra,,,VHS,3,01/01/2026,0.00,0\r\n"
            "5,CASABLANCA,DR,,,VHS,1,01/01/2026,0.00,0\r\n");
  EXPECT_EQ(RunExport(
                range,
                [](ui::Form& f) {
                  Only(f, {1, 2});
                  f["tab"].checked = true;
                },
                "Enter the film file path/name:", "FILM.TXT"),
            "1\tALIEN\r\n2\tBRAVE & <BOLD>\r\n5\tCASABLANCA\r\n");
  // The default range 1 to 2, and a record with no field chosen is an empty line.
  EXPECT_EQ(RunExport([](ui::Form&) {}, [](ui::Form& f) { Only(f, {}); },
                      "Enter the film file path/name:", "FILM.TXT"),
            "\r\n\r\n");
}

TEST_F(ExportTest, FilmsAsAWebPageEscapeTheirTexts) {
  EXPECT_EQ(RunExport(
                [](ui::Form& f) {
                  f["finish"].text = "9";
                  f["format"].choice = 1;
                  // The choice counts from 0 and the font size from 1, so choice 2 gives SIZE='3'.
                  f["textSize"].choice = 2;
                },
                [](ui::Form& f) {
                  // Field 7 is the charge band, the plain 1, 3 and 1 after the bold number and
                  // title.
                  Only(f, {1, 2, 7});
                },
                "Enter the film file path/name:", "FILM.HTM"),
            "<HTML><BODY>\r\n<FONT SIZE='3'>\r\n"
            "<B>1</B><B> ALIEN</B> 1<BR>\r\n"
            "<B>2</B><B> BRAVE &amp; &lt;BOLD&gt;</B> 3<BR>\r\n"
            "<B>5</B><B> CASABLANCA</B> 1<BR>\r\n"
            "</BODY></HTML>");
}

TEST_F(ExportTest, MembersAsWebAndEntireText) {
  auto members = [](ui::Form& f) {
    f["start"].text = "3";
    f["finish"].text = "4";
    f["kind"].choice = 1;
    f["format"].choice = 1;
    f["boldNumber"].checked = false;
  };
  EXPECT_EQ(RunExport(
                members,
                [](ui::Form& f) {
                  // Each field after the number brings its own leading space, even when empty.
                  // JONES, without title and first name, therefore follows three spaces, and the
                  // missing telephone leaves one before the break.
                  Only(f, {1, 2, 3, 4, 9});
                },
                "Enter the member file path/name:", "MEMBER.HTM", "EXSE02"),
            "<HTML><BODY>\r\n<FONT SIZE='1'>\r\n"
            "3<B> MR JOHN SMITH</B> 01234 567<BR>\r\n"
            "4<B>   JONES</B> <BR>\r\n"
            "</BODY></HTML>");
  // Bold title without the title chosen: the names are not bold.
  EXPECT_EQ(RunExport(
                members,
                [](ui::Form& f) {
                  Only(f, {3, 4});
                },
                "Enter the member file path/name:", "MEMBER.HTM", "EXSE02"),
            "<HTML><BODY>\r\n<FONT SIZE='1'>\r\n JOHN SMITH<BR>\r\n  JONES<BR>\r\n</BODY></HTML>");
  // "Export entire" as text: every field, telephone2 before the comment, an empty field
  // before the category; join date, card expiry and PIN stay out.
  const std::string entire = RunExport(
      [](ui::Form& f) {
        f["start"].text = "3";
        f["finish"].text = "3";
        f["kind"].choice = 1;
      },
      [](ui::Form& f) {
        // With each single box off, the full line below can only come from "entire".
        Only(f, {});
        f["entire"].checked = true;
      },
      "Enter the member file path/name:", "MEMBER.TXT", "EXSE02");
  EXPECT_EQ(entire,
            "3,MR,JOHN,SMITH,1 HIGH ST,TOWN,,,01234 567,07000,OK,,,,,0,,,,,NEW,,,1,2.50\r\n");
}

TEST_F(ExportTest, CategoryFilmsMatchTheCodeExactlyAndTheCodeIsRemembered) {
  auto category = [](int pick) {
    return [pick](ui::Form& f) {
      f["finish"].text = "9";
      f["filmType"].choice = 1;
      f["category"].choice = pick;
    };
  };
  const auto one = [](ui::Form& f) { Only(f, {1}); };
  // The sorted list: sixteen empty codes, then "ACT" and "DRA".
  t.ui.ExpectForm("EXPORT").Answer([](ui::Form& f) {
    // ACT sorts to index 16 and DRA to 17, the index picked further down.
    EXPECT_EQ(f["category"].choices.size(), 18u);
    EXPECT_EQ(f["category"].choices[17], "DRA");
    EXPECT_FALSE(f["category"].enabled);
    EXPECT_FALSE(f["boldTitle"].enabled);
    f["filmType"].choice = 1;
    // The test changes the choice itself, then calls onEdit so that the form can update which
    // fields are enabled.
    f.onEdit(f, f["filmType"]);
    EXPECT_TRUE(f["category"].enabled);
    f["kind"].choice = 1;
    f.onEdit(f, f["kind"]);
    EXPECT_FALSE(f["filmType"].enabled);
    return "cancel";
  });
  Export(t.shop(), memory);
  // Only film 1 has exactly "DRA"; "dra" on film 2 and "DR" on film 5 don't match.
  EXPECT_EQ(RunExport(category(17), one, "Enter the film file path/name:", "FILM.TXT"), "1\r\n");
  // With -1 nothing is picked, so the code remembered from the run before selects film 1 again.
  EXPECT_EQ(RunExport(category(-1), one, "Enter the film file path/name:", "FILM.TXT"), "1\r\n");
}

TEST_F(ExportTest, RefusedRangesAndAnUnwritablePlace) {
  struct Case {
    const char* start;
    const char* finish;
    const char* message;
  };
  // A start below 1, a finish before the start and a start that is no number. These are refused
  // straight after the first form, so no path prompt is queued.
  for (const Case& c : {Case{"0", "5", "Invalid range"}, Case{"5", "4", "Invalid range"},
                        Case{"abc", "4", "Invalid range"}}) {
    t.ui.ExpectForm("EXPORT").Answer([&](ui::Form& f) {
      f["start"].text = c.start;
      f["finish"].text = c.finish;
      return "ok";
    });
    t.ui.ExpectMessage(c.message, "Problem");
    Export(t.shop(), memory);
  }
  for (const Case& c :
       {Case{"3", "4", "No items in range."}, Case{"6", "99", "No items in range."}}) {
    t.ui.ExpectForm("EXPORT").Answer([&](ui::Form& f) {
      f["start"].text = c.start;
      f["finish"].text = c.finish;
      return "ok";
    });
    t.ui.ExpectPrompt("Enter the film file path/name:").Reply(Path("out"));
    t.ui.ExpectForm("EXSE00").Answer([](ui::Form&) { return "ok"; });
    t.ui.ExpectMessage(c.message, "Problem");
    Export(t.shop(), memory);
  }
  t.ui.ExpectForm("EXPORT").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectPrompt("Enter the film file path/name:").Reply(Path("no-such-dir/out.txt"));
  t.ui.ExpectForm("EXSE00").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectMessage("Unable to open file.", "Problem");
  Export(t.shop(), memory);
  // Cancel at the prompt ends quietly.
  t.ui.ExpectForm("EXPORT").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectPrompt("Enter the film file path/name:").Cancel();
  Export(t.shop(), memory);
  // The empty ranges were given this path too, yet must not leave a file there, nor a temporary
  // one in the folder.
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "out"));
  for (const auto& entry : std::filesystem::directory_iterator(t.dir()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace kv::exchange
