#include "shell/context_menu.h"

#include <gtest/gtest.h>

#include "support/fakes.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

class ContextMenuTest : public ::testing::Test {
 protected:
  ContextMenuTest() {
    shell.services.windows = &windows;
    shell.services.clipboard = &clipboard;
    for (const char* n : {"1003", "1002", "1001"}) shell.main.超级列表框1.InsertTop({n, "b"});
    for (const char* n : {"2002", "2001"}) shell.main.超级列表框2.InsertTop({n, "b"});
  }
  Shell shell;
  test::RecordingWindows windows;
  test::RecordingClipboard clipboard;
};

TEST_F(ContextMenuTest, NoSelectedRowShowsNoMenuAndKeepsActiveList) {
  shell.globals.ActiveListName = Local(txt::kList1Name);
  On超级列表框2ContextMenu(shell);
  EXPECT_EQ(windows.menusShown, 0);
  EXPECT_EQ(shell.globals.ActiveListName, Local(txt::kList1Name));
}

TEST_F(ContextMenuTest, MenuNamesItsListAndCopyTakesFromThatList) {
  shell.main.超级列表框1.SelectOnly(0);
  shell.main.超级列表框2.SelectOnly(1);
  On超级列表框2ContextMenu(shell);
  EXPECT_EQ(windows.menusShown, 1);
  EXPECT_EQ(shell.globals.ActiveListName, Local(txt::kList2Name));

  On复制订单号Chosen(shell);
  EXPECT_EQ(clipboard.texts, std::vector<std::string>{"2002"});
  EXPECT_EQ(shell.main.状态条1.Text(1), "2002" + Local(" 复制成功"));
  EXPECT_EQ(shell.main.状态条1.Text(0), Local(txt::kStatusPart0));
}

TEST_F(ContextMenuTest, CopyWithSeveralSelectedRowsDoesNothing) {
  shell.main.超级列表框1.SetSelected(0, true);
  shell.main.超级列表框1.SetSelected(2, true);
  On超级列表框1ContextMenu(shell);
  EXPECT_EQ(windows.menusShown, 1);
  On复制订单号Chosen(shell);
  EXPECT_TRUE(clipboard.texts.empty());
  EXPECT_EQ(shell.main.状态条1.Text(1), "");
}

TEST_F(ContextMenuTest, CopyWithUnknownActiveListDoesNothing) {
  shell.main.超级列表框1.SelectOnly(1);
  for (std::string name : {std::string(), std::string("other")}) {
    shell.globals.ActiveListName = name;
    On复制订单号Chosen(shell);
  }
  EXPECT_TRUE(clipboard.texts.empty());
}

TEST_F(ContextMenuTest, StatusTextIsOrderNumberBlankThenCopied) {
  shell.main.超级列表框1.SelectOnly(1);
  On超级列表框1ContextMenu(shell);
  On复制订单号Chosen(shell);
  EXPECT_EQ(shell.main.状态条1.Text(1), "1002 \xB8\xB4\xD6\xC6\xB3\xC9\xB9\xA6");
}

}  // namespace
}  // namespace rovanta
