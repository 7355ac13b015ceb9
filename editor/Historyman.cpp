/*
 * Shows the backup copies of a save in one list and, for the chosen copy, its differing statistics
 * in another. List fills FList and the upper list, then ShowChosen derives everything else from
 * the selected row; a click on a row runs ShowChosen again. Rows and FList.Copies share one order,
 * so a row's index is also the copy's index. The window itself restores nothing: it leaves the
 * chosen entry in FChosen for its caller.
 */
#include "editor/Historyman.h"

#include "embedded/historyman_layout.h"
#include "forms/layout.h"
#include "savecore/savelayout.h"

namespace {

const THandlerTable& Handlers() {
  static const THandlerTable table = [] {
    THandlerTable t;
    // These names tie the layout's events to the methods, so a handler renamed in the layout must
    // be renamed here too.
    t.Notify("ListBox1Click", &TfrmHistoryMan::ListBox1Click)
        .Notify("Button1Click", &TfrmHistoryMan::Button1Click)
        .Notify("Button2Click", &TfrmHistoryMan::Button2Click);
    return t;
  }();
  return table;
}

// The statistic's label, the two Vitality values told apart as the two
// boxes beside the "／" are.
AnsiString FieldName(std::size_t field) {
  AnsiString name = savelayout::Fields[field].Label;
  // Two neighbouring fields with the same label are a pair: the first gets "（左）", the second
  // "（右）". The bounds are tested first, so that the ends of the table are never overrun.
  if (field + 1 < savelayout::Fields.size() && name == savelayout::Fields[field + 1].Label) return name + "（左）";
  if (field > 0 && name == savelayout::Fields[field - 1].Label) return name + "（右）";
  return name;
}

// Why a copy, or the history, could not be read: the file layer's text.
AnsiString Reason(const std::exception_ptr& error) {
  // Rethrowing is how the exception's type and text are reached. The pointer must not be null.
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (...) {
    return "原因は不明です。";
  }
}

// "１" to "８".
AnsiString SlotCaption(int slot) {
  static const char* const digits[] = {"１", "２", "３", "４", "５", "６", "７", "８"};
  // Slots count from 0, so 0 gives "１" and 7 gives "８"; other values lie outside the table.
  return digits[slot];
}

}  // namespace

TfrmHistoryMan::TfrmHistoryMan(TComponent* Owner) : TForm(Owner) {
  // The layout creates the components, so it must be read before Find can look them up.
  ReadLayout(historyman_layout("Historyman.dfm"), "Historyman.dfm", Handlers());
  Label1 = Find<TLabel>("Label1");
  ListBox1 = Find<TListBox>("ListBox1");
  ListBox2 = Find<TListBox>("ListBox2");
  Label11 = Find<TLabel>("Label11");
  Button1 = Find<TButton>("Button1");
  Button2 = Find<TButton>("Button2");
}

void TfrmHistoryMan::List(const AnsiString& root, const AnsiString& fileName,
                          const savehistory::TStatisticBytes& shown) {
  FShown = shown;
  // Emptied first, so that without a folder, or when the listing fails, no copies of an earlier
  // call stay on show.
  FList = savehistory::THistoryList();
  std::vector<AnsiString> lines;
  if (root.IsEmpty()) {
    FFolderNote = "バックアップ履歴の場所がありません。" + TBackUpHistory::NoFolderText();
  } else {
    try {
      FList = savehistory::ListHistory(TBackUpHistory(root), fileName);
      savehistory::CompareWith(FList, FShown);
      FFolderNote = FList.Copies.empty()
                        ? "このファイルのバックアップはまだありません（書き込むたびに、その前の内容が残ります）。\n履歴の場所: " + root
                        : "履歴の場所: " + FList.Folder;
    } catch (const Exception& e) {
      FFolderNote = "バックアップ履歴を読めません。\n" + e.Message();
    }
  }
  for (const savehistory::TListedCopy& copy : FList.Copies) {
    // An error wins over a count; "-" stands for a copy that has neither.
    const AnsiString differing = copy.Error       ? AnsiString("読めません")
                                 : copy.Differing ? IntToStr(static_cast<int64_t>(*copy.Differing))
                                                  : AnsiString("-");
    lines.push_back(AnsiString(savehistory::TimeText(copy.Entry.Time, false)) + "\t" +
                    IntToStr(static_cast<int64_t>(copy.Entry.Size)) + " バイト\t" + differing);
  }
  ListBox1->Items()->Assign(lines);
  ListBox1->SetItemIndex(lines.empty() ? -1 : 0);
  // Called for an empty list as well, since the note, the second list and the button must be set
  // then too.
  ShowChosen();
}

void TfrmHistoryMan::ShowChosen() {
  // The index is -1 when nothing is selected; copy is then null and the folder note is shown.
  const int index = ListBox1->ItemIndex();
  const savehistory::TListedCopy* copy =
      index >= 0 && index < static_cast<int>(FList.Copies.size()) ? &FList.Copies[static_cast<std::size_t>(index)]
                                                                   : nullptr;
  std::vector<AnsiString> lines;
  AnsiString note = FFolderNote;
  if (copy && copy->Statistics) {
    for (const savehistory::TDifference& d : savehistory::Differences(*copy->Statistics, FShown))
      lines.push_back(SlotCaption(d.Slot) + "\t" + savelayout::TabCaptions[static_cast<std::size_t>(d.Tab)] + "\t" +
                      FieldName(d.Field) + "\t" + IntToStr(d.Copy) + "\t" + IntToStr(d.Current));
    if (lines.empty()) lines.push_back("（能力値の違いはありません）");
  } else if (copy) {
    note = "このバックアップを読めません。\n" + Reason(copy->Error);
  }
  ListBox2->Items()->Assign(lines);
  Label11->SetCaption(note);
  // Only a copy whose statistics were read can be taken back.
  Button1->SetEnabled(copy && copy->Statistics);
}

void TfrmHistoryMan::ListBox1Click(TObject*) { ShowChosen(); }

// Back to the chosen copy's content: the editor takes it once the window
// has closed.
void TfrmHistoryMan::Button1Click(TObject*) {
  const int index = ListBox1->ItemIndex();
  if (index < 0 || index >= static_cast<int>(FList.Copies.size())) return;
  // Set before the window closes with mrOk, the result on which the caller reads Chosen().
  FChosen = FList.Copies[static_cast<std::size_t>(index)].Entry;
  SetModalResult(mrOk);
}

void TfrmHistoryMan::Button2Click(TObject*) { Close(); }
