#pragma once
// TControl and TWinControl: the neutral base of every visual control.
//
// A control keeps every property value itself ("store, then push"): a setter
// stores the value and, if the backend has created a native widget for the
// control (its peer), tells the peer what changed. The form layer creates
// the peers (CreatePeers) and tells a new one every stored value in
// ReplayOrder (peer.h). Setting a property from code never fires the
// control's event; only the user's action does (see userinput.h).

#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

#include "forms/events.h"
#include "forms/graphics.h"
#include "forms/layoutprop.h"
#include "forms/peer.h"

class TControl;
class TWinControl;
class TCustomForm;

// What a modal form ends with: the button that closed it, or mrNone while
// it is open.
enum TModalResultValue : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                               mrYes = 6, mrNo = 7 };
using TModalResult = int;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
// A layout's taLeftJustify, taRightJustify or taCenter.
TAlignment ReadAlignment(const TLayoutProperty& p);

class TControl : public TComponent, public TLayoutReadable {
public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  // The class name as layouts name it ("TButton").
  virtual const char* ClassName() const = 0;
  // The neutral class whose peer a backend makes for this control: TButton
  // for a button, TForm for every form.
  virtual const std::type_info& PeerClass() const = 0;

  TWinControl* Parent() const noexcept { return FParent; }
  void SetParent(TWinControl* parent);
  // The form the control lies on (itself for a form), or nullptr; see
  // GetParentForm (forms.h) for the TForm.
  TCustomForm* ParentCustomForm() const;

  int Left() const noexcept { return FLeft; }
  int Top() const noexcept { return FTop; }
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect{FLeft, FTop, AddSat(FLeft, FWidth), AddSat(FTop, FHeight)}; }
  TAlign Align() const noexcept { return FAlign; }
  void SetAlign(TAlign v);

  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and every parent up to the form visible too.
  bool Showing() const;

  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool v);
  // Enabled, and every parent enabled too.
  bool EffectivelyEnabled() const;

  // Caption and Text are one value, as in the classic library.
  const AnsiString& Caption() const noexcept { return FText; }
  void SetCaption(const AnsiString& v) { SetText(v); }
  const AnsiString& Text() const noexcept { return FText; }
  void SetText(const AnsiString& v);

  // The control's font. While ParentFont is true it follows the parent's.
  TFont* Font() noexcept { return &FFont; }
  const TFont& Font() const noexcept { return FFont; }
  bool ParentFont() const noexcept { return FParentFont; }
  void SetParentFont(bool v);

  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor v) { FColor = v; Changed(TChange::Color); }

  int Tag() const noexcept { return FTag; }
  void SetTag(int v) { FTag = v; }

  // The tip shown while the mouse rests over the control, while ShowHint
  // is true.
  const AnsiString& Hint() const noexcept { return FHint; }
  void SetHint(const AnsiString& v) { FHint = v; Changed(TChange::Hint); }
  bool ShowHint() const noexcept { return FShowHint; }
  void SetShowHint(bool v) { FShowHint = v; Changed(TChange::Hint); }
  // The tip shown: Hint while ShowHint, else none.
  AnsiString ShownHint() const { return FShowHint ? FHint : AnsiString(); }

  TNotifyEvent OnClick;
  // Fires OnClick; the user's click reaches it through userinput.h.
  virtual void Click();

  // The layout properties every control has (see layoutprop.h).
  bool ReadProperty(const TLayoutProperty& p) override;

  TControlPeer* Peer() const noexcept { return FPeer.get(); }
  void SetPeer(std::unique_ptr<TControlPeer> peer) { FPeer = std::move(peer); }
  // Tells the peer, if there is one, unless the change is the one its own
  // widget reported (see ChangeFromWidget).
  void Changed(TChange what);
  // Tells a new peer a stored value (TControlPeer::Replay), as Changed does.
  void Replay(TChange what);

  // The one rule against echoes between a control and its widget:
  // - Runs Change, the change of What the user made in the control's own
  //   widget (typed a text, chose an item): the control stores it, and the
  //   widget, which shows it already, is not told it back. Every other
  //   change reaches the widget, whoever makes it: the layer choosing for the
  //   user (Ctrl+Tab), a handler, or a choice that is not carried out.
  template <class F>
  void ChangeFromWidget(TChange what, F&& change) {
    const std::optional<TChange> was = FFromWidget;
    FFromWidget = what;
    try {
      change();
    } catch (...) {
      FFromWidget = was;
      throw;
    }
    FFromWidget = was;
  }
  // - True while the peer is being told a change: what its widget reports
  //   meanwhile is that change coming back, not the user's (userinput.h
  //   drops it).
  bool Pushing() const noexcept { return FPushing; }

protected:
  // The parent's font changed (or the parent was set).
  void ParentFontChanged();

private:
  void Push(TChange what, void (TControlPeer::*tell)(TChange));

  friend class TWinControl;
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = TAlign::alNone;
  bool FVisible = true;
  bool FEnabled = true;
  AnsiString FText;
  TFont FFont;
  bool FParentFont = true;
  bool FUpdatingFont = false;
  TColor FColor = clBtnFace;
  int FTag = 0;
  AnsiString FHint;
  bool FShowHint = false;
  std::optional<TChange> FFromWidget;
  bool FPushing = false;
  std::unique_ptr<TControlPeer> FPeer;
};

// A control that can hold other controls and take the keyboard focus.
class TWinControl : public TControl {
public:
  using TControl::TControl;
  ~TWinControl() override;

  int ControlCount() const noexcept { return static_cast<int>(FControls.size()); }
  TControl* Controls(int index) const { return FControls.at(static_cast<std::size_t>(index)); }

  int TabOrder() const noexcept { return FTabOrder; }
  void SetTabOrder(int v) { FTabOrder = v; }
  bool TabStop() const noexcept { return FTabStop; }
  void SetTabStop(bool v) { FTabStop = v; }

  // Kinds of control that take the keyboard focus when clicked.
  virtual bool TakesFocus() const { return false; }
  // Takes focus, is showing and enabled.
  bool CanFocus() const;
  bool Focused() const;
  // Moves the keyboard focus here; the control losing it gets its OnExit first.
  void SetFocus();

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  bool ReadProperty(const TLayoutProperty& p) override;

  // The children in keyboard order (by TabOrder, then by creation).
  std::vector<TWinControl*> TabList() const;

  // The area the children lie in, in the control's own coordinates.
  virtual TRect ClientRect() const { return TRect{0, 0, Width(), Height()}; }
  // Places the children whose Align is not alNone along the client area's
  // edges, in the classic order: top, bottom, left, right, then client.
  void AlignControls();

private:
  friend class TControl;
  bool FAligning = false;
  std::vector<TControl*> FControls;
  int FTabOrder = 0;
  bool FTabStop = false;
};

// The part of a form that the controls on it use (the form itself is TForm,
// forms.h): which of them holds the keyboard focus, moved in the one order
// every backend shares, and the modal result that a button gives the form.
class TCustomForm : public TWinControl {
public:
  using TWinControl::TWinControl;
  ~TCustomForm() override;

  // The control holding the keyboard focus, or nullptr.
  TWinControl* ActiveControl() const noexcept { return FActiveControl; }
  // Moves the focus to Control: the control losing it gets its OnExit first,
  // then Control its OnEnter. Returns false when a handler moved the focus
  // elsewhere meanwhile (the caller then drops the action that caused it).
  // An OnExit that shows a message box or raises an error refuses the move:
  // the focus stays on the control being left (false, or the error passed
  // on), as long as that control can still hold it.
  bool FocusControl(TWinControl* control);

  TModalResult ModalResult() const noexcept { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }

private:
  void SetFocusPeer(TWinControl* control);

  TWinControl* FActiveControl = nullptr;
  TModalResult FModalResult = mrNone;
};

// The walk that gives controls their widgets, written once for every
// backend: Control and everything inside it get a peer if they have none,
// a parent's before its children's; a new peer is told every stored value
// in ReplayOrder (TControlPeer::Replay) once the peers of its children
// exist.
void CreatePeers(TControl& control);
// Drops the peers of Control and everything inside it, children first, so
// that no widget outlives the peer that owns it.
void DestroyPeers(TControl& control);
