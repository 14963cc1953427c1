#pragma once

#include <QByteArray>
#include <functional>

struct PageModel;

// A PDF's text layer maps each glyph back to one character, and the writer
// picks the lowest code point the font draws with that glyph. CJK fonts share
// glyphs between characters: 日 with the radical ⽇, 胶 with 㬵. Searching,
// copying or extracting text from such a file then finds ⽇ where 日 was printed.
namespace PdfTextMap {

// The character a text layer's character stands for; any other unchanged.
using Reading = std::function<uint(uint)>;

// Reads a character as the one the model prints with the same glyph of the
// same font, so that the file reads as the page does.
Reading printedIn(const PageModel &model);

// The PDF with every character of its text layers read through `printed`.
// Anything it cannot follow is returned unchanged.
QByteArray readAs(const QByteArray &pdf, const Reading &printed);

}
