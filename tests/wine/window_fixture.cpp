/*
 * Drives the program under Wine for one test case and checks what it shows and writes. Setup gives
 * the case its own folder with a fresh save; the case then starts the program and waits for its
 * window. Input goes through the shared X session gX, after a wait for the window to take the
 * keys. What the controls show comes from a reader program run anew for each look, and conditions
 * are polled until they hold or time runs out. A wait that fails takes a numbered screenshot
 * before it reports.
 */
#include "wine/window_fixture.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace winetest {

Bytes Original() {
  Bytes data(10000);
  // The step 7 shares no factor with 256, so each byte value turns up once in every 256 bytes: 3,
  // 10, 17 and so on. A write to a wrong place therefore nearly always shows up in a comparison.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>((i * 7 + 3) % 256);
  // These are Record(2, tab) for tabs 0, 1, 3 and 4. For tab 1, 168 + 1356 * 2 + 24 * 6 = 3024. A
  // change to Record's numbers must be carried over here.
  for (std::size_t record : {2880, 3024, 3000, 2928}) {
    int n = 1;
    // The positions repeat kFieldPositions in the same order, so the edit boxes read 1 to 7 from
    // first to last.
    for (std::size_t position : {8, 0, 1, 4, 6, 9, 11}) data[record + position] = static_cast<uint8_t>(n++);
  }
  return data;
}

bool StatusNamesFile(const std::string& status, const std::string& file) {
  const std::string path = ZPath(file);
  if (status.find(path) != std::string::npos) return true;
  const auto name = path.rfind('\\');
  // The test for 0 keeps name - 1 below from wrapping round. A shortened text must still hold the
  // drive's start to count.
  if (name == std::string::npos || name == 0 || status.find("Z:\\") == std::string::npos) return false;
  const auto folder = path.rfind('\\', name - 1);
  // Both tails begin with their backslash. For Z:\a\b\savedata.dat the text may end in
  // "…\savedata.dat" or "…\b\savedata.dat"; a cut in the middle of a folder's name does not match.
  return status.ends_with("…" + path.substr(name)) ||
         (folder != std::string::npos && status.ends_with("…" + path.substr(folder)));
}

void WineWindow::SetUp() {
  // A fatal failure here leaves SetUp at once, and GoogleTest then skips the case's body but still
  // runs TearDown.
  ASSERT_TRUE(gX) << "no session";
  name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // The folder is named after the case alone, so two cases of the same name would share their
  // files.
  data = kWork + "/data/" + name;
  fs::create_directories(data);
  WriteFile(data + "/savedata.dat", original);
  // The program's own keys go, and 96 dots per inch, whatever an earlier
  // case or run that stopped midway left.
  ImportRegistry({"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\QOR]", "[-HKEY_CURRENT_USER\\SOFTWARE\\QOR]",
                  "[HKEY_CURRENT_USER\\Control Panel\\Desktop]", "\"LogPixels\"=-"});
}

// After a case that passed, the Wine server keeps running for the next one, which saves starting
// it again.
void WineWindow::TearDown() {
  if (!HasFailure()) return;
  // The picture has to come first: killing the server takes the windows with it.
  Shot("failed");
  // Whatever the case left open goes with its server; a new one serves
  // the next case.
  Sh("exec wineserver -k 2>/dev/null");
  // The server started here stays for 30 seconds after its last client has gone.
  Sh("exec wineserver -p30");
}

Process WineWindow::Start(const std::vector<std::string>& args, const std::string& exe) {
  // The shell takes "wine" as $0, so "$@" is exe and its arguments, passed on without another
  // round of quoting. With exec, wine takes the shell's place, and the Process waits for wine
  // itself.
  std::vector<std::string> argv = {"sh", "-c", "exec wine \"$@\" </dev/null >>" + Shell(kWork + "/program.log") + " 2>&1",
                                   "wine", exe};
  argv.insert(argv.end(), args.begin(), args.end());
  return Process(argv, {}, data);
}

Window WineWindow::Editor(const std::string& loaded) {
  const Window w = WaitWindow(kEditor, 60s);
  // A window can be on the screen before its controls are made or the file is loaded. All seven
  // buttons, the foreground and, when given, the file's name must be seen in the same poll.
  Until([&] {
    const auto bounds = Lines(Wine({kReadWidgets, "ヴェルノア", "--bounds"}).out);
    return std::count_if(bounds.begin(), bounds.end(), [](const std::string& l) { return l.rfind("button ", 0) == 0; }) == 7 &&
           Foreground() == "ヴェルノア" && (loaded.empty() || StatusNamesFile(Read().status, loaded));
  },
        "the editor is not ready" + (loaded.empty() ? std::string() : " with " + loaded));
  return w;
}

int WineWindow::WaitExit(Process& p, std::chrono::milliseconds timeout) {
  const auto code = p.Wait(timeout);
  if (!code) Fail("a program did not end");
  // This relies on Fail not returning, as there is no exit code to read after a timeout.
  // WaitWindow relies on it in the same way.
  return *code;
}

Window WineWindow::WaitWindow(const std::string& title, std::chrono::milliseconds timeout) {
  const auto w = gX->WaitWindow(0, title, timeout);
  if (!w) {
    Shot("missing");
    Fail("no window '" + title + "'");
  }
  return *w;
}

void WineWindow::WaitGone(Window w) {
  if (!gX->WaitGone(w, 30s)) {
    Shot("still-open");
    Fail("window '" + gX->Title(w) + "' is still open");
  }
}

// The condition is called again and again, so it must be harmless to repeat. The text in what is
// built by the caller before the first poll.
void WineWindow::Until(const std::function<bool()>& condition, const std::string& what, std::chrono::milliseconds timeout) {
  if (!WaitFor(condition, timeout)) {
    Shot("not-so");
    Fail(what);
  }
}

void WineWindow::Shot(const std::string& what) {
  // The counter is shared with ShotWindow and starts anew with each case, so names sort in the
  // order taken: TheAboutBoxsCreditsScroll-1-about.png, then -2-about-window.png.
  Sh("exec import -window root " + Shell(kWork + "/screens/" + name + "-" + std::to_string(++shots) + "-" + what + ".png") +
     " 2>/dev/null");
}

void WineWindow::ShotWindow(Window w, const std::string& what) {
  Sh("exec import -window " + std::to_string(w) + " " +
     Shell(kWork + "/screens/" + name + "-" + std::to_string(++shots) + "-" + what + ".png") + " 2>/dev/null");
}

void WineWindow::Click(Window w, int x, int y) {
  Focus(w);
  if (!gX->Click(w, x, y)) Fail("xdotool could not click");
}

std::string WineWindow::Foreground() {
  const auto lines = Lines(Wine({kReadWidgets, "--foreground"}).out);
  // "foreground " is 11 characters long. An empty result stands for no answer as well as for a
  // window without a title.
  return !lines.empty() && lines[0].rfind("foreground ", 0) == 0 ? lines[0].substr(11) : "";
}

void WineWindow::Focus(Window w) {
  const std::string title = gX->Title(w);
  gX->Focus(w);
  // The X server's focus and Wine's foreground window change at different moments, and keys sent
  // in between could go elsewhere. Windows are compared by title, so two with the same title
  // cannot be told apart here.
  Until([&] { return Foreground() == title; }, "'" + title + "' does not take the keys (they go to '" + Foreground() + "')");
}

void WineWindow::Keys(Window w, const std::string& keys) {
  Focus(w);
  gX->Key(w, keys, 40);
}

void WineWindow::Type(Window w, const std::string& text) {
  Focus(w);
  gX->Type(w, text, 30);
}

void WineWindow::Replace(Window editor, int n, const std::string& text) {
  // End and then shift+Home selects the whole line wherever the caret was, and the typed text
  // takes the place of the selection.
  Keys(editor, "End shift+Home");
  Type(editor, text);
  // n does not choose the box that is typed into, only the one checked; the caller must have put
  // the focus there. The wait also keeps later steps from running ahead of the typing.
  ShowsEdit(n, text);
}

Shown WineWindow::Read(const std::string& title) {
  Shown s;
  // Each line starts with a word that tells its kind, and lines of other kinds are passed over.
  // Without a tab or radio line the value stays at -2, which no real choice equals.
  for (const auto& line : Lines(Wine({kReadWidgets, title}).out)) {
    if (line.rfind("edit ", 0) == 0) s.edits.push_back(line.substr(5));
    else if (line.rfind("tab ", 0) == 0) s.tab = std::stoi(line.substr(4));
    else if (line.rfind("radio ", 0) == 0) s.radio = std::stoi(line.substr(6));
    else if (line.rfind("status ", 0) == 0) s.status = line.substr(7);
    else if (line.rfind("list ", 0) == 0) {
      // A "list" line opens a new list, and the "line" entries after it belong to that list, so
      // chosen and lists keep the same length and order.
      s.chosen.push_back(std::stoi(line.substr(5)));
      s.lists.emplace_back();
    } else if (line.rfind("line ", 0) == 0 && !s.lists.empty()) s.lists.back().push_back(line.substr(5));
  }
  return s;
}

std::string WineWindow::Describe(const Shown& s) {
  std::string d = "tab " + std::to_string(s.tab) + ", radio " + std::to_string(s.radio) + ", edits";
  for (const auto& e : s.edits) d += " '" + e + "'";
  return d + ", status '" + s.status + "'";
}

void WineWindow::ShowsRecord(int slot, int tab, const Bytes& file) {
  Shown want;
  want.tab = tab;
  want.radio = slot;
  // The fields are signed bytes: a stored 200 is expected as "-56". at() throws when the file is
  // too short for the record.
  for (std::size_t p : kFieldPositions) want.edits.push_back(std::to_string(static_cast<int8_t>(file.at(Record(slot, tab) + p))));
  Shown got;
  Until([&] {
    got = Read();
    return got.tab == want.tab && got.radio == want.radio && got.edits == want.edits;
  }, "the controls show " + Describe(got) + ", not " + Describe(want));
}

void WineWindow::ShowsTab(int tab) {
  Shown got;
  Until([&] { return (got = Read()).tab == tab; }, "the tab strip shows tab " + std::to_string(got.tab) + ", not " + std::to_string(tab));
}

void WineWindow::ShowsEdit(int n, const std::string& text) {
  Shown got;
  Until([&] {
    got = Read();
    // n counts from 1. The size is tested first because a reading may come back with fewer boxes,
    // or none.
    return static_cast<int>(got.edits.size()) >= n && got.edits[static_cast<std::size_t>(n - 1)] == text;
  }, "edit box " + std::to_string(n) + " does not show '" + text + "': " + Describe(got));
}

void WineWindow::StatusNames(const std::string& file) {
  Shown got;
  Until([&] { return StatusNamesFile((got = Read()).status, file); },
        "the status bar says '" + got.status + "', not " + ZPath(file));
}

std::string WineWindow::MessageText(const std::string& title) {
  std::string text;
  // Several text lines are joined with nothing between them, so a phrase searched for may run
  // across two of them.
  for (const auto& line : Lines(Wine({kReadWidgets, title, "text"}).out))
    if (line.rfind("text ", 0) == 0) text += line.substr(5);
  return text;
}

std::vector<std::string> WineWindow::ButtonsOf(const std::string& title) {
  std::vector<std::string> buttons;
  for (const auto& line : Lines(Wine({kReadWidgets, title, "text"}).out))
    if (line.rfind("button ", 0) == 0 || line.rfind("default ", 0) == 0) buttons.push_back(line);
  return buttons;
}

void WineWindow::Answer(const std::string& title, const std::string& key, const std::string& shot, const std::string& says,
                        const std::vector<std::string>& buttons) {
  // The title is a pattern here, while the reader program is given the real title, which is why
  // gX->Title(box) is used below.
  const Window box = WaitWindow(title);
  Shot(shot);
  if (!says.empty()) {
    std::string text;
    Until([&] { return (text = MessageText(gX->Title(box))).find(says) != std::string::npos; },
          "the box '" + gX->Title(box) + "' says '" + text + "', not '" + says + "'");
  }
  if (!buttons.empty()) {
    std::vector<std::string> shown;
    // WaitFor is used in place of Until so that the failure message can be put together
    // afterwards, from the last buttons read.
    if (!WaitFor([&] { return (shown = ButtonsOf(gX->Title(box))) == buttons; }, 30s)) {
      std::string list;
      for (const auto& b : shown) list += " '" + b + "'";
      // A condition that is never true, with no time to wait, goes straight to Until's screenshot
      // and failure.
      Until([] { return false; }, "the box '" + gX->Title(box) + "' has the buttons" + list, 0ms);
    }
  }
  Keys(box, key);
  // Waiting for the box to go lets a following Answer with the same title find the next box and
  // not this one.
  WaitGone(box);
}

void WineWindow::Question(const std::string& keys) {
  Answer("^書き込みの確認$", keys, "question", "まだ書き込んでいない変更があります",
         {"default 書き込む", "button 書き込まない", "button キャンセル"});
}

void WineWindow::OutsideChange(const std::string& keys, const std::string& shot) {
  Answer("^ファイルが書き換えられています$", keys, shot, "ほかのプログラム",
         {"default 重ねて書き込む", "button 読み込み直す", "button キャンセル"});
}

void WineWindow::ExpectSaved(const std::string& file, const Bytes& base, const std::vector<std::pair<std::size_t, int>>& changes) {
  Bytes expected = base;
  // A negative value is stored as its byte, -1 as 255. at() throws for a position outside the
  // base.
  for (const auto& [position, value] : changes) expected.at(position) = static_cast<uint8_t>(value);
  const Bytes saved = ReadFile(data + "/" + file);
  // A different length ends the check here, before the loop could read past the shorter of the
  // two.
  ASSERT_EQ(saved.size(), expected.size()) << file;
  for (std::size_t i = 0; i < saved.size(); ++i)
    EXPECT_EQ(int(saved[i]), int(expected[i])) << file << ": byte " << i;
}

void WineWindow::CheckAtt(const std::string& file, int value) {
  Bytes expected = original;
  expected[kAtt] = static_cast<uint8_t>(value);
  EXPECT_TRUE(ReadFile(data + "/" + file) == expected) << file << " is not the original with Att " << value;
}

void WineWindow::WriteAtt(Window editor, int value, const std::string& shot) {
  Click(editor, kEditX, EditY(3));
  // Row 3 holds the fourth box, because Vitality has two boxes in row 2.
  Replace(editor, 4, std::to_string(value));
  Click(editor, kButtonX, ButtonY(kWrite));
  Answer("^saveedit$", "Return", shot, "データを書き換えました");
}

void WineWindow::Copies(const std::vector<std::string>& folders) {
  for (const auto& f : folders) {
    fs::create_directories(data + "/" + f);
    WriteFile(data + "/" + f + "/savedata.dat", original);
  }
}

std::optional<std::array<long, 4>> WineWindow::Placement(const std::string& key) {
  for (const char* root : {"HKLM", "HKCU"}) {
    const auto r = Wine({"reg", "query", std::string(root) + "\\SOFTWARE\\QOR\\TARVOSEL\\" + key});
    // Only a failed query moves on to HKCU. A key found under HKLM with a value missing gives
    // nullopt without a look at HKCU.
    if (r.exitCode != 0) continue;
    std::map<std::string, long> values;
    for (const auto& line : Lines(r.out)) {
      std::istringstream words(line);
      std::string value, type, number;
      // Other lines of the output, such as the key's own name, lack the three words or the type
      // and drop out.
      if (words >> value >> type >> number && type == "REG_DWORD") {
        const long v = std::stol(number, nullptr, 16);
        // The registry holds 32 unsigned bits, the placement signed ones: 0x80000000 becomes
        // -2147483648 and 0x7fffffff stays 2147483647. This needs a long wider than 32 bits.
        values[value] = v >= (1L << 31) ? v - (1L << 32) : v;
      }
    }
    for (const char* k : {"Top", "Left", "Width", "Height"})
      if (!values.count(k)) return std::nullopt;
    return std::array<long, 4>{values["Top"], values["Left"], values["Width"], values["Height"]};
  }
  return std::nullopt;
}

std::vector<std::uint32_t> WineWindow::Settled(Window w, int x, int y, int width, int height) {
  auto pixels = gX->SettledPixels(w, x, y, width, height, 30s);
  if (pixels.empty()) Fail("the window is never still");
  return pixels;
}

void WineWindow::ExpectScaled(Window editor, int scale, const std::string& shot) {
  struct Control {
    std::string kind;
    int x, y, w, h;
    bool operator==(const Control&) const = default;
  };
  // Places at scale 1, in client coordinates. At scale 2 the first button is expected at 768,32
  // with a size of 274 x 50.
  std::vector<Control> designed;
  for (int i = 0; i < 7; ++i) designed.push_back({"button", 384, 16 + 40 * i, 137, 25});
  for (int i = 0; i < 6; ++i) designed.push_back({"edit", 16 + 136, 64 + 56 + 32 * i, 57, 23});
  // The right Vitality box: 64 + 88 = 152 is also the height of the second box in the column
  // above.
  designed.push_back({"edit", 16 + 240, 64 + 88, 57, 23});
  designed.push_back({"group", 16, 8, 353, 41});
  designed.push_back({"tab", 16, 64, 353, 257});
  std::vector<Control> controls;
  std::string problems;
  // Every poll reads the controls and takes the picture afresh, so a window still being laid out
  // or drawn gets another chance. Both collections are emptied first, or old problems would keep
  // the condition false.
  Until([&] {
    controls.clear();
    problems.clear();
    int clientW = 0, clientH = 0;
    for (const auto& line : Lines(Wine({kReadWidgets, "ヴェルノア", "--bounds"}).out)) {
      std::istringstream words(line);
      Control c;
      if (!(words >> c.kind)) continue;
      if (c.kind == "client") words >> clientW >> clientH;
      else if (words >> c.x >> c.y >> c.w >> c.h) controls.push_back(c);
    }
    if (clientW != 539 * scale || clientH != 350 * scale)
      problems += "client " + std::to_string(clientW) + " x " + std::to_string(clientH) + "; ";
    // Each designed control needs an exact match in kind, place and size. Further controls are
    // allowed here, and their captions are still checked below.
    for (const Control& d : designed)
      if (std::find(controls.begin(), controls.end(), Control{d.kind, d.x * scale, d.y * scale, d.w * scale, d.h * scale}) ==
          controls.end())
        problems += d.kind + " " + std::to_string(d.x) + "," + std::to_string(d.y) + " is not at its place; ";
    // Control places index straight into the picture, so both must count from the same corner of
    // the window.
    const xtest::Screenshot picture(*gX, editor, kWork + "/screens/" + name + "-scaled.xwd");
    for (const Control& c : controls) {
      if (c.kind != "button" && c.kind != "label" && c.kind != "radio") continue;
      // A button's own border is dark enough to pass for text, so a strip along each side is left
      // out.
      const int inset = c.kind == "button" ? 3 * scale : 0;
      const int x0 = c.x + inset, x1 = c.x + c.w - inset, y0 = c.y + inset, y1 = c.y + c.h - inset;
      std::vector<int> columns;
      // One dark pixel is enough to note a column, and columns are noted from left to right, so
      // front and back are the caption's ends. For a button at 384, 137 wide, at scale 1, x0 is
      // 387 and x1 is 518: the caption must lie within 388 to 516. Labels and radio buttons are
      // tested at the right edge only.
      for (int cx = std::max(x0, 0); cx < std::min(x1, picture.Width()); ++cx)
        for (int cy = std::max(y0, 0); cy < std::min(y1, picture.Height()); ++cy)
          if (picture.Brightness(cx, cy) < 110) {
            columns.push_back(cx);
            break;
          }
      const std::string at = c.kind + " at " + std::to_string(c.x) + "," + std::to_string(c.y);
      if (columns.empty()) problems += at + ": no caption; ";
      else if ((c.kind == "button" && columns.front() <= x0) || columns.back() >= x1 - 1)
        problems += at + ": its caption " + std::to_string(columns.front()) + ".." + std::to_string(columns.back()) +
                    " reaches its edge; ";
    }
    return problems.empty();
  }, "at scale " + std::to_string(scale) + " the controls are not where the layout puts them, or a caption is cut: " +
         problems);
  fs::remove(kWork + "/screens/" + name + "-scaled.xwd");
  ShotWindow(editor, shot);
}

}  // namespace winetest
