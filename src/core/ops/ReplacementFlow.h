#pragma once

#include <QString>

// The values that carry a lost-card replacement from the blacklist window to the window that writes
// the replacement card. One instance lives in the data module for the whole run.
struct ReplacementFlow
{
    // The card-type name the caller works with: the guest type name, "Staff" or one staff kind's name.
    QString currentCardTypeName;
    // 1 the main window opened the blacklist window, 2 the staff card window.
    int blacklistCaller = 0;
    // "01" while a picked lost card waits to be replaced, "00" otherwise.
    QString flag = QStringLiteral("00");
    QString lostCardNumber;

    bool picked() const { return flag != QLatin1String("00"); }
};
