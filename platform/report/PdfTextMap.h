#pragma once

#include <QByteArray>

// CJK fonts often draw a Kangxi radical and its ideograph with one glyph (⽇
// and 日). A PDF's text layer maps each glyph back to one character, and the
// writer picks the lowest code point: the radical. Searching, copying or
// extracting text from such a file then finds ⽇ where 日 was printed.
namespace PdfTextMap {

// The PDF with every glyph that reads as a radical read as its ideograph
// instead. Anything it cannot follow is returned unchanged.
QByteArray readRadicalsAsIdeographs(const QByteArray &pdf);

}
