#pragma once

#include <QString>

class TMyXml;

// The card-type names as the language file gave them when the main window was created. The tables
// store these texts as a card's type, so they are read once and kept for the whole run.
struct CardTypeNames
{
    QString P1, P2, P3, P4, P5, P6, P7, P8;
    QString all;      // the "all types" entry of the filter lists
    QString suite;    // the suite room-type entry
    QString checkOut; // the check-out card

    const QString& guest() const { return P7; }

    static CardTypeNames read(TMyXml& language);
};
