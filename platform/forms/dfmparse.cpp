/*
 * Turns layout text into a tree of objects, properties and values in one forward pass with a
 * single token of lookahead. Lexer skips blanks, counts lines and checks the spelling of each
 * token; Parser holds the current token in FTok and descends recursively through ParseObject,
 * ParseProperty and ParseValue. Each of these is entered with its first token in FTok and leaves
 * FTok on the token after its last, which is what lets them call one another. The first mistake
 * throws EParserError, so a caller gets a whole tree or none.
 */
#include "forms/dfmparse.h"

#include "rtl/unicode.h"

#include <charconv>
#include <utility>

EParserError::EParserError(const std::string& fileName, int line, const std::string& reason)
    : Exception(AnsiString(fileName + "(" + std::to_string(line) + "): " + reason)), FLine(line) {}

namespace dfm {
namespace {

enum class Tok { End, Identifier, String, Integer, Float, Binary, Symbol };

struct Token {
  Tok kind = Tok::End;
  char symbol = 0;
  // Points into the layout text, not into the lexer, so it stays usable after the lexer moves on,
  // but only while that text lives.
  std::string_view source;  // the token's bytes in the layout
  std::string str;          // String: the resolved text
  int64_t integer = 0;
  int line = 1;
};

// These tests cover ASCII only and do not depend on the locale. Bytes of 0x80 and above, which may
// be negative as char, simply fail them.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only word is folded to lower case, so keyword must be given in lower case: "OBJECT" matches
// "object", but nothing written with capitals matches "Object".
bool SameKeyword(std::string_view word, std::string_view keyword) {
  if (word.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != keyword[i]) return false;
  }
  return true;
}

// Source text shown inside a message, cut short so a huge token cannot make a huge message.
std::string Quoted(std::string_view s) {
  constexpr std::size_t kShown = 40;
  std::string out = "'";
  out += s.substr(0, kShown);
  if (s.size() > kShown) out += "...";
  return out + "'";
}

// A byte outside any token: printable ASCII as itself, anything else as its code.
std::string CharText(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u > 32 && u < 127) return Quoted(std::string_view(&c, 1));
  static const char kHex[] = "0123456789ABCDEF";
  return std::string("#$") + kHex[u >> 4] + kHex[u & 15];
}

// Joins a Japanese particle to a phrase, with a blank after quoted or ASCII text only.
std::string WithParticle(const std::string& phrase, const char* particle) {
  // In UTF-8 every byte of a non-ASCII character is 0x80 or above, so the last byte is enough to
  // decide: "'end'" gets a blank before the particle, "値" does not.
  const bool ascii = !phrase.empty() && static_cast<unsigned char>(phrase.back()) < 0x80;
  return phrase + (ascii ? " " : "") + particle;
}

class Lexer {
public:
  Lexer(std::string_view text, const std::string& fileName) : FText(text), FFileName(fileName) {
    // Without this a leading byte order mark would be refused as an unusable character.
    if (FText.substr(0, 3) == "\xEF\xBB\xBF") FPos = 3;
  }

  [[noreturn]] void Fail(int line, const std::string& reason) const {
    throw EParserError(FFileName, line, reason);
  }

  Token Next() {
    SkipSpace();
    Token t;
    // Taken before the token is read, because binary data can run over several lines and is to be
    // reported where it starts.
    t.line = FLine;
    if (AtEnd()) return t;
    const std::size_t start = FPos;
    const char c = FText[FPos];
    if (IsLetter(c)) {
      ReadIdentifier(t);
    } else if (IsDigit(c) || c == '$' ||
               ((c == '-' || c == '+') && FPos + 1 < FText.size() &&
                (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
      // A sign gets here only with a digit or '$' right behind it. Any other '+' is the symbol
      // that joins strings, and any other '-' is refused below.
      ReadNumber(t);
    } else if (c == '\'' || c == '#') {
      ReadString(t);
    } else if (c == '{') {
      ReadBinary(t);
    } else if (c == '=' || c == ':' || c == '[' || c == ']' || c == '(' || c == ')' || c == '<' ||
               c == '>' || c == ',' || c == '+') {
      t.kind = Tok::Symbol;
      t.symbol = c;
      ++FPos;
    } else {
      Fail(FLine, "使えない文字 " + CharText(c) + " があります");
    }
    t.source = FText.substr(start, FPos - start);
    return t;
  }

private:
  bool AtEnd() const { return FPos >= FText.size(); }
  // The '\0' given at the end is no letter, digit or hex digit, so loops that test Peek for those
  // stop there without asking AtEnd.
  char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }

  void SkipSpace() {
    while (!AtEnd() && IsSpace(FText[FPos])) {
      // The one place where lines are counted. Only '\n' counts, so a CR LF pair is one line;
      // other token readers must not step over a line break themselves.
      if (FText[FPos] == '\n') ++FLine;
      ++FPos;
    }
  }

  // Letters, digits, '_' and dots between name parts: "Font.Name", "Form1.Button1Click".
  void ReadIdentifier(Token& t) {
    const std::size_t start = FPos;
    bool badDot = false;
    while (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '.')) {
      // A dot must have a letter or digit behind it, so "Font." and "Font..Name" are bad. The loop
      // still runs to the end of the name so that the message can show all of it.
      if (Peek() == '.' && (FPos + 1 >= FText.size() || !(IsLetter(FText[FPos + 1]) || IsDigit(FText[FPos + 1]))))
        badDot = true;
      ++FPos;
    }
    if (badDot) Fail(FLine, "名前 " + Quoted(FText.substr(start, FPos - start)) + " が正しくありません");
    t.kind = Tok::Identifier;
  }

  // Steps over the rest of the malformed word before failing, so that 12abc is quoted whole and
  // not as '12'.
  [[noreturn]] void FailNumber(std::size_t start) {
    while (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek()) || Peek() == '.')) ++FPos;
    Fail(FLine, "数値 " + Quoted(FText.substr(start, FPos - start)) + " の書き方が正しくありません");
  }

  // [+-] digits [. digits] [e [+-] digits], or [+-] $hex.
  void ReadNumber(Token& t) {
    const std::size_t start = FPos;
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') negative = FText[FPos++] == '-';
    const std::size_t digitsStart = FPos;
    uint64_t magnitude = 0;
    bool overflow = false;
    if (Peek() == '$') {
      ++FPos;
      const std::size_t hexStart = FPos;
      while (HexValue(Peek()) >= 0) {
        // Tested before the shift: if any of the top four bits is set, the next digit would push
        // it out. Leading zeros therefore do no harm, and a seventeenth significant digit is an
        // overflow.
        if (magnitude >> 60) overflow = true;
        magnitude = (magnitude << 4) | static_cast<uint64_t>(HexValue(FText[FPos++]));
      }
      if (FPos == hexStart || IsLetter(Peek()) || Peek() == '.') FailNumber(start);
      // Sixteen hex digits are a bit pattern: $FFFFFFFFFFFFFFFF is -1.
      if (overflow) Fail(FLine, "整数 " + Quoted(FText.substr(start, FPos - start)) + " が範囲外です");
      t.kind = Tok::Integer;
      // Negation is done on the unsigned value, where wrapping is defined; negating the smallest
      // int64_t would not be.
      t.integer = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
      return;
    }
    while (IsDigit(Peek())) {
      const auto digit = static_cast<uint64_t>(FText[FPos++] - '0');
      // Asks whether the next step would pass UINT64_MAX, 18446744073709551615. With
      // 1844674407370955161 read so far, a 5 still fits, while for a 6 the bound drops to
      // 1844674407370955160 and overflow is set. The flag stays set because magnitude wraps from
      // then on.
      if (magnitude > (UINT64_MAX - digit) / 10) overflow = true;
      magnitude = magnitude * 10 + digit;
    }
    bool isFloat = false;
    if (Peek() == '.') {
      isFloat = true;
      ++FPos;
      if (!IsDigit(Peek())) FailNumber(start);
      while (IsDigit(Peek())) ++FPos;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      isFloat = true;
      ++FPos;
      if (Peek() == '+' || Peek() == '-') ++FPos;
      if (!IsDigit(Peek())) FailNumber(start);
      while (IsDigit(Peek())) ++FPos;
    }
    if (IsLetter(Peek()) || Peek() == '.') FailNumber(start);
    const std::string_view source = FText.substr(start, FPos - start);
    // The magnitude and overflow found above matter to integers only: 99999999999999999999.5 is
    // accepted as a float.
    if (isFloat) {
      // from_chars does not take a leading '+'.
      const char* first = FText.data() + (FText[start] == '+' ? digitsStart : start);
      // Converted only to check the range, so that 1e999 is refused; the token carries no float
      // value.
      double number = 0;
      const auto [end, ec] = std::from_chars(first, FText.data() + FPos, number);
      if (ec == std::errc::result_out_of_range) Fail(FLine, "数値 " + Quoted(source) + " が範囲外です");
      if (ec != std::errc() || end != FText.data() + FPos) FailNumber(start);
      t.kind = Tok::Float;
      return;
    }
    // The negative side reaches one further: -9223372036854775808 is accepted, 9223372036854775808
    // is not.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (overflow || magnitude > limit) Fail(FLine, "整数 " + Quoted(source) + " が範囲外です");
    t.kind = Tok::Integer;
    t.integer = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
  }

  // Quoted runs ('' is a quote) and #code characters written next to each other
  // form one string. A code is a UTF-16 unit as the classic writer produces them, so
  // a surrogate pair #$D83D#$DE00 gives one character; a lone surrogate is refused.
  void ReadString(Token& t) {
    t.kind = Tok::String;
    uint32_t pendingHigh = 0;
    std::size_t pendingStart = 0;
    auto failCode = [&](std::size_t from) {
      Fail(FLine, "文字コード " + Quoted(FText.substr(from, FPos - from)) + " が正しくありません");
    };
    for (;;) {
      const char c = Peek();
      if (c == '#') {
        const std::size_t codeStart = FPos++;
        const bool hex = Peek() == '$';
        if (hex) ++FPos;
        const std::size_t digits = FPos;
        uint32_t cp = 0;
        while (hex ? HexValue(Peek()) >= 0 : IsDigit(Peek())) {
          const auto d = static_cast<uint32_t>(hex ? HexValue(Peek()) : Peek() - '0');
          ++FPos;
          // Stops growing once past the last code point, so a long run of digits cannot wrap round
          // to a valid code. The largest value reached, 0x10FFFF * 16 + 15, fits in 32 bits.
          if (cp <= 0x10FFFF) cp = cp * (hex ? 16 : 10) + d;
        }
        if (FPos == digits || cp > 0x10FFFF) failCode(codeStart);
        if (pendingHigh) {
          if (cp < 0xDC00 || cp > 0xDFFF) {
            // Steps back to the start of the second code, so that the message quotes only the
            // first one, which lacks its partner.
            FPos = codeStart;
            failCode(pendingStart);
          }
          // Each half carries ten bits. For #$D83D#$DE00 that is 0x3D << 10 = 0xF400 and 0x200,
          // which with 0x10000 make 0x1F600.
          AppendUtf8(t.str, 0x10000 + ((pendingHigh - 0xD800) << 10) + (cp - 0xDC00));
          pendingHigh = 0;
        } else if (cp >= 0xD800 && cp <= 0xDBFF) {
          pendingHigh = cp;
          pendingStart = codeStart;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          failCode(codeStart);
        } else {
          AppendUtf8(t.str, cp);
        }
        continue;
      }
      // The low half must be the very next code. Even an empty quoted run between the two, as in
      // #$D83D''#$DE00, leaves the first half alone and is refused.
      if (pendingHigh) {
        FPos = pendingStart + 1;
        while (Peek() == '$' || HexValue(Peek()) >= 0) ++FPos;
        failCode(pendingStart);
      }
      if (c != '\'') break;
      ++FPos;
      for (;;) {
        // A quoted run cannot cross a line break, so FLine stays right without counting here.
        // Longer texts are joined with '+' in ParseValue.
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail(FLine, "文字列の終わりがありません");
        const std::size_t runStart = FPos;
        while (!AtEnd() && Peek() != '\'' && Peek() != '\n' && Peek() != '\r') ++FPos;
        t.str.append(FText.substr(runStart, FPos - runStart));
        if (Peek() != '\'') continue;  // reports the missing quote above
        ++FPos;
        // A second quote right after the first is a literal one and the run goes on: 'It''s'
        // appends "It", then a quote, then "s". Otherwise the run is over, and the outer loop
        // looks for a '#' code directly behind it.
        if (Peek() != '\'') break;
        t.str += '\'';
        ++FPos;
      }
    }
  }

  // { hex digits }, with blanks and line breaks anywhere between the digits;
  // checked, but not kept (see Value).
  void ReadBinary(Token& t) {
    t.kind = Tok::Binary;
    // Kept for the missing '}', since by then FLine has moved to the end of the text.
    const int startLine = FLine;
    ++FPos;
    bool odd = false;
    for (;;) {
      SkipSpace();
      if (AtEnd()) Fail(startLine, "バイナリデータの終わりの '}' がありません");
      const char c = FText[FPos];
      if (c == '}') break;
      const int v = HexValue(c);
      if (v < 0) Fail(FLine, "バイナリデータに使えない文字 " + CharText(c) + " があります");
      ++FPos;
      // Pairs are counted over the whole block and not per group, so { 0A 0 B } passes with four
      // digits, as does an empty { }.
      odd = !odd;
    }
    if (odd) Fail(FLine, "バイナリデータの桁数が奇数です");
    ++FPos;
  }

  std::string_view FText;
  const std::string& FFileName;
  std::size_t FPos = 0;
  int FLine = 1;
};

class Parser {
public:
  Parser(std::string_view text, const std::string& fileName) : FLex(text, fileName) { Advance(); }

  Object ParseLayout() {
    if (!IsObjectKeyword()) Expected("'object'");
    Object root = ParseObject();
    // Checked here because ParseObject stops at its own 'end' and would leave a second top-level
    // object unread.
    if (FTok.kind != Tok::End) FLex.Fail(FTok.line, "最後の 'end' の後に余分な内容があります");
    return root;
  }

private:
  // Counts one level of nesting for as long as it lives.
  class Nest {
  public:
    // Bounds the recursion, and with it the stack a layout can use: level 64 is accepted, level 65
    // fails. When this constructor throws, the destructor does not run and the count stays raised,
    // which does not matter as the error ends the parse.
    explicit Nest(Parser& p) : FParser(p) {
      if (++FParser.FDepth > kMaxDepth)
        FParser.FLex.Fail(FParser.FTok.line, "入れ子が深すぎます（最大 " + std::to_string(kMaxDepth) + " 段）");
    }
    ~Nest() { --FParser.FDepth; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

  private:
    Parser& FParser;
  };

  void Advance() { FTok = FLex.Next(); }

  bool IsSymbol(char c) const { return FTok.kind == Tok::Symbol && FTok.symbol == c; }
  bool IsKeyword(std::string_view k) const { return FTok.kind == Tok::Identifier && SameKeyword(FTok.source, k); }
  bool IsObjectKeyword() const { return IsKeyword("object") || IsKeyword("inherited") || IsKeyword("inline"); }

  // Builds the message from what was needed and what FTok holds: with '=' needed and 5 found it
  // reads "'=' が必要ですが、数値 '5' があります". The end of the text is handled first, having no source to
  // quote.
  [[noreturn]] void Expected(const std::string& what) const {
    const std::string needed = WithParticle(what, "が必要ですが、");
    if (FTok.kind == Tok::End) FLex.Fail(FTok.line, needed + "ファイルが終わっています");
    std::string found;
    switch (FTok.kind) {
      case Tok::Identifier: found = Quoted(FTok.source); break;
      case Tok::Integer:
      case Tok::Float: found = "数値 " + Quoted(FTok.source); break;
      case Tok::String: found = "文字列"; break;
      case Tok::Binary: found = "バイナリデータ"; break;
      default: found = Quoted(FTok.source); break;
    }
    FLex.Fail(FTok.line, needed + WithParticle(found, "があります"));
  }

  void ExpectSymbol(char c) {
    if (!IsSymbol(c)) Expected(std::string("'") + c + "'");
    Advance();
  }

  std::string TakeIdentifier(const char* what) {
    if (FTok.kind != Tok::Identifier) Expected(what);
    std::string s(FTok.source);
    Advance();
    return s;
  }

  // At "object"/"inherited"/"inline": the header, then properties and children up to "end".
  Object ParseObject() {
    Nest nest(*this);
    Object obj;
    obj.line = FTok.line;
    Advance();
    obj.className = TakeIdentifier("名前");
    if (IsSymbol(':')) {
      Advance();
      // Whether the first word was a name or a class shows only at the ':'. "object Button1:
      // TButton" moves Button1 over to name; "object TButton" leaves name empty.
      obj.name = std::move(obj.className);
      obj.className = TakeIdentifier("クラス名");
    }
    for (;;) {
      // The keywords are tested before properties, since to the lexer they are plain identifiers.
      // Properties and children may be mixed; each list keeps its own order, but not how the two
      // were interleaved.
      if (IsKeyword("end")) break;
      if (IsObjectKeyword()) {
        obj.children.push_back(ParseObject());
        continue;
      }
      if (FTok.kind != Tok::Identifier) Expected("プロパティ名か 'end'");
      obj.properties.push_back(ParseProperty());
    }
    Advance();
    return obj;
  }

  Property ParseProperty() {
    Property p;
    p.line = FTok.line;
    p.name = TakeIdentifier("プロパティ名");
    ExpectSymbol('=');
    p.value = ParseValue();
    return p;
  }

  Value ParseValue() {
    Value v;
    v.line = FTok.line;
    switch (FTok.kind) {
      case Tok::Integer:
        v.kind = Value::Kind::Integer;
        v.integer = FTok.integer;
        Advance();
        return v;
      case Tok::Float:
        v.kind = Value::Kind::Float;
        Advance();
        return v;
      case Tok::Identifier:
        v.kind = Value::Kind::Identifier;
        v.text = std::string(FTok.source);
        Advance();
        return v;
      case Tok::Binary:
        v.kind = Value::Kind::Binary;
        Advance();
        return v;
      case Tok::String:
        v.kind = Value::Kind::String;
        // The text may be moved out because Advance replaces the whole token right after.
        v.text = std::move(FTok.str);
        Advance();
        // The parts may lie on different lines: 'ab' + 'cd' becomes the one value "abcd". Without
        // a '+', as in a list, they stay separate values.
        while (IsSymbol('+')) {
          Advance();
          if (FTok.kind != Tok::String) Expected("'+' の後の文字列");
          v.text += FTok.str;
          Advance();
        }
        return v;
      case Tok::Symbol:
        // The value handed on already has its line, that of the opening bracket.
        if (FTok.symbol == '[') return ParseSet(std::move(v));
        if (FTok.symbol == '(') return ParseList(std::move(v));
        if (FTok.symbol == '<') return ParseCollection(std::move(v));
        break;
      case Tok::End: break;
    }
    Expected("値");
  }

  Value ParseSet(Value v) {
    v.kind = Value::Kind::Set;
    Advance();
    if (IsSymbol(']')) {
      Advance();
      return v;
    }
    for (;;) {
      // An element is required after each ',', so [fsBold,] is refused; the empty set was dealt
      // with above.
      v.set.push_back(TakeIdentifier("集合の要素"));
      if (IsSymbol(']')) break;
      if (!IsSymbol(',')) Expected("',' か ']'");
      Advance();
    }
    Advance();
    return v;
  }

  Value ParseList(Value v) {
    Nest nest(*this);
    v.kind = Value::Kind::List;
    Advance();
    while (!IsSymbol(')')) {
      // Without this test ParseValue would report a missing value at the end of the text instead
      // of the missing ')'. Items have no separator between them.
      if (FTok.kind == Tok::End) Expected("')'");
      v.items.push_back(ParseValue());
    }
    Advance();
    return v;
  }

  Value ParseCollection(Value v) {
    Nest nest(*this);
    v.kind = Value::Kind::Collection;
    Advance();
    while (!IsSymbol('>')) {
      if (!IsKeyword("item")) Expected("'item' か '>'");
      // An item counts as a level of its own, so a value inside one lies two levels below the
      // object that has the collection. The level is given back at the end of each pass, so items
      // side by side do not add up.
      Nest itemNest(*this);
      Advance();
      std::vector<Property> item;
      while (!IsKeyword("end")) {
        if (FTok.kind != Tok::Identifier) Expected("プロパティ名か 'end'");
        item.push_back(ParseProperty());
      }
      Advance();
      v.collection.push_back(std::move(item));
    }
    Advance();
    return v;
  }

  Lexer FLex;
  Token FTok;
  int FDepth = 0;
};

}  // namespace

// Both arguments need to live only for this call: the parser refers to them, but the returned tree
// holds its own copies of all text.
Object Parse(std::string_view text, const std::string& fileName) {
  return Parser(text, fileName).ParseLayout();
}

}  // namespace dfm
