/*
 * Turns what the guest card page or the command line gathered into a GuestCardRequest, and marks a
 * lost guest card for replacement. makeGuestCardRequest trims the text fields, joins the rooms
 * through roomField and fills in the check-out time from the configuration when none was chosen.
 * It asks the database for the room's sub-room flag and for permissions F13 and F14 while it
 * builds the request. pickLostGuestCard looks for the card number among the register rows of the
 * guest type before it sets up the replacement flow that dm holds.
 */
#include "core/ops/guest/GuestCardEntry.h"

#include "core/db/TDm.h"
#include "core/db/YesNo.h"
#include "core/ops/records/BlackList.h"
#include "core/settings/ConfigKeys.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString roomField(const QStringList& rooms)
{
    if (rooms.size() == 1)
        return rooms.first();
    // One room stays as it is, with no separator. {"101","102"} gives "101|102|", and an empty
    // list gives a null QString.
    return rooms.isEmpty() ? QString() : rooms.join(u'|') + u'|';
}

bool showsSubRooms(TDm& dm, const QString& building, const QStringList& rooms)
{
    // Only a list of exactly one room can qualify; the building and the room are trimmed before
    // the lookup.
    return rooms.size() == 1 &&
           yesNoOf(dm.GetRoomTypeAFromRoomNo(building.trimmed(), rooms.first().trimmed())) == YesNo::Yes;
}

QTime defaultCheckOutTime(const TDm& dm)
{
    const QTime time = QTime::fromString(dm.config(ConfigKeys::CheckOutTime), u"H:mm"_s);
    // A missing or unparsable value such as "noon" or "25:00" falls back to 12:00. "H:mm" accepts
    // both "9:30" and "14:00".
    return time.isValid() ? time : QTime(12, 0);
}

GuestCardRequest makeGuestCardRequest(TDm& dm, const GuestCardEntry& entry)
{
    GuestCardRequest request;
    request.mode = entry.mode;
    request.building = entry.building.trimmed();
    request.rooms = roomField(entry.rooms);
    request.guestName = entry.guestName.trimmed();
    request.guestId = entry.guestId.trimmed();
    // value_or evaluates its argument first, so the configuration is read even when the entry has
    // its own time.
    request.checkOut = QDateTime(entry.checkOutDate, entry.checkOutTime.value_or(defaultCheckOutTime(dm)));
    request.vip = entry.vip;
    // Hidden, the sub-room box puts no sub-room byte on the card, whatever was ticked before.
    request.subRoomShown = showsSubRooms(dm, request.building, entry.rooms);
    if (request.subRoomShown)
        request.subRoom = entry.subRoom;
    // An explicit choice by the operator wins; otherwise the current F14 permission decides.
    request.ChkFS = entry.deadbolt.has_value() ? *entry.deadbolt : dm.Get_permissionFS(u"F14"_s);
    request.ChkCK = entry.ChkCK;
    request.options = entry.options;
    // The permission is asked at the write, not taken from a button shown for an earlier operator.
    request.elevator = entry.elevatorFloors && dm.Get_permissionFS(u"F13"_s) ? entry.elevatorFloors : nullptr;
    request.operatorName = dm.session().CurrentStaffName;
    request.replaceKeyInForce = entry.overwrite;
    return request;
}

bool pickLostGuestCard(TDm& dm, const QString& guestTypeName, const QString& cardNo)
{
    const QList<BlackListRow> circulating =
        blackListRows(dm.db(), BlackListScope{guestTypeName, guestTypeName, {}, {}});
    const bool known =
        std::any_of(circulating.begin(), circulating.end(), [&cardNo](const BlackListRow& row) {
            // The match ignores case, so "ab12" finds "AB12"; pick always receives the upper-case
            // form.
            return row.cardNo.compare(cardNo, Qt::CaseInsensitive) == 0;
        });
    if (!known)
        return false;
    // The caller and the type are set on the shared flow before pick is called.
    ReplacementFlow& replacement = dm.replacement();
    replacement.currentCardTypeName = guestTypeName;
    replacement.blacklistCaller = ReplacementFlow::Caller::MainWindow;
    replacement.pick(cardNo.toUpper());
    return true;
}
