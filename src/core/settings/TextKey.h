#pragma once

// A visible text, addressed by (section, key) in the language file. Keys are always written as
// literals, TextKey{"Message", "Msg19"}, so that a test can collect every key the code asks for and
// check that each shipped language file holds it.
struct TextKey
{
    const char* section;
    const char* key;
};
