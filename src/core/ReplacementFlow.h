#pragma once

#include <QString>

// The values that carry a lost-card replacement from the blacklist window to the window that writes
// the replacement card. One instance lives for the whole run.
struct ReplacementFlow
{
    // Which window opened the blacklist window.
    enum class Caller
    {
        None,
        MainWindow,
        StaffCardWindow,
    };
    enum class State
    {
        Idle,           // no lost card waits
        LostCardPicked, // a picked lost card waits until its replacement is recorded
    };

    // The card-type name the caller works with: the guest type name, "Staff" or one staff kind's name.
    QString currentCardTypeName;
    Caller blacklistCaller = Caller::None;
    State state = State::Idle;
    QString lostCardNumber;
    // Whom the lost card was issued to, as the register names it; for the operator's eyes only.
    QString lostCardHolder;

    bool picked() const { return state == State::LostCardPicked; }
    void pick(const QString& cardNo, const QString& holder = {})
    {
        lostCardNumber = cardNo;
        lostCardHolder = holder;
        state = State::LostCardPicked;
    }
    // The operator changed their mind: no lost card waits any more.
    void drop()
    {
        lostCardNumber.clear();
        lostCardHolder.clear();
        state = State::Idle;
    }
    // The replacement is on record: the next card is an ordinary one again.
    void settle() { state = State::Idle; }
};
