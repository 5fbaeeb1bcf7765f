#pragma once

#include "core/Random.h"
#include "core/db/DeskContext.h"
#include "core/db/LookupError.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>

class CardImage;
struct CardTypeNames;

// The data module: the look-ups and records the windows and operations share, over the desk's
// stores, connection and session (DeskContext). The permission checks are Permissions'; the two
// below ask it for the operator logged in.
class TDm : public DeskContext
{
public:
    using DeskContext::DeskContext;

    // Permissions::Get_permission and Get_permissionFS for the desk's operator.
    bool Get_permission(const QString& column);
    bool Get_permissionFS(const QString& column);

    // Structure look-ups: names the operator sees to the hardware addresses written on cards. An
    // address is the column's decimal text as at least two upper-case hexadecimal digits (10 is
    // "0A"). A name with no row, or a stored address that is not a number from 0 to 255, throws
    // LookupError; nothing is written by any of them. Database errors throw DatabaseError.
    QString Get_BuildAddrFromBuildNm(const QString& building);
    QString Get_FloorAddrFromBuildAndFloor(const QString& building, const QString& floor);
    QString Get_GroupAddrFromGroupNm(const QString& building, const QString& group);
    QString GetRoomAddrFromRoomNo(const QString& building, const QString& room);
    // Building, floor and room address of a room, each followed by "|": "0C|03|05|".
    QString GetBildA_FloorAddr_RoomAddr(const QString& building, const QString& room);
    // The room's floor name, room type name.
    QString GetRoomOfFloor(const QString& building, const QString& room);
    QString GetRoomTypeFromRoomNo(const QString& building, const QString& room);
    // "True" for a suite, "False" otherwise, also when there is no such room: the guest page asks
    // at every keystroke of the room field, before the number is complete.
    QString GetRoomTypeAFromRoomNo(const QString& building, const QString& room);

    // Addresses read from a card back to names. These never throw LookupError: a card may carry
    // anything, and a name that is not found (or an address that is not hexadecimal) gives empty text.
    QString Get_BuildNmFromBuildAddr(const QString& hexAddress);
    QString Get_BuildNmFromBuildAddr1(const QString& decimalAddress);
    QString Get_FloorNmFromBuildAndFloor(const QString& building, const QString& hexFloorAddress);
    QString Get_GroupNmFromGroupAddr(const QString& building, const QString& hexGroupAddress);
    // The rooms of a card's room positions (up to 8 pairs of hexadecimal digits; "00" ends the list
    // except in the first place) joined with "|", no trailing "|". An address without a room adds an
    // empty entry after the first name found and nothing before it.
    QString Get_RoomNoFromBuildAndRoomAddr(const QString& building, const QString& floor,
                                           const QString& addressList);

    // Lists for combo boxes: the column `field` of every row of `sql` (a fixed statement whose values
    // are all bound from `values`), trimmed, without an entry equal to an earlier one regardless of
    // case, in the statement's order. Throws DatabaseError when the statement fails; a `field` the rows
    // do not have gives an empty list.
    QStringList LoadComboBoxData(const QString& sql, const QVariantList& values, const QString& field);
    // Every building, in natural order.
    QStringList buildingNames();
    // The floors of a building, in natural order; both names are the documented ones, one list.
    QStringList LoadFloorOfCombo(const QString& building);
    QStringList GetFloorFromBuilding(const QString& building) { return LoadFloorOfCombo(building); }
    // The groups of a building, each name once, in natural order.
    QStringList groupsOfBuilding(const QString& building);
    // The room names of one floor, ordered by name.
    QStringList GetRoomNoFromFloor(const QString& building, const QString& floor);

    // Sets room_sta of one room ("101") or of a room list ("101|102|"; at most 8 entries, a last entry
    // without "|" counts too) to `state`. Runs no transaction of its own, so that it can be part of
    // the caller's.
    void Change_RoomSta(const QString& building, const QString& rooms, int state);
    // Enters the card just composed into the register of cards in circulation: its number is image
    // positions 4-6 for master, emergency and check-out cards (also by the fixed names "Master" and
    // "Emergency"), 9-11 for every other kind. Issued now; an invalid check-in or check-out is
    // stored as null. Resets the replacement flag to "00"; the caller unticks its own check box.
    void Pro_BlackList(const CardImage& image, const QString& staffId, const QString& staffName,
                       const QString& roomName, const QString& cardType, const QDateTime& checkIn,
                       const QDateTime& checkOut, const QString& building, const CardTypeNames& names);
    void DeleteBlackList(const QString& cardNo);
    // Whether a card in the register carries the number. Numbers are drawn at random: a writer that
    // registers its card draws again rather than give two cards in circulation one number.
    bool CardNoInRegister(const QString& cardNo);
    // Staff_ID + "/" + Staff_name of the newest register row of the number; empty when there is none
    // or both are empty.
    QString Get_UserNmIDFromCardNo(const QString& cardNo);
    // The hotel's authorization code as stored ("ffffff" until generated).
    QString GetAuthCard_Code();
    // Generates the code once: only an unset code, exactly "ffffff", is replaced, by three numbers
    // drawn from 0 to 98 whose single digits get a leading 9, 5 and 1 (so it never starts with 0).
    // Another front desk that generated it first wins; read it back with GetAuthCard_Code(). The
    // numbers come from the secret source: the system's unless useSecretRandom() named another.
    void SetAuthCard_Code();
    void useSecretRandom(Random& random) { m_secretRandom = &random; }
    // Appends one row to the issued-card log; an invalid check-in or check-out is stored as null.
    void InsertIssCardRec(const QString& cardType, const QString& cardName, const QString& cardNo,
                          const QDateTime& issueTime, const QDateTime& checkOut, const QDateTime& checkIn,
                          const QString& userId, const QString& userName, const QString& operatorName);
    // A lost card's replacement written at `replacedAt`: its openings from then on are alerts.
    void InsertCardReplacement(const QString& lostCardNo, const QDateTime& replacedAt);
    // The holder name of the newest issued-card row with the number; empty when none.
    QString UserNameOfCardNo(const QString& cardNo);

    // Shows a failed look-up to the operator ("Hint", warning) with the language's text.
    void showLookupError(const LookupError& error);

private:
    QString describe(TextKey what, const QString& value) const;
    // "Building: A, Room No.: 101" in the operator's language.
    QString describeRoom(const QString& building, const QString& room) const;
    QString addressOf(const QVariant& stored, const QString& missing) const;

    // The system's source unless a test named another.
    Random* m_secretRandom = &systemRandom();
};
