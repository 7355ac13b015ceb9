#pragma once
// The backup history window: the copies the history keeps of the save, newest
// first, each with when it was made, its size and how many statistics differ
// from what the editor shows; for the copy chosen, those statistics slot by
// slot and character by character with both values. The player may take the
// chosen copy's content back into the editor (the window then closes with
// mrOk and Chosen() names it); the list is the one savetool backups prints,
// made by the same code (savehistory.h).

#include <optional>

#include "forms/forms.h"
#include "savecore/savehistory.h"

class TfrmHistoryMan : public TForm {
public:
  explicit TfrmHistoryMan(TComponent* Owner);
  const char* ClassName() const override { return "TfrmHistoryMan"; }

  // Lists the copies of FileName kept in the history at Root, compared with
  // Shown, the statistics as the editor shows them; the newest is chosen.
  void List(const AnsiString& root, const AnsiString& fileName, const savehistory::TStatisticBytes& shown);
  // The copy to go back to, once the window has closed with mrOk.
  const std::optional<THistoryEntry>& Chosen() const noexcept { return FChosen; }

  void ListBox1Click(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);

  TLabel* Label1;
  TListBox* ListBox1;
  TListBox* ListBox2;
  TLabel* Label11;
  TButton* Button1;
  TButton* Button2;

private:
  // Shows the differences of the copy chosen in ListBox1.
  void ShowChosen();

  savehistory::THistoryList FList;
  savehistory::TStatisticBytes FShown;
  AnsiString FFolderNote;
  std::optional<THistoryEntry> FChosen;
};
