#include <gtest/gtest.h>

#include <string>

#include "forms/dfmparse.h"

namespace {

// A compact text of a tree: objects as Name:Class@line{...}, properties as
// name@line=value, values tagged by kind (I integer, F float, S string,
// N identifier, [set], (list), <{item}{item}>, B binary; the values of
// floats and binaries are not kept).
std::string Dump(const dfm::Value& v);

// Ends every property with a semicolon, the last one too. Values can hold property lists and
// properties hold values, which is why the Value overload has to be declared ahead of this one.
std::string Dump(const std::vector<dfm::Property>& props) {
  std::string out;
  for (const auto& p : props) out += p.name + "@" + std::to_string(p.line) + "=" + Dump(p.value) + ";";
  return out;
}

std::string Dump(const dfm::Value& v) {
  using K = dfm::Value::Kind;
  std::string out;
  switch (v.kind) {
    case K::Integer: return "I" + std::to_string(v.integer);
    case K::Float: return "F";
    case K::String: return "S'" + v.text + "'";
    case K::Identifier: return "N" + v.text;
    case K::Set:
      out = "[";
      // Compares addresses, not texts, to find the last element, so a set that repeats its last
      // name would still get its commas.
      for (const auto& s : v.set) out += s + (&s == &v.set.back() ? "" : ",");
      return out + "]";
    case K::List:
      out = "(";
      for (const auto& item : v.items) out += Dump(item) + (&item == &v.items.back() ? "" : " ");
      return out + ")";
    case K::Collection:
      out = "<";
      // Each item is itself a property list, so this goes back to the overload for properties.
      for (const auto& item : v.collection) out += "{" + Dump(item) + "}";
      return out + ">";
    case K::Binary: return "B";
  }
  // Reached only by a kind outside the cases above; the mark then shows up as a mismatch in the
  // compared tree.
  return "?";
}

// Properties are written before children, and children follow one another without a separator, so
// the text keeps the order within each group but not how the two were mixed in the source.
std::string Dump(const dfm::Object& o) {
  std::string out = o.name + ":" + o.className + "@" + std::to_string(o.line) + "{" + Dump(o.properties);
  for (const auto& c : o.children) out += Dump(c);
  return out + "}";
}

// Wraps property lines in a form so each case shows only what it is about.
std::string InForm(const std::string& body) { return "object F: TForm\n" + body + "\nend\n"; }

TEST(DfmParse, GivesTheTreeOfEachValueKindAndNesting) {
  const struct { std::string text; std::string tree; } cases[] = {
      {"object Form1: TForm\nend", "Form1:TForm@1{}"},
      {InForm("A = 0\nB = -56\nC = +7\nD = $FF\nE = -$10\nG = $FFFFFFFFFFFFFFFF"),
       "F:TForm@1{A@2=I0;B@3=I-56;C@4=I7;D@5=I255;E@6=I-16;G@7=I-1;}"},
      {InForm("A = 9223372036854775807\nB = -9223372036854775808"),
       "F:TForm@1{A@2=I9223372036854775807;B@3=I-9223372036854775808;}"},
      {InForm("A = 1.5\nB = -2.25e3\nC = 1E2\nD = +0.5"), "F:TForm@1{A@2=F;B@3=F;C@4=F;D@5=F;}"},
      {InForm("Visible = True\nOnClick = Form1.Button1Click\nFont.Color = clBlack"),
       "F:TForm@1{Visible@2=NTrue;OnClick@3=NForm1.Button1Click;Font.Color@4=NclBlack;}"},
      {InForm("Font.Style = [fsBold, fsItalic]\nAnchors = []\nB = [ akLeft ]"),
       "F:TForm@1{Font.Style@2=[fsBold,fsItalic];Anchors@3=[];B@4=[akLeft];}"},
      {InForm("Items.Strings = (\n  'one'\n  'two')\nN = (1 -2 x)\nE = ()"),
       "F:TForm@1{Items.Strings@2=(S'one' S'two');N@5=(I1 I-2 Nx);E@6=();}"},
      {InForm("Data = {\n  0A0b\n  FF }\nEmpty = {}"), "F:TForm@1{Data@2=B;Empty@5=B;}"},
      {InForm("Cols = <\n  item\n    Width = 500\n  end\n  item\n    Text = 'x'\n    Width = 2\n  end>\nNone = <>"),
       "F:TForm@1{Cols@2=<{Width@4=I500;}{Text@7=S'x';Width@8=I2;}>;None@10=<>;}"},
      // Keywords in any case, every object keyword, an unnamed object, children after properties.
      {"OBJECT Form1: TForm\n  Caption = 'a'\n  inherited P: TPanel\n    inline F2: TFrame\n    End\n"
       "  end\n  object TLabel\n  END\nend",
       "Form1:TForm@1{Caption@2=S'a';P:TPanel@3{F2:TFrame@4{}}:TLabel@7{}}"},
      // A byte order mark and CRLF line ends.
      {"\xEF\xBB\xBFobject A: TB\r\n  X = 'y'\r\n\r\n  Z = 1\r\nend\r\n", "A:TB@1{X@2=S'y';Z@4=I1;}"},
  };
  // The exception is caught inside the loop, so a case that fails to parse is reported with its
  // source and the remaining cases still run.
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(Dump(dfm::Parse(c.text, "t.dfm")), c.tree) << c.text;
    } catch (const EParserError& e) {
      ADD_FAILURE() << e.Message() << "\n" << c.text;
    }
  }
}

// Codes are UTF-16 units, decimal or hex after $, and the text comes out as UTF-8: #12354 is
// $3042, the first kana after the quoted part. The pair $D83D, $DE00 joins to U+1F600, which takes
// four bytes.
TEST(DfmParse, ResolvesQuotesCharacterCodesAndConcatenation) {
  const struct { const char* source; const char* text; } cases[] = {
      {"'It''s'", "It's"},
      {"''", ""},
      {"''''", "'"},
      {"'a'#13#10'b'", "a\r\nb"},
      {"#$41#66", "AB"},
      {"'セーブ''データ'", "セーブ'データ"},
      {"'保存'#12354#$3044", "保存あい"},
      {"#$D83D#$DE00", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
      {"'ステータス' +\n  ' 編集'\n  + #$FF01", "ステータス 編集！"},
      {"'\xFF\xFE'", "\xFF\xFE"},  // bytes that are not UTF-8 pass through
  };
  for (const auto& c : cases) {
    const dfm::Object o = dfm::Parse(InForm(std::string("Caption = ") + c.source), "t.dfm");
    // Must stop the test on a mismatch, since the next lines index the first property.
    ASSERT_EQ(o.properties.size(), 1u) << c.source;
    EXPECT_EQ(o.properties[0].value.kind, dfm::Value::Kind::String) << c.source;
    EXPECT_EQ(o.properties[0].value.text, c.text) << c.source;
  }
  // Kept out of the table because its const char* fields would end at the NUL; the explicit length
  // 2 keeps both characters in the expected string.
  const dfm::Object nul = dfm::Parse(InForm("Caption = #0'x'"), "t.dfm");
  EXPECT_EQ(nul.properties[0].value.text, std::string("\0x", 2));
}

TEST(DfmParse, NamesTheFileTheLineAndTheFaultOfBrokenInput) {
  const struct { std::string text; int line; const char* message; } cases[] = {
      {"", 1, "'object' が必要ですが、ファイルが終わっています"},
      {"Form1: TForm\nend", 1, "'object' が必要ですが、'Form1' があります"},
      {"object Form1: TForm\n  Caption = 'abc\nend", 2, "文字列の終わりがありません"},
      {"object Form1: TForm\n  Caption = 'abc", 2, "文字列の終わりがありません"},
      {"object A: TB\n  X = 1\n", 3, "プロパティ名か 'end' が必要ですが、ファイルが終わっています"},
      {"object 12: TB\nend", 1, "名前が必要ですが、数値 '12' があります"},
      {"object A: 'x'\nend", 1, "クラス名が必要ですが、文字列があります"},
      {InForm("  X 1"), 2, "'=' が必要ですが、数値 '1' があります"},
      {InForm("  X = )"), 2, "値が必要ですが、')' があります"},
      {InForm("  X = @"), 2, "使えない文字 '@' があります"},
      {InForm("  X = あ"), 2, "使えない文字 #$E3 があります"},
      {InForm("  // note"), 2, "使えない文字 '/' があります"},
      {"object A: TB\nend\nobject C: TD\nend", 3, "最後の 'end' の後に余分な内容があります"},
      {InForm("  X = 9223372036854775808"), 2, "整数 '9223372036854775808' が範囲外です"},
      {InForm("  X = $10000000000000000"), 2, "整数 '$10000000000000000' が範囲外です"},
      {InForm("  X = 1e999"), 2, "数値 '1e999' が範囲外です"},
      {InForm("  X = 12ab"), 2, "数値 '12ab' の書き方が正しくありません"},
      {InForm("  X = 1."), 2, "数値 '1.' の書き方が正しくありません"},
      {InForm("  X = 2e+"), 2, "数値 '2e+' の書き方が正しくありません"},
      {InForm("  X = $"), 2, "数値 '$' の書き方が正しくありません"},
      {InForm("  Font..Name = 1"), 2, "名前 'Font..Name' が正しくありません"},
      {InForm("  X = #1114112"), 2, "文字コード '#1114112' が正しくありません"},
      {InForm("  X = 'a'#"), 2, "文字コード '#' が正しくありません"},
      {InForm("  X = #$D800'a'"), 2, "文字コード '#$D800' が正しくありません"},
      {InForm("  X = #$D800#65"), 2, "文字コード '#$D800' が正しくありません"},
      {InForm("  X = #$DC00"), 2, "文字コード '#$DC00' が正しくありません"},
      {InForm("  X = 'a' +\n 1"), 3, "'+' の後の文字列が必要ですが、数値 '1' があります"},
      {InForm("  X = [fsBold fsItalic]"), 2, "',' か ']' が必要ですが、'fsItalic' があります"},
      {InForm("  X = [1]"), 2, "集合の要素が必要ですが、数値 '1' があります"},
      {"object A: TB\n  X = ('a'\n", 3, "')' が必要ですが、ファイルが終わっています"},
      {InForm("  X = < Width = 1 >"), 2, "'item' か '>' が必要ですが、'Width' があります"},
      {InForm("  X = < item 5 end >"), 2, "プロパティ名か 'end' が必要ですが、数値 '5' があります"},
      {InForm("  X = {ABC}"), 2, "バイナリデータの桁数が奇数です"},
      {InForm("  X = {\n 0G }"), 3, "バイナリデータに使えない文字 'G' があります"},
      {"object A: TB\n  X = {\n 00\n", 2, "バイナリデータの終わりの '}' がありません"},
  };
  for (const auto& c : cases) {
    try {
      dfm::Parse(c.text, "Unit1.dfm");
      // Reached only when Parse returns normally, so input that is wrongly accepted fails too.
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), "Unit1.dfm(" + std::to_string(c.line) + "): " + c.message) << c.text;
      // The line is held in the exception as well as written into its message, and both must agree
      // with the table.
      EXPECT_EQ(e.Line(), c.line) << c.text;
    }
  }
}

TEST(DfmParse, LimitsNestingDepth) {
  // Puts each object header on its own line, so the object at depth n opens on line n.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "object O" + std::to_string(i) + ": TPanel\n";
    for (int i = 0; i < depth; ++i) s += "end\n";
    return s;
  };
  // The limit is inclusive: kMaxDepth nested objects still parse, and one more must throw.
  EXPECT_NO_THROW(dfm::Parse(nested(dfm::kMaxDepth), "t.dfm"));
  try {
    dfm::Parse(nested(dfm::kMaxDepth + 1), "t.dfm");
    ADD_FAILURE() << "accepted a too deep layout";
  } catch (const EParserError& e) {
    EXPECT_EQ(e.Message(), "t.dfm(65): 入れ子が深すぎます（最大 64 段）");
  }
  // Lists and collections count too; a long run of brackets fails at the limit, not at the stack's end.
  EXPECT_THROW(dfm::Parse(InForm("X = " + std::string(100000, '(')), "t.dfm"), EParserError);
  std::string items = "X = ";
  for (int i = 0; i < 40; ++i) items += "< item Y = ";
  EXPECT_THROW(dfm::Parse(InForm(items), "t.dfm"), EParserError);
}

}  // namespace
