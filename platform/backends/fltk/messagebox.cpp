// Message boxes: a small modal window of our own, so that the caption, the
// icon, the Japanese button labels and the keys are exactly those asked for.
// Enter presses the focused button, Escape (or closing the box) gives Cancel,
// or No where there is no Cancel; Y and N answer Yes and No. The text is also put on the
// window as the property _<PROGRAM>_MESSAGE (_SAVEEDIT_MESSAGE), for tools
// that read dialogs.

#include <algorithm>
#include <string>
#include <vector>

#include "backends/fltk/backend.h"
#include "backends/fltk/messagebox.h"
#include "backends/fltk/scale.h"
#include "backends/fltk/x11props.h"
#include "backends/fltk/xerrors.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace fltkbackend {

namespace {

// The box's sizes at 96 dots per inch; it is drawn at the screen's scale.
constexpr int kTextSize = 13;
constexpr int kMargin = 12;
constexpr int kIcon = 32;
constexpr int kButtonH = 25;
constexpr int kMaxTextWidth = 420;

// Gives the byte count of a character from its first byte, so 0xE3 means 3. A stray continuation
// byte counts as 1, which keeps the loop in WrapText moving forward.
int Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// Characters that may not begin a line.
bool NoLineStart(const std::string& ch) {
  // Compared as whole UTF-8 characters. WrapText lets one of these run past the width rather than
  // start a line with it.
  static const char* const kinds[] = {"。", "、", "）", "」", "』", "．", "，", ".", ",", ")", "!", "?", "！", "？", "ー"};
  for (const char* k : kinds)
    if (ch == k) return true;
  return false;
}

}  // namespace

std::vector<std::string> WrapText(const std::string& text, int maxWidth) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The comparison includes the end, so that an empty text still gives one empty line, and "a"
  // followed by a line feed gives two lines.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string paragraph = text.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    // Japanese text has no spaces to break at: a line may break between any
    // two characters, though preferably at a space.
    std::string line;
    std::size_t lastSpace = std::string::npos;
    for (std::size_t i = 0; i < paragraph.size();) {
      const std::size_t n = static_cast<std::size_t>(Utf8Length(static_cast<unsigned char>(paragraph[i])));
      const std::string ch = paragraph.substr(i, n);
      const std::string candidate = line + ch;
      // The first character of a line is taken even if it alone is too wide; otherwise empty lines
      // would be produced.
      if (!line.empty() && fl_width(candidate.c_str()) > maxWidth && !NoLineStart(ch)) {
        if (lastSpace != std::string::npos && ch != " ") {
          lines.push_back(line.substr(0, lastSpace));
          // The part after the space moves down and the space itself is dropped: "ab cd"
          // overflowing at "e" leaves "ab" and goes on with "cde".
          line = line.substr(lastSpace + 1) + ch;
        } else {
          lines.push_back(line);
          // A space that falls on the break is dropped, so it doesn't indent the next line.
          line = ch == " " ? std::string() : ch;
        }
        // The offset belonged to the line just finished and means nothing in the new one.
        lastSpace = std::string::npos;
      } else {
        // The length before the space is added is the index the space will have.
        if (ch == " ") lastSpace = line.size();
        line = candidate;
      }
      i += n;
    }
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

namespace {

class TIconBox : public Fl_Widget {
public:
  TIconBox(int x, int y, unsigned icon) : Fl_Widget(x, y, Px(kIcon), Px(kIcon)), FIcon(icon) { clear_visible_focus(); }

  void draw() override {
    const int cx = x(), cy = y(), size = w();
    if (FIcon == MB_ICONWARNING) {
      fl_color(fl_rgb_color(255, 220, 0));
      fl_polygon(cx + Px(16), cy + Px(1), cx + Px(31), cy + Px(30), cx + Px(1), cy + Px(30));
      fl_color(FL_BLACK);
      fl_loop(cx + Px(16), cy + Px(1), cx + Px(31), cy + Px(30), cx + Px(1), cy + Px(30));
      Glyph("!", FL_BLACK, Px(4));
      return;
    }
    const bool error = FIcon == MB_ICONERROR;
    fl_color(error ? fl_rgb_color(220, 0, 0) : fl_rgb_color(0, 64, 200));
    fl_pie(cx, cy, size, size, 0, 360);
    fl_color(fl_rgb_color(64, 64, 64));
    fl_arc(cx, cy, size, size, 0, 360);
    if (error) {
      fl_color(FL_WHITE);
      fl_line_style(FL_SOLID | FL_CAP_ROUND, Px(4));
      fl_line(cx + Px(10), cy + Px(10), cx + Px(22), cy + Px(22));
      fl_line(cx + Px(22), cy + Px(10), cx + Px(10), cy + Px(22));
      fl_line_style(FL_SOLID);
    } else {
      Glyph(FIcon == MB_ICONQUESTION ? "?" : "i", FL_WHITE, 0);
    }
  }

private:
  void Glyph(const char* text, Fl_Color color, int down) {
    fl_font(FL_HELVETICA_BOLD, Px(22));
    fl_color(color);
    fl_draw(text, x(), y() + down, w(), h(), FL_ALIGN_CENTER, nullptr, 0);
  }
  unsigned FIcon;
};

class TTextBox : public Fl_Widget {
public:
  TTextBox(int x, int y, int w, int h, std::vector<std::string> lines)
      : Fl_Widget(x, y, w, h), FLines(std::move(lines)) {
    clear_visible_focus();
  }
  void draw() override {
    fl_font(FL_HELVETICA, Px(kTextSize));
    fl_color(FL_BLACK);
    int baseline = y() + fl_height() - fl_descent();
    for (const auto& line : FLines) {
      fl_draw(line.c_str(), x(), baseline);
      baseline += fl_height();
    }
  }

private:
  std::vector<std::string> FLines;
};

// The modal window and its answer. Buttons, keys and the close box all go through Answer, which
// stores the result and hides the window; hiding is what ends the wait loop in RunMessageBox,
// which then reads FResult.
class TMessageWindow : public Fl_Double_Window {
public:
  TMessageWindow(int w, int h, const char* caption) : Fl_Double_Window(w, h, caption) {}

  int FResult = IDOK;
  int FCancelResult = IDOK;
  struct Choice {
    Fl_Button* button;
    int result;
    int key;  // a letter that answers with this button, or 0
  };
  std::vector<Choice> FChoices;

  void Answer(int result) {
    FResult = result;
    hide();
  }

  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      const int key = Fl::event_key();
      if (key == FL_Enter || key == FL_KP_Enter) {
        for (const auto& c : FChoices)
          if (Fl::focus() == c.button) {
            Answer(c.result);
            return 1;
          }
        // With the focus on none of the buttons the first one answers, so FChoices has to be
        // filled before the window handles keys.
        Answer(FChoices.front().result);
        return 1;
      }
      // Letters count only without Ctrl, Alt or Meta, so Ctrl+Y does not answer Yes.
      if (!(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)))
        for (const auto& c : FChoices)
          if (c.key && key == c.key) {
            Answer(c.result);
            return 1;
          }
    }
    return Fl_Double_Window::handle(event);
  }
};

void ButtonPressed(Fl_Widget* button, void* result) {
  auto* window = static_cast<TMessageWindow*>(button->window());
  // The button's result travels inside the callback's pointer argument, packed through intptr_t
  // where the button is made.
  window->Answer(static_cast<int>(reinterpret_cast<intptr_t>(result)));
}

void WindowClosed(Fl_Widget* window, void*) {
  auto* self = static_cast<TMessageWindow*>(window);
  self->Answer(self->FCancelResult);
}


}  // namespace

namespace {

// One button of a box: its caption, what it answers, and a letter key that
// answers the same (0 for none).
struct TChoice {
  std::string label;
  int result;
  int key;
};

// Shows the box modally and returns the answer of the button chosen; the
// focus starts on button Focused, Escape and the close box answer Cancel.
int RunBox(Fl_Window* owner, const std::string& text, const std::string& caption, unsigned icon,
           const std::vector<TChoice>& kinds, std::size_t focused, int cancel) {
  Backend().DialogShown();
  fl_font(FL_HELVETICA, Px(kTextSize));
  const std::vector<std::string> lines = WrapText(text, Px(kMaxTextWidth));
  int textW = 0;
  for (const auto& line : lines) textW = std::max(textW, static_cast<int>(fl_width(line.c_str())) + 1);
  const int textH = static_cast<int>(lines.size()) * fl_height();
  int buttonW = Px(80);
  for (const auto& s : kinds) buttonW = std::max(buttonW, static_cast<int>(fl_width(s.label.c_str())) + Px(24));
  const int gap = Px(8), margin = Px(kMargin), iconSize = Px(kIcon), buttonH = Px(kButtonH);
  const int buttonsW = static_cast<int>(kinds.size()) * buttonW + (static_cast<int>(kinds.size()) - 1) * gap;
  const int textX = margin + (icon ? iconSize + margin : 0);
  const int contentH = std::max(icon ? iconSize : 0, textH);
  const int w = std::max({textX + textW + margin + Px(8), buttonsW + 2 * margin, Px(180)});
  const int buttonsY = margin + contentH + Px(16);
  const int h = buttonsY + buttonH + margin;

  Fl_Group::current(nullptr);
  TMessageWindow window(w, h, caption.c_str());
  window.FCancelResult = cancel;
  if (icon) new TIconBox(margin, margin, icon);
  new TTextBox(textX, margin + (contentH - textH) / 2, textW, textH, lines);
  int bx = (w - buttonsW) / 2;
  // The buttons as the window's property _<PROGRAM>_WIDGETS, one
  // "ButtonN=caption" line each, and "Focus=ButtonN" for the one Enter
  // presses when the box opens, for tools that read dialogs.
  std::string published;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const TChoice& s = kinds[i];
    auto* b = new Fl_Button(bx, buttonsY, buttonW, buttonH);
    b->copy_label(s.label.c_str());
    b->labelfont(FL_HELVETICA);
    b->labelsize(Px(kTextSize));
    b->callback(&ButtonPressed, reinterpret_cast<void*>(static_cast<intptr_t>(s.result)));
    window.FChoices.push_back({b, s.result, s.key});
    bx += buttonW + gap;
    published += "Button" + std::to_string(i + 1) + "=" + s.label + "\n";
  }
  published += "Focus=Button" + std::to_string(focused + 1) + "\n";
  window.end();
  window.callback(&WindowClosed);
  window.set_modal();

  int x = (Fl::w() - w) / 2, y = (Fl::h() - h) / 2;
  if (owner && owner->shown() && owner->visible()) {
    x = owner->x() + (owner->w() - w) / 2;
    y = owner->y() + (owner->h() - h) / 2;
  }
  window.position(x < 0 ? 0 : x, y < 0 ? 0 : y);
  window.show();
  FixTitleEncoding(window);
  SetWindowIcon(window);
  SetTextProperty(window, ProgramPropertyName("MESSAGE").c_str(), text);
  SetTextProperty(window, ProgramPropertyName("WIDGETS").c_str(), published);
  if (owner && owner->shown()) XSetTransientForHint(fl_display, fl_xid(&window), fl_xid(owner));
  window.FChoices.at(focused).button->take_focus();
  while (window.shown() && !DisplayLost()) Fl::wait();
  return window.FResult;
}

}  // namespace

int RunMessageBox(Fl_Window* owner, const std::string& text, const std::string& caption, unsigned flags) {
  const unsigned buttons = flags & MB_BUTTONMASK;
  std::vector<TChoice> kinds;
  int cancelResult = IDOK;
  if (buttons == MB_YESNO) {
    kinds = {{"はい", IDYES, 'y'}, {"いいえ", IDNO, 'n'}};
    cancelResult = IDNO;
  } else if (buttons == MB_YESNOCANCEL) {
    kinds = {{"はい", IDYES, 'y'}, {"いいえ", IDNO, 'n'}, {"キャンセル", IDCANCEL, 0}};
    cancelResult = IDCANCEL;
  } else if (buttons == MB_OKCANCEL) {
    kinds = {{"OK", IDOK, 0}, {"キャンセル", IDCANCEL, 0}};
    cancelResult = IDCANCEL;
  } else {
    kinds = {{"OK", IDOK, 0}};
  }
  return RunBox(owner, text, caption, flags & MB_ICONMASK, kinds, 0, cancelResult);
}

std::size_t RunQuestion(Fl_Window* owner, const TQuestion& question) {
  std::vector<TChoice> kinds;
  for (std::size_t i = 0; i < question.Buttons.size(); ++i)
    kinds.push_back({question.Buttons[i].str(), static_cast<int>(i), 0});
  const int answer = RunBox(owner, question.Text.str(), question.Caption.str(), question.Icon & MB_ICONMASK, kinds,
                            question.DefaultButton, static_cast<int>(question.CancelButton));
  return static_cast<std::size_t>(answer);
}

}  // namespace fltkbackend
