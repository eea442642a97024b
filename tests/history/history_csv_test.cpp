// The exports read back by Python: the CSV by its csv module, as a spreadsheet or a script would
// read it; the .xlsx by zipfile and the sheet's XML, as a spreadsheet sees its cells. And the
// counts behind the chart's next-days bars.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "history/history_table.h"
#include "history/history_texts.h"
#include "history/history_xlsx.h"
#include "support/listed_orders.h"
#include "support/python_readers.h"
#include "support/temp_dir.h"
#include "text/charset.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

using test::kReadXlsx;
using test::RunPython;
using test::TempDir;

// The rows as Python's csv module reads them (encoding utf-8-sig drops the byte-order mark),
// given back as JSON with \u escapes, so that only ASCII crosses the pipe.
constexpr const char* kReadCsv =
    "import csv, json, sys\n"
    "with open(sys.argv[1], newline=\"\", encoding=\"utf-8-sig\") as f:\n"
    "    print(json.dumps(list(csv.reader(f))))\n";

// Texts go into the history in the local charset and come out of the CSV as UTF-8, so the expected
// values below are the plain UTF-8 literals. The six reviews cover what CSV quoting has to carry:
// a comma, quotes, all the line break styles mixed in one text, and nothing at all.
TEST(HistoryCsv, ReadsBackInPythonsCsvModuleToTheSameTexts) {
  TempDir dir;
  RatingHistory history;
  ASSERT_TRUE(history.Use(dir.path(), Utf8ToLocal("星河小铺")));
  const std::vector<std::string> reviews = {"a,b", "say \"hi\"", "line one\r\nline two\nthree", "", "plain",
                                            "好评，\"质量\"很好！\n下次再来。"};
  for (size_t i = 0; i < reviews.size(); ++i) {
    RatingRecord r;
    r.time = "2026-12-30 08:00:0" + std::to_string(i);
    r.account = Utf8ToLocal("星河小铺");
    // Starting at 10 keeps the suffix at two digits, 10 to 15, so the numbers keep one length.
    r.orderNumber = "31880000000000000" + std::to_string(10 + i);
    r.buyerName = Utf8ToLocal(i % 2 ? "买家,\"乙\"" : "张三");
    r.score = i % 2 ? "-1" : "1";
    r.reviewText = Utf8ToLocal(reviews[i]);
    // The source repeats every three rows and the score every two, so the six rows hold each
    // pairing of score and source once.
    r.source = i % 3 == 0 ? RatingSource::kDoubleClick : i % 3 == 1 ? RatingSource::kBatch : RatingSource::kAuto;
    // The day count shows only in an automatic rating's rule, 到期前 5 天; the other two sources have
    // fixed words whatever is passed here.
    r.rule = RuleOf(r.source, 5);
    r.sentText = Utf8ToLocal("发出：" + reviews[i]);
    const int64_t id = history.Begin(r);
    // Row 2 alone fails. Its reason must follow the result in the same cell after a full-width
    // colon, while a success shows no colon.
    EXPECT_TRUE(history.Finish(id, i == 2 ? RatingResult::kFailed : RatingResult::kSucceeded,
                               i == 2 ? Utf8ToLocal("回复不是评价成功页面") : std::string()));
  }
  const std::string csv = HistoryCsv(history, {});
  // rfind from position 0 can match only at the start. The mark is checked on the raw bytes
  // because Python's utf-8-sig also accepts a file without one.
  ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
  const std::string path = dir.File("history.csv");
  TempDir::Write(path, csv);

  const std::string out = RunPython(kReadCsv, path);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << out;
  const QJsonArray rows = doc.array();
  // The title row and six records make seven. A line break left unquoted inside a review would
  // split its record and raise this number.
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(reviews.size() + 1)) << out;

  auto cell = [&](int row, int column) { return rows[row].toArray()[column].toString().toStdString(); };
  // The old columns in their order, the rule and the text sent after them.
  const std::vector<std::string> titles = {"时间", "订单编号", "买家名称", "评价", "方式", "结果", "评价内容",
                                           "规则", "发送内容"};
  ASSERT_EQ(rows[0].toArray().size(), 9);
  for (int c = 0; c < 9; ++c) EXPECT_EQ(cell(0, c), titles[static_cast<size_t>(c)]);
  // Newest first: row 1 is the last one written.
  for (size_t i = 0; i < reviews.size(); ++i) {
    // Row 0 holds the titles, so with six records i = 0 is found in row 6 and i = 5 in row 1.
    const int row = static_cast<int>(reviews.size() - i);
    SCOPED_TRACE(reviews[i]);
    EXPECT_EQ(rows[row].toArray().size(), 9);
    EXPECT_EQ(cell(row, 0), "2026-12-30 08:00:0" + std::to_string(i));
    EXPECT_EQ(cell(row, 2), i % 2 ? "买家,\"乙\"" : "张三");
    EXPECT_EQ(cell(row, 3), i % 2 ? "差评" : "好评");
    EXPECT_EQ(cell(row, 4), i % 3 == 0 ? "双击" : i % 3 == 1 ? "批量" : "自动");
    EXPECT_EQ(cell(row, 5), i == 2 ? "失败：回复不是评价成功页面" : "成功");
    // The script opens the file with newline="", so Python leaves \r\n, \n and \r inside a field
    // alone and the comparison is exact.
    EXPECT_EQ(cell(row, 6), reviews[i]);
    EXPECT_EQ(cell(row, 7), i % 3 == 0 ? "手动" : i % 3 == 1 ? "批量" : "到期前 5 天");
    EXPECT_EQ(cell(row, 8), "发出：" + reviews[i]);
  }
}

// A buyer or a review text that a spreadsheet would run as a formula reaches the reader as text,
// with the "'" in front that tells a spreadsheet so; other texts stay as they were.
TEST(HistoryCsv, FormulaLikeCellsReadBackWithAQuoteInFront) {
  TempDir dir;
  RatingHistory history;
  ASSERT_TRUE(history.Use(dir.path(), Utf8ToLocal("星河小铺")));
  // Each entry pairs what is stored with what the reader must get; the stored texts have no quote
  // of their own.
  const struct {
    const char* buyer;
    const char* review;
    const char* buyerRead;
    const char* reviewRead;
    const char* why;
  } rows[] = {
      {"@SUM(1+1)", "=1+1", "'@SUM(1+1)", "'=1+1", "@ and = start a formula"},
      {"+86 138", "-2+3", "'+86 138", "'-2+3", "+ and - start one too"},
      {"\tTAB", "\r=HYPERLINK(1)", "'\tTAB", "'\r=HYPERLINK(1)", "a TAB or CR in front hides a formula"},
      {"a=b", "1-2 @x", "a=b", "1-2 @x", "the signs elsewhere than in front are plain text"},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    RatingRecord r;
    r.time = "2026-12-30 08:00:0" + std::to_string(i);
    r.account = Utf8ToLocal("星河小铺");
    r.orderNumber = "318800000000000001" + std::to_string(i);
    r.buyerName = Utf8ToLocal(rows[i].buyer);
    r.score = "1";
    r.reviewText = Utf8ToLocal(rows[i].review);
    r.source = RatingSource::kDoubleClick;
    EXPECT_TRUE(history.Finish(history.Begin(r), RatingResult::kSucceeded, {}));
  }
  const std::string path = dir.File("history.csv");
  TempDir::Write(path, HistoryCsv(history, {}));
  const std::string out = RunPython(kReadCsv, path);
  const QJsonArray read = QJsonDocument::fromJson(QByteArray::fromStdString(out)).array();
  // Output that is not JSON gives a null document and so an empty array, which this size check
  // stops before the rows are indexed.
  ASSERT_EQ(read.size(), static_cast<qsizetype>(std::size(rows) + 1)) << out;
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].why);
    const QJsonArray row = read[static_cast<qsizetype>(std::size(rows) - i)].toArray();
    // An order number starts with a digit, so it gets no quote in front.
    EXPECT_EQ(row[1].toString().toStdString(), "318800000000000001" + std::to_string(i));
    EXPECT_EQ(row[2].toString().toStdString(), rows[i].buyerRead);
    EXPECT_EQ(row[6].toString().toStdString(), rows[i].reviewRead);
  }
}

// The fields are compared as written, since a reader would accept needless quotes as well. A
// comma, a quote, a CR or an LF calls for quoting, and inner quotes are doubled: the 8 characters
// of say "hi" become 12.
TEST(HistoryCsv, QuotesOnlyTheFieldsThatNeedIt) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST(HistoryXlsx, OrderNumbersAreTextCellsTimesDateTimesAndNothingAFormula) {
  TempDir dir;
  RatingHistory history;
  ASSERT_TRUE(history.Use(dir.path(), Utf8ToLocal("星河小铺")));
  const struct {
    const char* order;
    const char* buyer;
    const char* review;
  } records[] = {
      {"3188000000035802443", "@SUM(1+1)", "=HYPERLINK(\"http://x\")"},
      {"0012", "张三", "好评，质量很好！\r\n下次再来。"},
  };
  for (size_t i = 0; i < std::size(records); ++i) {
    RatingRecord r;
    r.time = "2026-12-30 08:00:0" + std::to_string(5 + i);
    r.account = Utf8ToLocal("星河小铺");
    r.orderNumber = records[i].order;
    r.buyerName = Utf8ToLocal(records[i].buyer);
    r.score = "1";
    r.reviewText = Utf8ToLocal(records[i].review);
    r.source = RatingSource::kAuto;
    r.rule = RuleOf(r.source, 3);
    // The same text goes into both columns, so the sent text must pass the same checks as the
    // review.
    r.sentText = r.reviewText;
    EXPECT_TRUE(history.Finish(history.Begin(r), RatingResult::kSucceeded, {}));
  }
  int rows = 0;
  const std::optional<std::string> xlsx = HistoryXlsx(history, {}, &rows);
  ASSERT_TRUE(xlsx);
  // The count given back covers the records only; the sheet itself has three rows with its titles.
  EXPECT_EQ(rows, 2);
  const std::string path = dir.File("history.xlsx");
  TempDir::Write(path, *xlsx);

  const std::string out = RunPython(kReadXlsx, path);
  const QJsonObject book = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  const QJsonArray sheet = book["rows"].toArray();
  ASSERT_EQ(sheet.size(), 3) << out;
  auto cell = [&](int row, int column) { return sheet[row].toArray()[column].toObject(); };
  auto value = [&](int row, int column) { return cell(row, column)["value"].toString().toStdString(); };
  // A workbook can keep a text in its shared string table (s) or in the cell itself (inlineStr);
  // either counts as text here.
  auto isText = [&](int row, int column) {
    const QString type = cell(row, column)["type"].toString();
    return type == "s" || type == "inlineStr";
  };
  const std::vector<std::string> titles = {"时间", "订单编号", "买家名称", "评价", "方式", "结果", "评价内容",
                                           "规则", "发送内容"};
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(value(0, c), titles[static_cast<size_t>(c)]);
    EXPECT_TRUE(isText(0, c)) << c;
  }
  for (int row = 0; row < 3; ++row) {
    ASSERT_EQ(sheet[row].toArray().size(), 9) << row;
    for (int c = 0; c < 9; ++c) EXPECT_FALSE(cell(row, c)["formula"].toBool()) << row << "," << c;
  }
  // Newest first. All 19 digits as text, and the leading zeros of a short number kept.
  EXPECT_TRUE(isText(1, 1));
  EXPECT_EQ(value(1, 1), "0012");
  EXPECT_TRUE(isText(2, 1));
  // A number cell holds a double. At this size doubles lie 512 apart, so this odd number could not
  // survive as one.
  EXPECT_EQ(value(2, 1), "3188000000035802443");
  // A formula-like text is a plain string here, without the CSV's quote.
  EXPECT_TRUE(isText(2, 2));
  EXPECT_EQ(value(2, 2), "@SUM(1+1)");
  EXPECT_EQ(value(2, 6), "=HYPERLINK(\"http://x\")");
  EXPECT_EQ(value(1, 6), "好评，质量很好！\n下次再来。");  // a spreadsheet's line break
  EXPECT_EQ(value(2, 7), "到期前 3 天");
  EXPECT_TRUE(isText(2, 8));
  EXPECT_EQ(value(2, 8), "=HYPERLINK(\"http://x\")");
  // 2026-12-30 08:00:05 is day 46386 after 1899-12-30, plus 28805 seconds.
  EXPECT_EQ(cell(2, 0)["type"].toString(), "n");
  // 28805 is 8 * 3600 + 5, and a day is 1. The tolerance of 1e-6 day is under a tenth of a second,
  // so a time one second off fails.
  EXPECT_NEAR(cell(2, 0)["value"].toString().toDouble(), 46386 + 28805.0 / 86400, 1e-6);
  // Without a date format the cell would show the bare day number.
  EXPECT_EQ(cell(2, 0)["format"].toString(), "yyyy-mm-dd hh:mm:ss");
  EXPECT_NEAR(cell(1, 0)["value"].toString().toDouble(), 46386 + 28806.0 / 86400, 1e-6);

  // Wide enough for the longest text of each column: 19 characters of the time and of the order
  // number, the review's longer line of eight CJK characters.
  const QJsonArray widths = book["cols"].toArray();
  ASSERT_EQ(widths.size(), 9) << out;
  EXPECT_GE(widths[0].toDouble(), 19);
  EXPECT_GE(widths[1].toDouble(), 19);
  // @SUM(1+1) has nine characters, more than the four columns that 张三 takes.
  EXPECT_GE(widths[2].toDouble(), 9);
  // The =HYPERLINK text has 22 characters, more than the 16 columns of eight double-width
  // characters.
  EXPECT_GE(widths[6].toDouble(), 22);
  EXPECT_LE(widths[6].toDouble(), 40);
}

// A window ends 15 days after the day of the deal. The cases sit on both sides of each limit:
// yesterday and today, midnight between two days, the last day asked for and one beyond it.
TEST(RatingWindowEnds, CountsTheOrdersOfEachOfTheNextDays) {
  OrderList list({"a", "b", "c", "d"}, true);
  const struct {
    const char* dealTime;
    const char* why;
  } rows[] = {
      {"2026-12-15 08:00:00", "window ends 12-30, today: day 0"},
      {"2026-12-15 23:59:59", "later on the same day: day 0 too"},
      {"2026-12-16 00:00:00", "day 1"},
      {"2027-01-08 10:00:00", "window ends 01-23: day 24, beyond the days asked for"},
      {"2026-12-14 10:00:00", "window ended yesterday: nowhere"},
      {"", "deal time not read yet: nowhere"},
      {"not a time", "unreadable: nowhere"},
      {"2026-12-29 10:00:00", "ends 2027-01-13: day 14, the last"},
  };
  for (const auto& r : rows) list.InsertTop(test::DatedOrder("1", "b", r.dealTime));
  // Days are counted by date, not by hours: a deal of 08:00 on 12-15 still belongs to day 0
  // although it is already 09:00. Asking for 15 days gives the indexes 0 to 14.
  const std::vector<int> counts = RatingWindowEndsPerDay(list, DateTime{2026, 12, 30, 9, 0, 0}, 15);
  ASSERT_EQ(counts.size(), 15u);
  // Days without an order stay in the result as zeros. Of the eight orders four are counted: two
  // on 12-30, one on 12-31 and one on 01-13.
  std::vector<int> expected(15, 0);
  expected[0] = 2;
  expected[1] = 1;
  expected[14] = 1;
  EXPECT_EQ(counts, expected);
}

}  // namespace
}  // namespace rovanta
