// The open-file dialog. In a desktop session where GTK can be loaded, the
// desktop's own chooser, which FLTK shows through GTK loaded at run time
// (the program never depends on GTK). Elsewhere (a bare X server, as the
// tests run on, or a machine without GTK) FLTK's own chooser, with
// Japanese labels, only the dialog's own filter entries, the folder it is
// in above its list with a button up, and every part drawn at the scale.
// SAVEEDIT_FILE_DIALOG=own or =desktop chooses outright.
//
// FLTK matches file name patterns with regard to case, while save files
// copied from Windows are often called SAVEDATA.DAT: each letter of the
// dialog's patterns becomes a bracket of both cases ("[sS][aA]...").

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/fltk/backend.h"
#include "backends/fltk/opendialog.h"
#include "backends/fltk/scale.h"
#include "backends/fltk/x11props.h"
#include "backends/fltk/xerrors.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_File_Browser.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Browser_.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Tile.H>
#include <FL/fl_draw.H>
#include <FL/fl_ask.H>
#include <FL/filename.H>

namespace fltkbackend {

std::string CaseFreePattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      const char lower = static_cast<char>(c | 0x20), upper = static_cast<char>(c & ~0x20);
      out += '[';
      out += lower;
      out += upper;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

void SetJapaneseLabels() {
  Fl_File_Chooser::add_favorites_label = "お気に入りに追加";
  Fl_File_Chooser::all_files_label = "すべてのファイル (*)";
  Fl_File_Chooser::custom_filter_label = "パターンを指定...";
  Fl_File_Chooser::existing_file_label = "あるファイルを選んで下さい。";
  Fl_File_Chooser::favorites_label = "お気に入り";
  Fl_File_Chooser::filename_label = "ファイル名:";
  Fl_File_Chooser::filesystems_label = "ファイルシステム";
  Fl_File_Chooser::manage_favorites_label = "お気に入りの整理";
  Fl_File_Chooser::new_directory_label = "新しいフォルダの名前:";
  Fl_File_Chooser::new_directory_tooltip = "新しいフォルダを作ります";
  Fl_File_Chooser::preview_label = "プレビュー";
  Fl_File_Chooser::save_label = "保存";
  Fl_File_Chooser::show_label = "種類:";
  Fl_File_Chooser::hidden_label = "隠しファイル";
  fl_ok = "OK";
  fl_cancel = "キャンセル";
  fl_yes = "はい";
  fl_no = "いいえ";
  fl_close = "閉じる";
}

template <class W>
W* FindWidget(Fl_Group* group) {
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* child = group->child(i);
    if (auto* found = dynamic_cast<W*>(child)) return found;
    if (Fl_Group* inner = child->as_group())
      if (W* found = FindWidget<W>(inner)) return found;
  }
  return nullptr;
}

struct TFilterState {
  Fl_File_Chooser* chooser;
  Fl_File_Browser* list;
  std::vector<std::string> patterns;  // per choice entry, in FLTK's pattern syntax
};

void FilterChosen(Fl_Widget* widget, void* data) {
  auto* state = static_cast<TFilterState*>(data);
  const int entry = static_cast<Fl_Choice*>(widget)->value();
  if (entry < 0 || entry >= static_cast<int>(state->patterns.size())) return;
  state->list->filter(state->patterns[static_cast<std::size_t>(entry)].c_str());
  state->chooser->rescan_keep_filename();
}

// The chooser's own name box completes names and changes folders while the
// user types, which garbles a path typed over its selected text. A plain
// edit box takes its place: it holds the name the dialog returns, a click in
// the list fills it, and Enter on a folder's name opens that folder.
struct TNameBox {
  Fl_File_Chooser* chooser;
  Fl_File_Input* chooserName;
  Fl_Input* input;
  Fl_Widget* ok;
  bool accepted = false;

  // The typed name as a full path, relative names taken in the folder shown.
  std::string Path() const {
    std::string name = input->value();
    if (name.empty() || name[0] == '/') return name;
    if (name[0] == '~') {
      char expanded[FL_PATH_MAX];
      fl_filename_expand(expanded, sizeof expanded, name.c_str());
      return expanded;
    }
    std::string dir = chooser->directory() ? chooser->directory() : "";
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + name;
  }
};

void NameTyped(Fl_Widget*, void* data) {
  auto* box = static_cast<TNameBox*>(data);
  const std::string path = box->Path();
  if (box->ok) {
    if (path.empty()) box->ok->deactivate();
    else box->ok->activate();
  }
  if (Fl::event() != FL_KEYBOARD || (Fl::event_key() != FL_Enter && Fl::event_key() != FL_KP_Enter)) return;
  if (path.empty()) return;
  if (fl_filename_isdir(path.c_str())) {
    box->chooser->directory(path.c_str());
    box->input->value("");
    if (box->ok) box->ok->deactivate();
    return;
  }
  box->accepted = true;
  box->chooser->hide();
}

// A click in the list: the chosen file's name goes into the box.
void ListClicked(Fl_File_Chooser* chooser, void* data) {
  auto* box = static_cast<TNameBox*>(data);
  const char* chosen = box->chooserName->value();
  if (!chosen || !*chosen || fl_filename_isdir(chosen)) return;
  box->input->value(fl_filename_name(chosen));
  if (box->ok) box->ok->activate();
  // A double click picks the file and closes the chooser.
  if (!chooser->shown()) box->accepted = true;
}

void OkPressed(Fl_Widget*, void* data) {
  auto* box = static_cast<TNameBox*>(data);
  NameTyped(box->input, data);
  const std::string path = box->Path();
  if (path.empty() || fl_filename_isdir(path.c_str())) return;
  box->accepted = true;
  box->chooser->hide();
}

// FLTK's chooser is laid out at 96 dots per inch: every widget in it, its
// texts and the window's least size are brought to the screen's scale.
void ScaleWidget(Fl_Widget& w) {
  w.Fl_Widget::resize(Px(w.x()), Px(w.y()), Px(w.w()), Px(w.h()));
  w.labelsize(Px(w.labelsize()));
  if (auto* input = dynamic_cast<Fl_Input_*>(&w)) input->textsize(Px(input->textsize()));
  if (auto* menu = dynamic_cast<Fl_Menu_*>(&w)) menu->textsize(Px(menu->textsize()));
  if (auto* list = dynamic_cast<Fl_Browser_*>(&w)) list->textsize(Px(list->textsize()));
  if (auto* files = dynamic_cast<Fl_File_Browser*>(&w)) files->iconsize(static_cast<uchar>(Px(files->iconsize())));
  if (Fl_Group* group = w.as_group()) {
    for (int i = 0; i < group->children(); ++i) ScaleWidget(*group->child(i));
    group->init_sizes();
  }
}

void ScaleWidgets(Fl_Window& window) {
  if (ScreenPPI() == ScreenPixelsPerInch) return;
  const int w = window.w(), h = window.h();
  ScaleWidget(window);
  window.size_range(Px(w) * 3 / 4, Px(h) * 3 / 4);
}

// The filter's choice of FLTK's chooser draws its arrow in a box at most 20
// pixels wide, whatever the scale: this one draws it as FLTK does, in a box
// as wide as the scale makes it.
class TScaledChoice : public Fl_Choice {
public:
  TScaledChoice(int x, int y, int w, int h) : Fl_Choice(x, y, w, h) {}

  void draw() override {
    const int dx = Fl::box_dx(FL_DOWN_BOX), dy = Fl::box_dy(FL_DOWN_BOX);
    const int H = h() - 2 * dy, W = std::min(H, Px(20)), X = x() + w() - W - dx, Y = y() + dy;
    const int w1 = std::max(1, (W - 4) / 3), x1 = X + (W - 2 * w1 - 1) / 2, y1 = Y + (H - w1 - 1) / 2;
    draw_box(FL_DOWN_BOX, fl_contrast(textcolor(), FL_BACKGROUND2_COLOR) == textcolor() ? FL_BACKGROUND2_COLOR
                                                                                        : fl_lighter(color()));
    draw_box(FL_UP_BOX, X, Y, W, H, color());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_polygon(x1, y1, x1 + w1, y1 + w1, x1 + 2 * w1, y1);
    if (const Fl_Menu_Item* chosen = mvalue()) {
      Fl_Menu_Item m = *chosen;
      if (active_r()) m.activate();
      else m.deactivate();
      const int xx = x() + dx, yy = y() + dy + 1, ww = w() - W - 2 * dx, hh = H - 2;
      fl_push_clip(xx, yy, ww, hh);
      m.draw(xx, yy, ww, hh, this, Fl::pushed() == this);
      fl_pop_clip();
    }
    draw_label();
  }
};

// The folder the chooser shows, in a line above its list, with a button to
// the folder above; published on the window as _<PROGRAM>_WIDGETS
// ("Folder=path", "Up.Bounds=x y w h", "Filter.Bounds=...") for tools
// that read dialogs.
struct TFolderLine {
  Fl_File_Chooser* chooser;
  Fl_Widget* filter;
  Fl_Widget* name;  // the name box, which has the keys again after a move up
  Fl_Output* folder = nullptr;
  Fl_Button* up = nullptr;
  std::string shown;

  static std::string Bounds(const char* name, const Fl_Widget* w) {
    if (!w) return "";
    return std::string(name) + ".Bounds=" + std::to_string(w->x()) + " " + std::to_string(w->y()) + " " +
           std::to_string(w->w()) + " " + std::to_string(w->h()) + "\n";
  }

  void Update() {
    const std::string now = chooser->directory() ? chooser->directory() : "";
    if (!folder || now == shown) return;
    shown = now;
    folder->value(now.c_str());
    folder->position(static_cast<int>(now.size()));  // the end of a long path shows
    if (Fl_Window* window = folder->window(); window && window->shown())
      SetTextProperty(*window, ProgramPropertyName("WIDGETS").c_str(),
                      "Folder=" + now + "\n" + Bounds("Up", up) + Bounds("Filter", filter));
  }
};

void UpPressed(Fl_Widget*, void* data) {
  auto* line = static_cast<TFolderLine*>(data);
  std::string dir = line->chooser->directory() ? line->chooser->directory() : "";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const auto slash = dir.find_last_of('/');
  if (slash == std::string::npos) return;
  line->chooser->directory(slash == 0 ? "/" : dir.substr(0, slash).c_str());
  line->Update();
  if (line->name) line->name->take_focus();
}

// Makes room above the chooser's list for the folder line.
void AddFolderLine(Fl_Group& window, TFolderLine& line) {
  Fl_Tile* tile = FindWidget<Fl_Tile>(&window);
  if (!tile) return;
  constexpr int kLine = 25, kGap = 5, kUpW = 80;
  const int x = tile->x(), y = tile->y(), w = tile->w();
  tile->resize(x, y + kLine + kGap, w, tile->h() - kLine - kGap);
  Fl_Group::current(nullptr);
  line.up = new Fl_Button(x, y, kUpW, kLine);
  line.up->copy_label("上のフォルダ");
  line.up->labelfont(FL_HELVETICA);
  line.up->labelsize(12);
  line.up->callback(&UpPressed, &line);
  line.folder = new Fl_Output(x + kUpW + kGap, y, w - kUpW - kGap, kLine);
  line.folder->textfont(FL_HELVETICA);
  line.folder->textsize(12);
  line.folder->clear_visible_focus();
  window.insert(*line.up, tile);
  window.insert(*line.folder, tile);
}

// The desktop's chooser is shown where a desktop session runs (its session
// names itself) and GTK, whose chooser FLTK shows, can be loaded.
bool UseDesktopChooser() {
  const char* choice = std::getenv("SAVEEDIT_FILE_DIALOG");
  if (choice && std::strcmp(choice, "own") == 0) return false;
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!(choice && std::strcmp(choice, "desktop") == 0) && !set("XDG_CURRENT_DESKTOP") && !set("DESKTOP_SESSION"))
    return false;
  // The same library FLTK looks for; kept loaded for it.
  static void* const gtk = dlopen("libgtk-x11-2.0.so.0", RTLD_LAZY | RTLD_GLOBAL);
  return gtk != nullptr;
}

// "a;b" in the dialog's syntax: FLTK's {a,b}.
std::string ChooserPattern(const TFileFilter& filter) {
  if (filter.Patterns.empty()) return "*";
  if (filter.Patterns.size() == 1) return CaseFreePattern(filter.Patterns.front().str());
  std::string joined = "{";
  for (std::size_t i = 0; i < filter.Patterns.size(); ++i) {
    if (i) joined += ',';
    joined += CaseFreePattern(filter.Patterns[i].str());
  }
  return joined + "}";
}

// Fl_Menu_ gives '/', '\\', '&' and '_' meanings of their own.
std::string MenuText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '/' || c == '\\' || c == '&' || c == '_') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

namespace {

// The path chosen, as the dialog returns it; the folder it lies in is where
// the next dialog opens.
bool Chosen(TOpenDialog& dialog, std::string& lastDirectory, const std::string& path) {
  if (path.empty() || fl_filename_isdir(path.c_str())) return false;
  dialog.SetFileName(AnsiString(path));
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos) lastDirectory = path.substr(0, slash == 0 ? 1 : slash);
  return true;
}

bool RunDesktopChooser(TOpenDialog& dialog, std::string& lastDirectory, const std::string& title,
                       const std::vector<TFileFilter>& filters, const std::string& directory) {
  Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_FILE);
  chooser.title(title.c_str());
  std::string filter;
  for (const auto& f : filters) filter += f.Description.str() + "\t" + ChooserPattern(f) + "\n";
  if (!filter.empty()) {
    chooser.filter(filter.c_str());
    const int index = dialog.FilterIndex() - 1;
    chooser.filter_value(index >= 0 && index < static_cast<int>(filters.size()) ? index : 0);
  }
  chooser.directory(directory.c_str());
  if (!dialog.FileName().IsEmpty()) chooser.preset_file(fl_filename_name(dialog.FileName().c_str()));
  if (chooser.show() != 0 || !chooser.filename()) return false;
  return Chosen(dialog, lastDirectory, chooser.filename());
}

}  // namespace

bool RunOpenDialog(TOpenDialog& dialog, std::string& lastDirectory, Fl_Window* owner) {
  Backend().DialogShown();
  SetJapaneseLabels();
  const std::vector<TFileFilter> filters = dialog.Filters();
  const std::string title = dialog.Title().IsEmpty() ? std::string(TOpenDialog::DefaultTitle) : dialog.Title().str();

  // A remembered folder that is gone (a removed stick) is passed over.
  const std::string initial = dialog.InitialDir().str();
  std::string directory = !initial.empty() && fl_filename_isdir(initial.c_str()) ? initial
                          : !lastDirectory.empty()                               ? lastDirectory
                                                                                 : std::string(".");
  if (UseDesktopChooser()) {
    // GTK's chooser wants a full path for its folder.
    if (directory == ".") {
      char here[FL_PATH_MAX];
      fl_filename_absolute(here, sizeof here, ".");
      directory = here;
    }
    return RunDesktopChooser(dialog, lastDirectory, title, filters, directory);
  }

  Fl_Group::current(nullptr);
  Fl_File_Chooser chooser(directory.c_str(), "*", Fl_File_Chooser::SINGLE, title.c_str());
  chooser.ok_label("開く");
  chooser.preview(0);
  chooser.previewButton->hide();
  chooser.newButton->hide();

  // The chooser adds "all files" and "custom pattern" entries of its own;
  // only the dialog's entries are offered.
  Fl_Group* window = chooser.previewButton->window();
  Fl_Choice* choice = window ? FindWidget<Fl_Choice>(window) : nullptr;
  Fl_File_Browser* list = window ? FindWidget<Fl_File_Browser>(window) : nullptr;
  TFilterState state{&chooser, list, {}};
  if (choice && list && !filters.empty() && choice->parent()) {
    Fl_Choice* old = choice;
    Fl_Group::current(nullptr);
    choice = new TScaledChoice(old->x(), old->y(), old->w(), old->h());
    choice->copy_label(old->label());
    choice->labelfont(old->labelfont());
    choice->labelsize(old->labelsize());
    choice->align(old->align());
    choice->textfont(FL_HELVETICA);
    old->parent()->insert(*choice, old);
    old->hide();
    for (const auto& f : filters) {
      choice->add(MenuText(f.Description.str()).c_str());
      state.patterns.push_back(ChooserPattern(f));
    }
    int index = dialog.FilterIndex() - 1;
    if (index < 0 || index >= static_cast<int>(filters.size())) index = 0;
    choice->value(index);
    choice->callback(&FilterChosen, &state);
    choice->textsize(12);  // made the screen's size below with the rest
    list->filter(state.patterns[static_cast<std::size_t>(index)].c_str());
  }
  if (!dialog.FileName().IsEmpty()) chooser.value(dialog.FileName().c_str());

  TNameBox box{&chooser, window ? FindWidget<Fl_File_Input>(window) : nullptr, nullptr,
               window ? FindWidget<Fl_Return_Button>(window) : nullptr};
  if (box.chooserName && box.chooserName->parent()) {
    Fl_File_Input* old = box.chooserName;
    Fl_Group::current(nullptr);
    box.input = new Fl_Input(old->x(), old->y(), old->w(), old->h());
    box.input->labelfont(old->labelfont());
    box.input->labelsize(old->labelsize());
    box.input->textfont(FL_HELVETICA);
    box.input->textsize(old->textsize());
    box.input->when(FL_WHEN_CHANGED | FL_WHEN_ENTER_KEY_ALWAYS);
    box.input->callback(&NameTyped, &box);
    if (!dialog.FileName().IsEmpty()) box.input->value(fl_filename_name(dialog.FileName().c_str()));
    old->parent()->insert(*box.input, old);
    old->hide();
    chooser.callback(&ListClicked, &box);
    if (box.ok) {
      box.ok->callback(&OkPressed, &box);
      if (!*box.input->value()) box.ok->deactivate();
    }
  }

  TFolderLine folderLine{&chooser, choice, box.input, nullptr, nullptr, {}};
  if (window) AddFolderLine(*window, folderLine);

  if (auto* chooserWindow = chooser.previewButton->window()) {
    ScaleWidgets(*chooserWindow);
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    const TRect over = owner && owner->shown() ? TRect{owner->x(), owner->y(), owner->x() + owner->w(), owner->y() + owner->h()}
                                               : TRect{};
    const TRect at = CentredOver(over, chooserWindow->w(), chooserWindow->h(), TRect{sx, sy, sx + sw, sy + sh});
    chooserWindow->position(at.Left, at.Top);
    // What Fl_File_Chooser::show() does, but for moving the window under
    // the mouse.
    chooserWindow->show();
    Fl::flush();
    chooser.rescan_keep_filename();
  } else {
    chooser.show();
  }
  if (auto* shown = chooser.previewButton->window()) {
    FixTitleEncoding(*shown);
    SetWindowIcon(*shown);
  }
  if (box.input) box.input->take_focus();
  folderLine.Update();
  while (chooser.shown() && !DisplayLost()) {
    Fl::wait();
    folderLine.Update();
  }

  std::string path;
  if (box.input) {
    if (!box.accepted) return false;
    path = box.Path();
  } else {
    const char* chosen = chooser.value();
    if (!chosen || !*chosen) return false;
    path = chosen;
  }
  return Chosen(dialog, lastDirectory, path);
}

}  // namespace fltkbackend
