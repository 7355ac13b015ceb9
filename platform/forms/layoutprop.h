#pragma once
// One property of a layout file as a class reads it. The layout reader
// (layout.h) hands each property to the component it belongs to; every
// class reads its own properties beside its other code (ReadProperty) and
// passes the rest on to its base class. The value conversions, handler
// lookups and error messages are the reader's.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/events.h"
#include "forms/graphics.h"
#include "rtl/sysutils.h"

// A layout that cannot be read: the message names the file, the line and
// what is wrong.
class ELayoutError : public Exception { using Exception::Exception; };

class TLayoutProperty {
public:
  virtual ~TLayoutProperty() = default;

  virtual const std::string& Name() const = 0;
  // The value is a number (some properties take a number or a name).
  virtual bool IsInt() const = 0;
  // The value as each type of property takes it; a value of another kind
  // stops the reading with an error naming the property.
  virtual int Int() const = 0;
  virtual bool Bool() const = 0;
  virtual AnsiString Str() const = 0;
  virtual std::vector<AnsiString> Strings() const = 0;
  virtual const std::string& Ident() const = 0;
  virtual TColor Color() const = 0;
  virtual TFontStyles FontStyles() const = 0;
  // The handler the property names, from the form's table.
  virtual TNotifyEvent Handler() const = 0;
  virtual TCloseEvent CloseHandler() const = 0;
  virtual TCloseQueryEvent CloseQueryHandler() const = 0;
  virtual TDropFilesEvent DropFilesHandler() const = 0;
  // The bytes of the picture the property names.
  virtual std::string_view Resource() const = 0;
  // The bytes of another picture of the form's, by its file name; empty when
  // it has none of that name.
  virtual std::string_view Resource(std::string_view name) const = 0;
  // Each item of a collection (< item ... end >): NewItem once per item,
  // then Read for each of its properties; a property Read does not take
  // stops the reading, naming the item as What.
  virtual void ReadCollection(const std::function<void()>& newItem,
                              const std::function<bool(const TLayoutProperty&)>& read, const char* what) const = 0;
  // Stops the reading with an error at this property's line.
  [[noreturn]] void Fail(const std::string& message) const { throw Error(message); }
  // The error Fail raises: the message with the file and the line.
  virtual ELayoutError Error(const std::string& message) const = 0;

  // An identifier out of Names.
  template <class E>
  E Enum(std::initializer_list<std::pair<const char*, E>> names) const {
    const std::string& v = Ident();
    for (const auto& [name, value] : names)
      if (v == name) return value;
    Fail("\"" + Name() + "\" の値 \"" + v + "\" は使えません");
  }
};

// What a layout can set properties on.
class TLayoutReadable {
public:
  virtual ~TLayoutReadable() = default;
  // Sets the property; false when the class has no property of that name.
  virtual bool ReadProperty(const TLayoutProperty& p) = 0;
};
