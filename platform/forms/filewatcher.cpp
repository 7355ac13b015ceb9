/*
 * Turns bursts of system reports about one file into single OnChange calls. The widget set's event
 * loop calls Reported, which runs two timers; the first to fire calls Settled, and that queues
 * TakeChange on the application. TakeChange compares the file's stamp with the known one before it
 * fires OnChange.
 */
#include "forms/filewatcher.h"

#include "classes/filewatch.h"
#include "forms/forms.h"
#include "forms/layoutprop.h"
#include "forms/widgetset.h"

namespace {

// The system's reports of one file, served by the backend's event loop.
class TSystemFileChangeWatch : public TFileChangeWatch {
public:
  TSystemFileChangeWatch(TWidgetSet& widgetSet, const AnsiString& fileName, std::function<void()> changed)
      : FWidgetSet(widgetSet), FSource(fileName), FChanged(std::move(changed)) {
    const auto ready = [this] {
      if (FSource.TakeChanges()) FChanged();
    };
    if (FSource.Descriptor() >= 0) FWidgetSet.WatchDescriptor(FSource.Descriptor(), ready);
    else FWidgetSet.WatchHandle(FSource.Handle(), ready);
  }
  // Unregisters in the body, while FSource still exists, because the registered callback uses this
  // object. The test matches the constructor's, so the same kind of registration is undone.
  ~TSystemFileChangeWatch() override {
    if (FSource.Descriptor() >= 0) FWidgetSet.UnwatchDescriptor(FSource.Descriptor());
    else FWidgetSet.UnwatchHandle(FSource.Handle());
  }
  bool Watching() const override { return FSource.Watching(); }

private:
  TWidgetSet& FWidgetSet;
  TFileChangeSource FSource;
  std::function<void()> FChanged;
};

}  // namespace

std::unique_ptr<TFileChangeWatch> TWidgetSet::WatchFileChanges(const AnsiString& fileName,
                                                               std::function<void()> changed) {
  return std::make_unique<TSystemFileChangeWatch>(*this, fileName, std::move(changed));
}

TFileWatcher::TFileWatcher(TComponent* AOwner)
    : TComponent(AOwner), FQuiet(new TTimer(this)), FLatest(new TTimer(this)),
      FSelf(std::make_shared<TFileWatcher*>(this)) {
  // A TTimer starts enabled, so both are switched off until a report comes.
  for (TTimer* timer : {FQuiet, FLatest}) {
    timer->SetEnabled(false);
    timer->OnTimer = [this](TObject* sender) { Settled(sender); };
  }
  FQuiet->SetInterval(DefaultQuietTime);
  FLatest->SetInterval(DefaultMaxDelay);
}

TFileWatcher::~TFileWatcher() {
  *FSelf = nullptr;
  FWatch.reset();
}

void TFileWatcher::SetFileName(const AnsiString& value) {
  if (value == FFileName && (value.IsEmpty() || Watching())) return;
  // The old watch and its countdowns end before the new name is stored, so they cannot settle for
  // the new file.
  FWatch.reset();
  FQuiet->SetEnabled(false);
  FLatest->SetEnabled(false);
  FFileName = value;
  FWatchError = AnsiString();
  if (value.IsEmpty() || !HasWidgetSet()) return;
  try {
    FWatch = WidgetSet().WatchFileChanges(value, [this] { Reported(); });
  } catch (const Exception& e) {
    // A failure is kept as text instead of thrown; FWatch stays empty, so Watching gives false.
    FWatchError = e.Message();
  }
}

bool TFileWatcher::Watching() const { return FWatch && FWatch->Watching(); }

// Each report puts the quiet moment off again; the latest moment stays
// where the first report put it.
void TFileWatcher::Reported() {
  // SetEnabled ignores an unchanged value, so only off and on restarts the countdown. With the
  // defaults, reports at 0, 200 and 400 ms settle at 650 ms; reports that keep coming every 200 ms
  // settle at 2000 ms.
  FQuiet->SetEnabled(false);
  FQuiet->SetEnabled(true);
  if (!FLatest->Enabled()) FLatest->SetEnabled(true);
}

void TFileWatcher::Settled(TObject*) {
  // Either timer may have fired; stopping both keeps the other from settling the same burst again.
  FQuiet->SetEnabled(false);
  FLatest->SetEnabled(false);
  if (FQueued || !Application) return;
  FQueued = true;
  // The call holds its own share of FSelf, so it can still test the pointer after the watcher is
  // gone.
  Application->QueueAsyncCall([self = FSelf] {
    if (*self) (*self)->TakeChange();
  });
}

void TFileWatcher::TakeChange() {
  // Cleared before OnChange runs, so that a change settled during the handler can queue another
  // call.
  FQueued = false;
  if (FFileName.IsEmpty() || StillKnown()) return;
  if (OnChange) OnChange(this);
}

bool TFileWatcher::StillKnown() const {
  if (!FKnown.Valid() || FKnown.Blurred()) return false;
  try {
    const TFileReader reader(FFileName, TFileRole::UserFile);
    return reader.Stamp().SameAs(FKnown);
  } catch (const Exception&) {
    return false;  // gone, or no longer a file: the owner looks
  }
}

bool TFileWatcher::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  // A moment of a millisecond to a minute.
  const auto moment = [&p] {
    // The timers never fire at an interval of 0. Testing before the cast also keeps a negative
    // number from becoming a huge unsigned one.
    if (p.Int() < 1 || p.Int() > 60000) p.Fail("\"" + p.Name() + "\" は 1 から 60000（ミリ秒）で指定して下さい");
    return static_cast<unsigned>(p.Int());
  };
  if (n == "QuietTime") SetQuietTime(moment());
  else if (n == "MaxDelay") SetMaxDelay(moment());
  else if (n == "OnChange") OnChange = p.Handler();
  else return false;
  return true;
}
