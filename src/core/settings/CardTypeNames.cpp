/*
 * Reads the card-type names from fixed (section, key) pairs of the language file: eight from
 * Cardtype, plus three entries from label and radio-button sections.
 */
#include "CardTypeNames.h"

#include "core/settings/TMyXml.h"

CardTypeNames CardTypeNames::read(TMyXml& language)
{
    CardTypeNames names;
    names.P1 = language.text(TextKey{"Cardtype", "P1"});
    names.P2 = language.text(TextKey{"Cardtype", "P2"});
    names.P3 = language.text(TextKey{"Cardtype", "P3"});
    names.P4 = language.text(TextKey{"Cardtype", "P4"});
    names.P5 = language.text(TextKey{"Cardtype", "P5"});
    names.P6 = language.text(TextKey{"Cardtype", "P6"});
    names.P7 = language.text(TextKey{"Cardtype", "P7"});
    names.P8 = language.text(TextKey{"Cardtype", "P8"});
    // A key or section missing from the language file gives an empty name here, as text() reads
    // through GetXmlText.
    names.all = language.text(TextKey{"label", "lball"});
    names.suite = language.text(TextKey{"RadioButton", "RadioButton17"});
    names.checkOut = language.text(TextKey{"RadioButton", "RadioButton21"});
    return names;
}
