#pragma once
// Buttons, edit boxes, labels, multi-line text, list boxes and the string
// list.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/controls.h"

// An ordered list of strings that tells its owner when it changes.
class TStrings {
public:
  int Count() const noexcept { return static_cast<int>(FItems.size()); }
  const AnsiString& Strings(int index) const { return FItems.at(static_cast<std::size_t>(index)); }
  const AnsiString& operator[](int index) const { return Strings(index); }
  int Add(const AnsiString& s);
  void Clear();
  void Assign(const std::vector<AnsiString>& items);
  // The lines joined, each ended by a line feed.
  AnsiString Text() const;
  // Splits at LF (a CR before it is dropped).
  void SetText(const AnsiString& text);
  const std::vector<AnsiString>& Items() const noexcept { return FItems; }

  std::function<void()> OnChange;

private:
  void Changed() { if (OnChange) OnChange(); }
  std::vector<AnsiString> FItems;
};

// A key with its modifiers, as the classic library writes it: the key's
// virtual-key code ('A' to 'Z', '0' to '9', KeyF1 ...) with scShift, scCtrl
// and scAlt added. 0 is none.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
constexpr TShortCut KeyF1 = 0x70;  // F2 ... F12 follow, as their virtual-key codes
// "Ctrl+O", "Shift+F1", "F1" as a short cut; 0 for a text that names none.
TShortCut TextToShortCut(const std::string& text);

class TButton : public TWinControl {
public:
  explicit TButton(TComponent* AOwner);
  const char* ClassName() const override { return "TButton"; }
  const std::type_info& PeerClass() const override { return typeid(TButton); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  bool TakesFocus() const override { return true; }
  // A click on a button with a modal result closes its modal form with it.
  TModalResult ModalResult() const noexcept { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }
  bool Default() const noexcept { return FDefault; }
  void SetDefault(bool v) { FDefault = v; Changed(TChange::Appearance); }
  bool Cancel() const noexcept { return FCancel; }
  void SetCancel(bool v) { FCancel = v; }
  // Whether a click waits for the control being left to let the focus go:
  // when that control's exit handler has something to say (a value it
  // refuses), the click is not carried out. A button whose action throws
  // away what that control holds, or leaves it alone, says False and acts
  // after the message.
  bool HeldByRefusal() const noexcept { return FHeldByRefusal; }
  void SetHeldByRefusal(bool v) { FHeldByRefusal = v; }
  // A key that presses the button from anywhere in its form, as a click on
  // it does (userinput::ShortCut); its caption stays as it is.
  TShortCut ShortCut() const noexcept { return FShortCut; }
  void SetShortCut(TShortCut v) { FShortCut = v; }
  void Click() override;

private:
  TModalResult FModalResult = mrNone;
  TShortCut FShortCut = 0;
  bool FDefault = false;
  bool FCancel = false;
  bool FHeldByRefusal = true;
};

class TEdit : public TWinControl {
public:
  explicit TEdit(TComponent* AOwner);
  const char* ClassName() const override { return "TEdit"; }
  const std::type_info& PeerClass() const override { return typeid(TEdit); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  bool TakesFocus() const override { return true; }
  int MaxLength() const noexcept { return FMaxLength; }
  void SetMaxLength(int v) { FMaxLength = v; Changed(TChange::Appearance); }
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; Changed(TChange::Appearance); }
  // Fired when the user changes the text.
  TNotifyEvent OnChange;

private:
  int FMaxLength = 0;
  bool FReadOnly = false;
};

class TLabel : public TControl {
public:
  explicit TLabel(TComponent* AOwner);
  const char* ClassName() const override { return "TLabel"; }
  const std::type_info& PeerClass() const override { return typeid(TLabel); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  bool AutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool v) { FAutoSize = v; Changed(TChange::Bounds); }
  bool Transparent() const noexcept { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; Changed(TChange::Appearance); }
  TAlignment Alignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; Changed(TChange::Appearance); }

private:
  bool FAutoSize = true;
  bool FTransparent = false;
  TAlignment FAlignment = TAlignment::taLeftJustify;
};

class TMemo : public TWinControl {
public:
  explicit TMemo(TComponent* AOwner);
  const char* ClassName() const override { return "TMemo"; }
  const std::type_info& PeerClass() const override { return typeid(TMemo); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  bool TakesFocus() const override { return true; }
  TStrings* Lines() noexcept { return &FLines; }
  const TStrings* Lines() const noexcept { return &FLines; }
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; Changed(TChange::Appearance); }

private:
  TStrings FLines;
  bool FReadOnly = false;
};

// Lines of text of which the user chooses one (OnClick tells of the
// choice): what the list box and the radio group share.
class TItemsControl : public TWinControl {
public:
  explicit TItemsControl(TComponent* AOwner);
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  bool TakesFocus() const override { return true; }
  TStrings* Items() noexcept { return &FItems; }
  const TStrings* Items() const noexcept { return &FItems; }
  // The chosen line, -1 while none is.
  int ItemIndex() const noexcept { return FItemIndex; }
  void SetItemIndex(int v);

private:
  TStrings FItems;
  int FItemIndex = -1;
};

// A list of lines. A tab character in a line moves what follows it to the
// next stop, TabWidth apart, so that the lines can show columns.
class TListBox : public TItemsControl {
public:
  explicit TListBox(TComponent* AOwner);
  const char* ClassName() const override { return "TListBox"; }
  const std::type_info& PeerClass() const override { return typeid(TListBox); }
  // The layout properties of this class (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;
  // The distance between the tab stops, in the layouts' units.
  int TabWidth() const noexcept { return FTabWidth; }
  void SetTabWidth(int v) { FTabWidth = v < 1 ? 1 : v; Changed(TChange::Appearance); }

private:
  int FTabWidth = 64;
};
