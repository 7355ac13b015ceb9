#pragma once
// Layout files: a window's controls, places, captions, fonts and event
// bindings, in the classic form-text syntax, compiled into the program.
//
// Reading happens in two stages: dfmparse.h turns the text into a tree; this
// unit creates the components through a registry of classes, sets their
// properties, and binds handler names through the form's table of member
// functions. An unknown class, property or handler stops the reading with
// ELayoutError naming the file, the line and the name.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "forms/forms.h"


// The handlers a form offers to its layout, by name, and where its pictures
// come from.
class THandlerTable {
public:
  template <class F>
  THandlerTable& Notify(const char* name, void (F::*method)(TObject*)) {
    FNotify[name] = Binder<TNotifyEvent>(method);
    return *this;
  }
  template <class F>
  THandlerTable& Close(const char* name, void (F::*method)(TObject*, TCloseAction&)) {
    FClose[name] = Binder<TCloseEvent>(method);
    return *this;
  }
  template <class F>
  THandlerTable& CloseQuery(const char* name, void (F::*method)(TObject*, bool&)) {
    FCloseQuery[name] = Binder<TCloseQueryEvent>(method);
    return *this;
  }
  template <class F>
  THandlerTable& DropFiles(const char* name, void (F::*method)(TObject*, const std::vector<AnsiString>&)) {
    FDropFiles[name] = Binder<TDropFilesEvent>(method);
    return *this;
  }
  // Bytes of a picture named in the layout (Picture.Name = 'back.bmp').
  THandlerTable& Resources(std::function<std::string_view(std::string_view)> lookup) {
    FResources = std::move(lookup);
    return *this;
  }

  std::optional<TNotifyEvent> FindNotify(TForm& form, const std::string& name) const;
  std::optional<TCloseEvent> FindClose(TForm& form, const std::string& name) const;
  std::optional<TCloseQueryEvent> FindCloseQuery(TForm& form, const std::string& name) const;
  std::optional<TDropFilesEvent> FindDropFiles(TForm& form, const std::string& name) const;
  std::string_view FindResource(std::string_view name) const;

private:
  // What binds Method to the form a layout is read into.
  template <class Event, class F, class... Args>
  static std::function<Event(TForm&)> Binder(void (F::*method)(TObject*, Args...)) {
    return [method](TForm& form) -> Event {
      F* self = static_cast<F*>(&form);
      return [self, method](TObject* sender, Args... args) { (self->*method)(sender, args...); };
    };
  }

  std::map<std::string, std::function<TNotifyEvent(TForm&)>> FNotify;
  std::map<std::string, std::function<TCloseEvent(TForm&)>> FClose;
  std::map<std::string, std::function<TCloseQueryEvent(TForm&)>> FCloseQuery;
  std::map<std::string, std::function<TDropFilesEvent(TForm&)>> FDropFiles;
  std::function<std::string_view(std::string_view)> FResources;
};

// Classes a layout may name. The standard controls are registered already;
// a program adds its own non-visual components.
using TComponentFactory = std::function<TComponent*(TComponent* owner)>;
void RegisterLayoutClass(const std::string& className, TComponentFactory factory);
template <class T>
void RegisterLayoutClass(const std::string& className) {
  RegisterLayoutClass(className, [](TComponent* owner) -> TComponent* { return new T(owner); });
}
