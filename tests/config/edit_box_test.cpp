// An edit at the caret: a box at its limit refuses the keystroke, a paste inserts what fits.
#include <gtest/gtest.h>

#include <string>

#include "config/config_window.h"
#include "text/system_texts.h"

namespace rovanta {
namespace {

TEST(EditBoxReplace, InsertsAtTheCaretOnlyWhatFitsBesideTheKeptText) {
  const std::string zhong = Local("中");  // two bytes
  const std::string x253(253, 'x');
  struct Case {
    const char* name;
    EditBox ConfigWindowModel::*box;
    std::string before, typed, after;
    std::string text;  // held afterwards
    size_t caret;
  };
  const Case cases[] = {
      {"days full: a digit typed after the first is refused", &ConfigWindowModel::编辑框5, "1", "4", "23", "123", 1},
      {"days with room: the digit goes in at the caret", &ConfigWindowModel::编辑框5, "1", "4", "3", "143", 2},
      {"days: a paste inserts what fits, at the caret", &ConfigWindowModel::编辑框5, "1", "789", "", "178", 3},
      {"days: a paste over a selection replaces it", &ConfigWindowModel::编辑框5, "", "9", "", "9", 1},
      {"days: letters of a paste are dropped before the limit counts", &ConfigWindowModel::编辑框5, "1", "a2b3c4", "", "123", 3},
      {"review full: a letter typed in the middle is refused", &ConfigWindowModel::编辑框3, "ab", "c", x253, "ab" + x253, 2},
      {"review one byte short: a double-byte character is refused whole", &ConfigWindowModel::编辑框4, x253, zhong, "a",
       x253 + "a", 253},
      {"review: a line break needs two bytes", &ConfigWindowModel::编辑框3, x253, "\nz", "", x253 + "\r\n", 255},
      {"review: a paste is cut at a character, the tail kept", &ConfigWindowModel::编辑框2, "", zhong + zhong + zhong,
       std::string(249, 'y'), zhong + zhong + std::string(249, 'y'), 4},
      {"deleting keeps both sides", &ConfigWindowModel::编辑框3, "ab", "", "cd", "abcd", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigWindowModel w;
    EditBox& box = w.*c.box;
    EXPECT_EQ(box.Replace(c.before, c.typed, c.after), c.caret);
    EXPECT_EQ(box.Text(), c.text);
  }
}

TEST(EditBoxReplace, ALongerTextTheProgramSetIsKeptWhenTheUserDeletesInIt) {
  ConfigWindowModel w;
  const std::string stored(300, 'r');  // a review file may hold more than the box takes
  w.编辑框3.SetText(stored);
  w.编辑框3.Replace(stored.substr(0, 10), "", stored.substr(11));
  EXPECT_EQ(w.编辑框3.Text(), std::string(299, 'r'));
  w.编辑框3.Replace(stored.substr(0, 10), "s", stored.substr(11));
  EXPECT_EQ(w.编辑框3.Text(), std::string(299, 'r'));
}

}  // namespace
}  // namespace rovanta
