#include "forms/stdctrls.h"

int TStrings::Add(const AnsiString& s) {
  FItems.push_back(s);
  Changed();
  return Count() - 1;
}

void TStrings::Clear() {
  // Clearing an empty list reports no change.
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TStrings::Assign(const std::vector<AnsiString>& items) {
  FItems = items;
  Changed();
}

// Ends each string with a line feed, the last included: "a" and "b" give "a\nb\n".
AnsiString TStrings::Text() const {
  std::string text;
  for (const auto& s : FItems) {
    text += s.str();
    text += '\n';
  }
  return AnsiString(std::move(text));
}

// A final line break adds no empty string, so the result of Text is split back into the same list
// if no string contains line break characters. For example, "a\r\n\r\nb" gives "a", "" and "b".
void TStrings::SetText(const AnsiString& text) {
  FItems.clear();
  const std::string& t = text.str();
  std::size_t start = 0;
  while (start < t.size()) {
    std::size_t end = t.find('\n', start);
    if (end == std::string::npos) end = t.size();
    std::size_t stop = end;
    // On an empty line the character before stop belongs to the previous line or lies before the
    // text, hence the test against start.
    if (stop > start && t[stop - 1] == '\r') --stop;
    FItems.emplace_back(t.substr(start, stop - start));
    start = end + 1;
  }
  Changed();
}

TShortCut TextToShortCut(const std::string& text) {
  TShortCut modifiers = 0;
  std::string rest = text;
  for (;;) {
    const auto plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    const std::string name = rest.substr(0, plus);
    if (name == "Ctrl") modifiers |= scCtrl;
    else if (name == "Shift") modifiers |= scShift;
    else if (name == "Alt") modifiers |= scAlt;
    else return 0;
    rest = rest.substr(plus + 1);
  }
  if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9')))
    return static_cast<TShortCut>(modifiers | static_cast<unsigned char>(rest[0]));
  if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F') {
    const int n = StrToIntDef(AnsiString(rest.substr(1)), 0);
    if (n >= 1 && n <= 12) return static_cast<TShortCut>(modifiers | (KeyF1 + n - 1));
  }
  return 0;
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
}

void TButton::Click() {
  TWinControl::Click();
  if (FModalResult != mrNone)
    if (TCustomForm* form = ParentCustomForm()) form->SetModalResult(FModalResult);
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 21);
}

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) { SetBounds(0, 0, 32, 13); }

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  SetColor(clWindow);
  SetBounds(0, 0, 185, 89);
  FLines.OnChange = [this] { Changed(TChange::Lines); };
}

TItemsControl::TItemsControl(TComponent* AOwner) : TWinControl(AOwner) {
  SetTabStop(true);
  FItems.OnChange = [this] {
    if (FItemIndex >= FItems.Count()) FItemIndex = -1;
    Changed(TChange::Items);
  };
}

TListBox::TListBox(TComponent* AOwner) : TItemsControl(AOwner) {
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
}

void TItemsControl::SetItemIndex(int v) {
  if (v < -1 || v >= FItems.Count()) v = -1;
  if (v == FItemIndex) return;
  FItemIndex = v;
  Changed(TChange::ItemIndex);
}

bool TButton::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "ModalResult") SetModalResult(p.Int());
  else if (n == "Default") SetDefault(p.Bool());
  else if (n == "Cancel") SetCancel(p.Bool());
  else if (n == "HeldByRefusal") SetHeldByRefusal(p.Bool());
  else if (n == "ShortCut") {
    const TShortCut key = p.IsInt() ? static_cast<TShortCut>(p.Int()) : TextToShortCut(p.Str().str());
    if (!key) p.Fail("\"ShortCut\" の値 \"" + p.Str().str() + "\" はキーではありません");
    SetShortCut(key);
  } else return TWinControl::ReadProperty(p);
  return true;
}

bool TEdit::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "MaxLength") SetMaxLength(p.Int());
  else if (n == "ReadOnly") SetReadOnly(p.Bool());
  else if (n == "OnChange") OnChange = p.Handler();
  else return TWinControl::ReadProperty(p);
  return true;
}

bool TLabel::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "AutoSize") SetAutoSize(p.Bool());
  else if (n == "Transparent") SetTransparent(p.Bool());
  else if (n == "Alignment") SetAlignment(ReadAlignment(p));
  else return TControl::ReadProperty(p);
  return true;
}

bool TMemo::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  // Assign replaces the whole list and calls Changed once, however many lines the layout gives.
  if (n == "Lines.Strings") Lines()->Assign(p.Strings());
  else if (n == "ReadOnly") SetReadOnly(p.Bool());
  else return TWinControl::ReadProperty(p);
  return true;
}

bool TItemsControl::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "Items.Strings") Items()->Assign(p.Strings());
  else if (n == "ItemIndex") SetItemIndex(p.Int());
  else return TWinControl::ReadProperty(p);
  return true;
}

bool TListBox::ReadProperty(const TLayoutProperty& p) {
  if (p.Name() == "TabWidth") SetTabWidth(p.Int());
  else return TItemsControl::ReadProperty(p);
  return true;
}
