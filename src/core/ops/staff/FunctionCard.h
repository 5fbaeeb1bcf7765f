#pragma once

#include "core/ops/staff/FunctionCardOutcome.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <array>
#include <optional>

class CardImage;
class CardTransactions;
class TDm;

// The function cards written through the card image, numbered as the window's button Tags.
enum class FunctionKind
{
    LockSetting = 1, // 0A
    Clock = 2,       // 0B
    Function0C = 3,  // 0C, subtype 02
    Test = 4,        // 11
    Version = 5,     // A3
    PowerOnly = 6,   // 66
    TimeBlock = 7,   // 77
};

// The lock setting card's setting target, numbered as its radio button Tags.
enum class LockTarget
{
    None = 0,
    Room = 1,       // position 4 "01"
    PublicDoor = 2, // "02"
    VipAccess = 3,  // "04"
    Group = 4,      // "08"
};

// A room lock: a standard room (RadioButton16) or a part of a suite (RadioButton17 and a letter).
enum class RoomLock
{
    None,
    Standard,     // 00
    PartUnchosen, // RadioButton17 without RadioButton18 or a letter
    Suite,        // 0D
    A,            // 0E
    B,            // 0F
    C,            // 10
    D,            // 11
};

// A public door's scope, numbered as the inner radio button Tags.
enum class DoorScope
{
    None = 0,
    Hotel = 3,    // 01
    Building = 4, // 02
    Floor = 5,    // 03
};

// The VIP access names, whose option codes are 04 to 0B; the window offers the first seven.
inline constexpr std::array<TextKey, 8> VipNames{
    TextKey{"CheckBox", "CheckBox1"}, TextKey{"CheckBox", "CheckBox2"}, TextKey{"CheckBox", "CheckBox3"},
    TextKey{"CheckBox", "CheckBox4"}, TextKey{"CheckBox", "CheckBox5"}, TextKey{"CheckBox", "CheckBox6"},
    TextKey{"CheckBox", "CheckBox7"}, TextKey{"CheckBox", "CheckBox8"}};

// What the function card window hands over when a card is to be written.
struct FunctionCardRequest
{
    FunctionKind kind = FunctionKind::LockSetting;
    LockTarget target = LockTarget::None;
    // Target 1: the room (Edit1) within `building`, the building of the picker's last click.
    QString room;
    RoomLock roomLock = RoomLock::None;
    // Target 2: the scope; the building of ComboBox1 or ComboBox2 and the floor of ComboBox3.
    DoorScope scope = DoorScope::None;
    // Target 4: the building of ComboBox6 and the group of ComboBox5.
    QString building;
    QString floor;
    QString group;
    // Target 3: the VIP access name chosen in ComboBox4.
    QString vipOption;
    // Clock card: Picker_Date and Picker_Time.
    QDate clockDate;
    QTime clockTime;
    // Time-block card: BlockTime3 and BlockTime4.
    QTime blockFrom{18, 0};
    QTime blockTo{8, 0};
};

// Writes a function card on the card lying on the encoder: the function card window and the command
// line. The choices and every address are checked before the card is touched. The register rows of
// the guest or staff card overwritten are deleted before the card is touched, in a transaction
// committed once the new card is written; a card that showed no number loses no rows.
class FunctionCard
{
public:
    FunctionCard(TDm& dm, CardTransactions& cards);

    FunctionCardOutcome issue(const FunctionCardRequest& request);

    // The option code of a VIP access name: "04" for ("CheckBox","CheckBox1") to "0B" for CheckBox8;
    // empty for any other text.
    QString optionCode(const QString& vipName) const;

private:
    struct Content;
    // The card being overwritten, when it is one the register holds.
    struct RegisteredCard
    {
        QString number;
        QString type; // the register's card type of its rows
    };
    std::optional<FunctionCardOutcome> check(const FunctionCardRequest& request, Content& content);
    std::optional<RegisteredCard> registeredCard() const;
    // The card's write: compose, then the image.
    bool writeCard(const FunctionCardRequest& request, const Content& content, FunctionCardOutcome& out);
    void compose(const FunctionCardRequest& request, const Content& content, CardImage& image,
                 FunctionCardOutcome& out);

    TDm& m_dm;
    CardTransactions& m_cards;
};
