#pragma once
// Fonts and colours of the layouts on X11: the Windows font names map to the
// Japanese faces that are installed (IPA fonts through Xft/fontconfig), and
// the classic system colours to FLTK colours.

#include <FL/Enumerations.H>

#include <string>

#include "forms/controls.h"

namespace fltkbackend {

// The installed family a layout's font name stands for ("ＭＳ Ｐゴシック" is
// drawn with IPAPGothic); names without a counterpart pass through.
std::string FamilyFor(const AnsiString& fontName);
// The family bold running text of Family is drawn in: a Japanese family
// of the same kind with a real bold face where one is installed (Noto Sans
// CJK JP for IPAPGothic), else Family.
std::string BoldFamilyFor(const std::string& family);
// FLTK's Xft name of the face: a style character (' ' plain, 'B' bold,
// 'I' italic, 'P' bold italic) followed by the family.
std::string XftFontName(const TFont& font);
// The FLTK font number of the face, registered on first use.
Fl_Font FontOf(const TFont& font);
// The same for the help page's headings: bold in the family
// BoldFamilyFor gives, whose kanji stay clear where Xft's thickened IPA
// strokes run together. Not for the layouts' captions: they are measured
// for the classic faces' proportional full-width letters, and Noto's are a
// whole em wide ("Ｖｉｔａｌｉｔｙ" no longer fits beside its edit box).
Fl_Font ReadingFontOf(const TFont& font);
// FLTK sizes are pixels: the character height of the font on the screen
// (scale.h).
int SizeOf(const TFont& font);
Fl_Color ColorOf(TColor color);
// The same for a control's font, and the colour of its text.
inline Fl_Font FontOf(const TControl& control) { return FontOf(control.Font()); }
inline int SizeOf(const TControl& control) { return SizeOf(control.Font()); }
inline Fl_Color TextColorOf(const TControl& control) { return ColorOf(control.Font().Color()); }

// Points FLTK's own fonts (used by its dialogs and the help viewer) at the
// Japanese faces and sets the classic colours.
void SetUpDefaults();

}  // namespace fltkbackend
