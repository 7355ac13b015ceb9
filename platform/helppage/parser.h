#pragma once
// The help file's HTML read into a page (document.h): headings, paragraphs,
// line breaks, bold and typewriter text, numbered and bulleted lists,
// tables and named anchors. Everything else is left out.

#include <string>
#include <string_view>

#include "helppage/document.h"

namespace helppage {

// Never fails: unknown tags are left out, unclosed ones end with the page.
TDocument Parse(std::string_view html);

// Why the help file Path, of these bytes, is no page the viewer shows: a
// help file of the classic help system, or any other file that is not
// HTML text. The message, naming the file, is for the user; "" when the
// bytes are a page.
std::string NotAPage(std::string_view bytes, const std::string& path);

}  // namespace helppage
