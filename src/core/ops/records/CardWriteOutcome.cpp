/*
 * Fills the shared message fields of a card write's outcome. Each refuse or fail helper sets the
 * message key, detail, caption and icon together, and the header's template helpers call them
 * after setting the kind's own status. text() turns the key into the operator's language and
 * appends the detail. usableHotelCode weighs the code that every card carries.
 */
#include "core/ops/records/CardWriteOutcome.h"

#include "core/card/CardImage.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString CardWriteOutcome::text(const TDm& dm) const
{
    // A key with no section was set by none of the helpers here, so the outcome has no message and
    // shows nothing.
    if (!message.section)
        return {};
    return withDetail(dm.text(message), detail);
}

void CardWriteOutcome::refuse(TextKey key, QString text)
{
    message = key;
    detail = std::move(text);
    caption = u"Hint"_s;
    icon = MessageIcon::Warning;
}

void CardWriteOutcome::failLookup(const LookupError& error)
{
    refuse(error.message(), error.missing());
    lookupError = error;
}

void CardWriteOutcome::failDatabase(const DatabaseError& error, bool lockWanted)
{
    message =
        lockWanted && error.busy() ? TextKey{"Message", "MsgDbBusy"} : TextKey{"Message", "MsgDbFailed"};
    detail = QString::fromUtf8(error.what());
    caption = u"Error"_s;
    icon = MessageIcon::Error;
}

void CardWriteOutcome::failNoHotelCode()
{
    message = TextKey{"Message", "MsgNoHotelCode"};
    detail.clear();
    caption = u"Error"_s;
    icon = MessageIcon::Error;
}

void CardWriteOutcome::failRecording(const DatabaseError& error)
{
    message = TextKey{"Message", "MsgCardNotRecorded"};
    detail = QString::fromUtf8(error.what());
    caption = u"Error"_s;
    icon = MessageIcon::Error;
}

void CardWriteOutcome::failWrite(bool mayStillOpen)
{
    message = TextKey{"Message", "Msg6"};
    // Without mayStillOpen, only the key changes, so caption and icon keep what they held (Hint
    // and Warning by default).
    if (mayStillOpen) {
        message = TextKey{"Message", "MsgCardMayOpen"};
        caption = u"Error"_s;
        icon = MessageIcon::Error;
    }
}

bool usableHotelCode(const QString& code)
{
    // For example, "A1B2C3" passes, while "A1B2C" (five characters) or "A1B2CG" (a character with
    // no hexadecimal value) fails.
    return code.size() == 6 &&
           std::all_of(code.begin(), code.end(), [](QChar c) { return CardImage::hexDigitValue(c) >= 0; });
}
