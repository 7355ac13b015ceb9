#include "backends/fltk/listbox.h"

#include "backends/fltk/fonts.h"
#include "backends/fltk/scale.h"
#include "forms/userinput.h"

// FLTK's headers come after ours: through them X11 declares a global "Font".
#include <FL/Fl.H>
#include <FL/Fl_Hold_Browser.H>

namespace fltkbackend {

namespace {

constexpr std::size_t MaxStops = 32;

}  // namespace

// A browser whose focus, presses and Tab key go through the form layer; a
// line chosen by a click or an arrow key reaches the list box at once.
class TListWidget : public Fl_Hold_Browser, public TRouting {
public:
  explicit TListWidget(TPeer& peer) : Fl_Hold_Browser(0, 0, 1, 1), TRouting(&peer) {
    box(FL_DOWN_BOX);
    format_char(0);  // lines are plain text, without FLTK's "@" formats
    column_char('\t');
    when(FL_WHEN_CHANGED);
    callback(&TListWidget::Chosen);
  }

  int handle(int event) override {
    if (const std::optional<int> routed = RoutedEvent(event)) return *routed;
    return Fl_Hold_Browser::handle(event);
  }

private:
  static void Chosen(Fl_Widget* widget, void*) {
    auto* self = static_cast<TListWidget*>(widget);
    if (auto* list = dynamic_cast<TListBox*>(self->Control())) userinput::SelectItem(*list, self->value() - 1);
  }
};

TListBoxPeer::TListBoxPeer(TListBox& list) : TPeer(list), FList(list) { Adopt(FWidget = new TListWidget(*this)); }

std::optional<std::string> TListBoxPeer::ShownValue() const {
  std::string value = std::to_string(FWidget->value() - 1);
  for (int line = 1; line <= FWidget->size(); ++line) value += std::string("\x1F") + FWidget->text(line);
  return value;
}

void TListBoxPeer::ApplyFont() {
  FWidget->textfont(FontOf(FList));
  FWidget->textsize(SizeOf(FList));
  FWidget->textcolor(TextColorOf(FList));
  FWidget->redraw();
}

void TListBoxPeer::ApplyOther(TChange what) {
  switch (what) {
    case TChange::Items:
      FWidget->clear();
      for (const AnsiString& item : FList.Items()->Items()) FWidget->add(item.c_str());
      FWidget->value(FList.ItemIndex() + 1);
      break;
    case TChange::ItemIndex:
      FWidget->value(FList.ItemIndex() + 1);
      if (FList.ItemIndex() >= 0 && !FWidget->displayed(FList.ItemIndex() + 1))
        FWidget->middleline(FList.ItemIndex() + 1);
      break;
    case TChange::Appearance:
      // The browser's columns are the stops, repeated as a tab stop is.
      FColumns.assign(MaxStops, Px(FList.TabWidth()));
      FColumns.push_back(0);
      FWidget->column_widths(FColumns.data());
      FWidget->redraw();
      break;
    default: break;
  }
}

}  // namespace fltkbackend
