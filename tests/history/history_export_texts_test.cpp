// The exports write the texts as the database holds them: a character code page 936 has no
// byte for (a file another tool added to, a buyer name of a newer marketplace page) reaches the
// CSV and the spreadsheet whole.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "history/history_table.h"
#include "history/history_xlsx.h"
#include "support/python_readers.h"
#include "support/temp_dir.h"
#include "text/charset.h"

namespace rovanta {
namespace {

using test::TempDir;

TEST(HistoryExports, TextsReachTheExportsAsStored) {
  TempDir dir;
  RatingHistory history;
  ASSERT_TRUE(history.Use(dir.path(), Utf8ToLocal("星河小铺")));
  const std::string path = history.Path();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // 😀 and 𠀀 lie outside code page 936; ㈠ and € inside it.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO ratings (time, account, order_no, buyer, list, score, review, source, result,"
                         " reason, rule, sent) VALUES ('2026-12-30 08:00:00', '星河小铺', '3188000000000000001', '😀小铺',"
                         " '超级列表框1', '1', '𠀀好评㈠€', '双击', '失败', '原因😀', '手动',"
                         " '𠀀好评㈠€')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  const std::string csv = HistoryCsv(history, {});
  EXPECT_NE(csv.find("\r\n2026-12-30 08:00:00,3188000000000000001,😀小铺,好评,双击,失败：原因😀,𠀀好评㈠€,手动,𠀀好评㈠€\r\n"),
            std::string::npos)
      << csv;

  const std::string file = dir.File("history.xlsx");
  ASSERT_TRUE(WriteHistoryXlsx(history, {}, file));
  const std::string out = test::RunPython(test::kReadXlsx, file);
  const QJsonArray row = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object()["rows"].toArray()[1].toArray();
  EXPECT_EQ(row[2].toObject()["value"].toString().toStdString(), "😀小铺") << out;
  EXPECT_EQ(row[5].toObject()["value"].toString().toStdString(), "失败：原因😀") << out;
  EXPECT_EQ(row[6].toObject()["value"].toString().toStdString(), "𠀀好评㈠€") << out;
  EXPECT_EQ(row[8].toObject()["value"].toString().toStdString(), "𠀀好评㈠€") << out;
}

}  // namespace
}  // namespace rovanta
