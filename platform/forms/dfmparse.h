#pragma once
// The first stage of the layout reader: form text (UTF-8) to a tree of
// objects and their properties. Nothing here knows any control class; the
// second stage creates controls from the tree.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/sysutils.h"

// A layout that cannot be read. The message starts with "file(line): ".
class EParserError : public Exception {
public:
  using Exception::Exception;
  // Formats "fileName(line): reason". The second stage raises ELayoutError
  // (layout.h) for what it finds wrong in a well-formed tree.
  EParserError(const std::string& fileName, int line, const std::string& reason);
  int Line() const noexcept { return FLine; }

private:
  int FLine = 0;
};

namespace dfm {

struct Property;

struct Value {
  // Float (1.5, 2e3) and Binary ({ 0A0B }) are read as the syntax has them,
  // so that a layout holding one is refused by the property it is given
  // to; no property takes one, so their values are not kept.
  enum class Kind { Integer, Float, String, Identifier, Set, List, Collection, Binary };
  Kind kind = Kind::Integer;
  int64_t integer = 0;           // Integer (decimal, negative, or $hex)
  std::string text;              // String (UTF-8, quotes resolved) or Identifier
  std::vector<std::string> set;  // Set: [fsBold, fsItalic]
  std::vector<Value> items;      // List: ( 'a' 'b' )
  std::vector<std::vector<Property>> collection;  // Collection: < item ... end >, one entry per item
  int line = 0;
};

struct Property {
  std::string name;  // may be dotted: "Font.Name"
  Value value;
  int line = 0;
};

struct Object {
  std::string name;  // empty for "object TClass"
  std::string className;
  int line = 0;
  std::vector<Property> properties;
  std::vector<Object> children;
};

// Objects, lists, collections and their items together nest at most this deep.
inline constexpr int kMaxDepth = 64;

// Parses a whole layout: exactly one top-level "object Name: TClass ... end"
// ("inherited" and "inline" are read like "object"). Raises EParserError
// naming fileName, the line and what was wrong.
Object Parse(std::string_view text, const std::string& fileName);

}  // namespace dfm
