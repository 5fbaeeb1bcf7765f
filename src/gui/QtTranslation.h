#pragma once

class TDm;

// Qt's own texts (message-box buttons, file and print dialogs) in the language of the language
// file: its ("System", "QtLocale") names the locale of Qt's translation, "en" or empty for none.
namespace QtTranslation {
// Installs the translation of the current language file in place of any installed before, or
// removes it when the language needs none or Qt ships none. True when one is installed.
bool follow(const TDm& dm);
// Removes the translation installed, if any: Qt's texts are English again.
void clear();
} // namespace QtTranslation
