#pragma once
// The window placement store: each window keeps its top, left, width and
// height under HKEY_LOCAL_MACHINE\SOFTWARE\QOR\TARVOSEL\<unit name>, read
// back when it is created and written when it closes.

#include "rtl/ansistring.h"

// What the store needs of a window.
class TPlacementTarget {
public:
  virtual ~TPlacementTarget() = default;
  virtual int Top() const = 0;
  virtual int Left() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetTop(int value) = 0;
  virtual void SetLeft(int value) = 0;
  virtual void SetWidth(int value) = 0;
  virtual void SetHeight(int value) = 0;
  // From centred on the screen to where Top and Left put the window.
  virtual void SetDesignedPosition() = 0;
};

// "SOFTWARE\QOR\TARVOSEL\" followed by the unit name.
AnsiString PlacementKey(const AnsiString& unitName);

// Reads "Top", "Left", "Width" and "Height" in this order, applying each
// right after its read; after all four the window leaves the centred
// position. The first read that fails (no key, no value, not a DWORD) ends
// the pass, keeping what was applied and leaving the window centred. A value
// read is first held to the screen: sizes between a small minimum and the
// screen's size, positions that keep the window's top edge on the screen.
void RestorePlacement(TPlacementTarget& window, const AnsiString& unitName);

// Writes the four values in the same order, creating the key as needed.
// A store that cannot be written is ignored, so that the window still closes.
void StorePlacement(const TPlacementTarget& window, const AnsiString& unitName);

// Any form with Top()/SetTop(), Left(), Width(), Height() and
// SetPosition(<its position type>::poDesigned).
template <class Form>
class TFormPlacement final : public TPlacementTarget {
public:
  explicit TFormPlacement(Form& form) : FForm(form) {}
  int Top() const override { return FForm.Top(); }
  int Left() const override { return FForm.Left(); }
  int Width() const override { return FForm.Width(); }
  int Height() const override { return FForm.Height(); }
  void SetTop(int value) override { FForm.SetTop(value); }
  void SetLeft(int value) override { FForm.SetLeft(value); }
  void SetWidth(int value) override { FForm.SetWidth(value); }
  void SetHeight(int value) override { FForm.SetHeight(value); }
  void SetDesignedPosition() override { FForm.SetPosition(decltype(FForm.Position())::poDesigned); }

private:
  Form& FForm;
};

template <class Form>
void RestoreFormPlacement(Form& form, const AnsiString& unitName) {
  TFormPlacement<Form> target(form);
  RestorePlacement(target, unitName);
}

template <class Form>
void StoreFormPlacement(Form& form, const AnsiString& unitName) {
  TFormPlacement<Form> target(form);
  StorePlacement(target, unitName);
}
