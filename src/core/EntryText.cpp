#include "core/EntryText.h"

#include <algorithm>

bool hasControlCharacters(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        case QChar::Other_Format:
            // Embeddings, overrides and isolates (U+202A-202E, U+2066-2069); a zero-width joiner
            // and its kind are part of ordinary names in some scripts.
            return (c.unicode() >= 0x202A && c.unicode() <= 0x202E) ||
                   (c.unicode() >= 0x2066 && c.unicode() <= 0x2069);
        default:
            return false;
        }
    });
}
