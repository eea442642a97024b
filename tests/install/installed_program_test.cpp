// The program directory that `cmake --install` lays out: it holds the executable, a desktop entry
// naming it and our icon; made read-only (as under /opt), the engine run from it on the sandbox
// keeps the seller's changes in the data directory across a restart and leaves every file beside
// the executable as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <map>
#include <thread>
#include <unistd.h>

#include "account/account_profile.h"
#include "config/account_dir.h"
#include "config/config_window.h"
#include "config/program_dir.h"
#include "support/child_process.h"
#include "support/orders_fixture.h"
#include "platform/atomic_file.h"
#include "platform/cookie_store.h"
#include "platform/http_requester.h"
#include "rating/rating_commands.h"
#include "support/file_rights.h"
#include "support/sandbox_process.h"
#include "support/temp_dir.h"
#include "test_paths.h"

namespace rovanta {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// `cmake --install` of this build into prefix; false when it failed.
bool InstallInto(const std::string& prefix, const std::string& log) {
  const std::string command = std::string("'") + ROVANTA_CMAKE_COMMAND + "' --install '" + test::kBinaryDir +
                              "' --prefix '" + prefix + "' > '" + log + "' 2>&1";
  return std::system(command.c_str()) == 0;
}

std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    all[e.path().string()] = e.is_regular_file() ? TempDir::Read(e.path().string()) : "<dir>";
  }
  return all;
}

// "Key=value" of a desktop entry's main group.
std::string EntryValue(const std::string& entry, const std::string& key) {
  const size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + key.size() + 2;
  return entry.substr(from, entry.find('\n', from) - from);
}

class InstalledProgramTest : public test::ShellFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InstallInto(prefix, root.File("install.log"))) << TempDir::Read(root.File("install.log"));
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(prefix, ec)) {
      if (e.is_directory()) ::chmod(e.path().c_str(), 0755);
    }
    ::chmod(prefix.c_str(), 0755);
  }

  // One run of the engine from the installed directory: start-up, then the seller's login.
  void StartRun(Shell& s, CookieStore& cookies) {
    SetUpProgramFiles(s, prefix, data, ProcessStartTime());
    s.services = shell.services;
    HttpOptions options;
    options.extraCaFile = s.endpoints.caFile;
    s.globals.HttpRequester = std::make_shared<HttpRequester>(cookies, options);
    sb->LogInto(cookies);
    HttpRequester& r = *s.globals.HttpRequester;
    r.Open("get", sb->Url(test::SandboxHost::kHome, "/my_taobao.htm"));
    r.Send();
    ReadAccountProfile(s, r.ResponseBody());
  }

  TempDir root;
  std::string prefix = root.File("rovanta");
  std::string data = root.File("home/.local/share/rovanta");
  std::unique_ptr<test::SandboxProcess> sb;
};

TEST_F(InstalledProgramTest, LaysOutARunnableProgramDirectoryWithItsDesktopEntryAndIcon) {
  struct stat st {};
  ASSERT_EQ(::stat((prefix + "/rovanta").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  const std::string entry = TempDir::Read(prefix + "/rovanta.desktop");
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
  EXPECT_EQ(EntryValue(entry, "Type"), "Application");
  EXPECT_EQ(EntryValue(entry, "Exec"), prefix + "/rovanta");
  const std::string icon = EntryValue(entry, "Icon");
  EXPECT_EQ(icon, prefix + "/rovanta.svg");
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const std::string png = prefix + "/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                            "/apps/rovanta.png";
    const QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(size, size)) << png;
  }

  // What a launcher shows for the entry at 48 px: the icon it names, drawn by Qt.
  QLabel shown;
  shown.setFixedSize(48, 48);
  shown.setPixmap(QIcon(QString::fromStdString(icon)).pixmap(48, 48));
  const QImage shot = shown.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(48, 48));
  const QColor ground = shot.pixelColor(6, 24);  // the orange square beside the bag
  const QColor bag = shot.pixelColor(13, 36);    // the white bag left of the star
  EXPECT_GT(ground.red(), 180);
  EXPECT_LT(ground.blue(), 100);
  EXPECT_GT(bag.blue(), 220);
  fs::create_directories(ROVANTA_ARTEFACTS);
  EXPECT_TRUE(shot.save(QStringLiteral(ROVANTA_ARTEFACTS "/desktop_icon_48.png")));
}

TEST_F(InstalledProgramTest, ReadOnlyProgramDirectoryKeepsTheSellersChangesInTheDataDirectory) {
  sb = test::SandboxProcess::Start();
  ASSERT_TRUE(sb);
  const std::string nick = sb->SellerNick();
  const std::string order = "3188000000001234567";
  // A directory the seller used before it was made read-only: its settings come along once.
  TempDir::Write(prefix + "/" + nick + "_好评 .TXT", Local("老顾客好评"));
  fs::create_directories(data);
  fs::copy_file(sb->EndpointsIni(), data + "/endpoints.ini");  // the installation's, in the data directory
  const std::map<std::string, std::string> installed = Contents(prefix);
  for (const auto& [path, bytes] : installed) {
    if (bytes == "<dir>") {
      ASSERT_EQ(::chmod(path.c_str(), 0555), 0);
    }
  }
  ASSERT_EQ(::chmod(prefix.c_str(), 0555), 0);
  test::PermissionsBind bind;  // for root too, the mode now binds
  ASSERT_FALSE(DirectoryTakesNewFiles(prefix));
  ASSERT_TRUE(sb->SetFault(test::SandboxTarget::kQuery, "empty"));  // the lists are not the point here

  {
    Shell run;
    CookieStore cookies;
    StartRun(run, cookies);
    ASSERT_EQ(run.globals.SellerNick, Local(nick));
    EXPECT_EQ(run.globals.GeneralGoodReview, Local("老顾客好评"));
    EXPECT_EQ(run.globals.AutoRateDays, 5);
    ConfigWindowModel window;
    OnConfigWindowCreated(run, window);
    EXPECT_EQ(window.filesLocation.Caption(), Local("帐号文件位置：") + data);
    window.编辑框5.Input("2");
    On按钮13Clicked(run, window);
    window.编辑框1.Input(order);
    window.编辑框2.Input(Local("不按约定付款"));
    On按钮12Clicked(run, window);
    EXPECT_EQ(window.saveFailure.Caption(), "");
    EXPECT_EQ(window.编辑框1.Text(), "");
    EXPECT_EQ(run.globals.AutoRateDays, 2);
  }

  // The next start of the same installation.
  Shell next;
  CookieStore cookies;
  StartRun(next, cookies);
  EXPECT_EQ(next.globals.AutoRateDays, 2);
  EXPECT_EQ(BadReviewFor(next, order), Local("不按约定付款"));
  ConfigWindowModel window;
  OnConfigWindowCreated(next, window);
  EXPECT_EQ(window.编辑框5.Text(), "2");
  window.编辑框1.Input(order);
  On按钮11Clicked(next, window);
  EXPECT_EQ(window.编辑框2.Text(), Local("不按约定付款"));

  EXPECT_EQ(TempDir::Read(data + "/Conifg.ini"), "[" + Local(nick) + "]\r\n" + Local("自动评价时间") + "=2\r\n");
  EXPECT_TRUE(fs::exists(data + "/" + nick + ".ini"));
  EXPECT_EQ(Contents(prefix), installed);
}

// The installed executable itself, started from its read-only directory, finds the installation
// settings in the data directory and opens the marketplace's login page; it writes nothing
// beside itself.
TEST_F(InstalledProgramTest, InstalledExecutableRunsFromItsReadOnlyDirectory) {
  sb = test::SandboxProcess::Start();
  ASSERT_TRUE(sb);
  fs::create_directories(data);
  fs::copy_file(sb->EndpointsIni(), data + "/endpoints.ini");
  const std::map<std::string, std::string> installed = Contents(prefix);
  ASSERT_EQ(::chmod(prefix.c_str(), 0555), 0);

  std::string program = prefix + "/rovanta";
  std::vector<std::string> args;
  if (::geteuid() == 0) {  // root ignores the mode unless its override is gone
    args = {"--bounding-set", "-dac_override,-dac_read_search", "--", program};
    program = "/usr/bin/setpriv";
  }
  test::ChildProcess child;
  ASSERT_TRUE(child.Start(program, args,
                          {{"XDG_DATA_HOME", root.File("home/.local/share")},
                           {"XDG_CONFIG_HOME", root.File("config")},
                           {"QT_QPA_PLATFORM", "offscreen"}},
                          root.File("program.log"), "/"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool onLoginPage = false;
  while (!onLoginPage && child.Running() && std::chrono::steady_clock::now() < deadline) {
    onLoginPage = !sb->RequestsTo("login", "/member/login.jhtml").empty();
    if (!onLoginPage) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(onLoginPage) << TempDir::Read(root.File("program.log"));
  EXPECT_TRUE(child.Running());
  child.Kill();
  EXPECT_EQ(Contents(prefix), installed);
}

// What a shell command writes on its standard output.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    ::pclose(pipe);
  }
  return out;
}

// The entry's Exec value read as a launcher reads it: the string value's escapes first, then
// "%%" for "%", then the quoting, which follows the shell's double quotes (here sh parses it).
std::string ExecPathAsLaunched(const std::string& exec) {
  std::string value;
  for (size_t i = 0; i < exec.size(); ++i) {
    if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\') ++i;
    value += exec[i];
  }
  for (size_t at = value.find("%%"); at != std::string::npos; at = value.find("%%", at + 1)) value.erase(at, 1);
  std::string quoted;
  for (char c : "printf %s " + value) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return CommandOutput("sh -c '" + quoted + "'");
}

// Installed where a directory's name holds characters the entry format reserves, the menu entry
// still starts the installed program: Exec is quoted as the format asks, Icon stays a plain path.
TEST(InstalledDesktopEntry, ExecIsQuotedWhereThePathNeedsIt) {
  struct Case {
    const char* what;
    const char* dir;
    bool quoted;
  };
  const Case cases[] = {
      {"a plain path", "rovanta", false},
      {"a space", "my programs/rovanta", true},
      // (cmake --install itself cannot install under a name holding '"' or '\')
      {"a dollar, a backquote and brackets", "a$b`c (d)/rovanta", true},
      {"a percent sign", "100%/rovanta", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    const std::string prefix = root.File(c.dir);
    ASSERT_TRUE(InstallInto(prefix, root.File("install.log"))) << TempDir::Read(root.File("install.log"));
    const std::string entry = TempDir::Read(prefix + "/rovanta.desktop");
    const std::string exec = EntryValue(entry, "Exec");
    EXPECT_EQ(!exec.empty() && exec.front() == '"', c.quoted) << exec;
    const std::string launched = ExecPathAsLaunched(exec);
    EXPECT_EQ(launched, prefix + "/rovanta") << exec;
    EXPECT_EQ(::access(launched.c_str(), X_OK), 0) << launched;
    EXPECT_EQ(EntryValue(entry, "Icon"), prefix + "/rovanta.svg");
    EXPECT_EQ(EntryValue(entry, "Categories"), "Office;");
  }
}

// The installed executable carries Debian's hardening: a stack protector, _FORTIFY_SOURCE's
// checked calls, full RELRO (a read-only GOT after start: GNU_RELRO and BIND_NOW) and PIE, as
// readelf shows them.
TEST(InstalledExecutable, CarriesDebiansHardening) {
  TempDir root;
  const std::string prefix = root.File("rovanta");
  ASSERT_TRUE(InstallInto(prefix, root.File("install.log"))) << TempDir::Read(root.File("install.log"));
  const std::string exe = prefix + "/rovanta";
  const auto readelf = [&](const std::string& options) {
    return CommandOutput("readelf -W " + options + " '" + exe + "' 2>&1");
  };
  const std::string dynamic = readelf("-d");
  const std::string segments = readelf("-l");
  const std::string symbols = readelf("--dyn-syms");
  ASSERT_NE(dynamic.find("NEEDED"), std::string::npos) << dynamic;
  EXPECT_NE(segments.find("GNU_RELRO"), std::string::npos);
  EXPECT_TRUE(dynamic.find("BIND_NOW") != std::string::npos || dynamic.find("Flags: NOW") != std::string::npos)
      << dynamic;
  EXPECT_NE(dynamic.find("PIE"), std::string::npos) << dynamic;
  EXPECT_NE(symbols.find("__stack_chk_fail"), std::string::npos);
  EXPECT_NE(symbols.find("_chk@"), std::string::npos) << "no checked call of _FORTIFY_SOURCE";
}

}  // namespace
}  // namespace rovanta
