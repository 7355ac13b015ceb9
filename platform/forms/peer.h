#pragma once
// The peer protocol: how a control tells its backend's widget, its peer,
// what changed. The form layer makes a control's peer through the widget
// set (TWidgetSet::NewPeer) when its form is first shown, tells it every
// stored value once, then each change as it is made (TControl::Changed).

// What changed, so that a peer updates only that.
enum class TChange {
  Bounds, Visible, Enabled, Text, Font, Color, Items, ItemIndex, Tabs, TabIndex, Panels, Lines, Picture,
  Hint,        // the tip shown over the control (Hint, ShowHint)
  Appearance,  // anything else that changes how the control looks
};

// The order in which a new peer is told the stored values: Visible last, so
// that a widget appears only once it is complete.
inline constexpr TChange ReplayOrder[] = {
    TChange::Font,     TChange::Color,  TChange::Text,  TChange::Bounds, TChange::Enabled,
    TChange::Items,    TChange::ItemIndex, TChange::Tabs, TChange::TabIndex, TChange::Panels,
    TChange::Lines,    TChange::Picture, TChange::Hint, TChange::Appearance, TChange::Visible};

// A backend's native widget for one control. A backend registers one peer
// class for each neutral control class (TWidgetSet::RegisterPeer).
class TControlPeer {
public:
  virtual ~TControlPeer() = default;
  virtual void Changed(TChange what) = 0;
  // A stored value told to the new peer (CreatePeers): the peers of the
  // control's children exist and have been told theirs. A peer that made
  // its widget with some of the values already skips those.
  virtual void Replay(TChange what) { Changed(what); }
  // The neutral layer moved the keyboard focus to this control.
  virtual void SetFocus() {}
  // A form's window is to come to the front.
  virtual void BringToFront() {}
};
