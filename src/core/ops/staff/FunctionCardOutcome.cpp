#include "core/ops/staff/FunctionCardOutcome.h"

#include "core/card/CardImage.h"
#include "core/db/Database.h"
#include "core/db/LookupError.h"
#include "core/db/TDm.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

QString FunctionCardOutcome::text(const TDm& dm) const
{
    if (!message.section)
        return {};
    const QString t = dm.text(message);
    if (t.contains(u"%1"_s))
        return t.arg(detail);
    return detail.isEmpty() ? t : t + u' ' + detail;
}

FunctionCardOutcome FunctionCardOutcome::refusal(Status status, TextKey message, QString detail)
{
    FunctionCardOutcome out;
    out.status = status;
    out.message = message;
    out.detail = std::move(detail);
    return out;
}

FunctionCardOutcome FunctionCardOutcome::lookupFailure(const LookupError& error)
{
    return refusal(Status::LookupFailed,
                   error.kind() == LookupError::Kind::BadAddress ? TextKey{"Message", "MsgBadAddress"}
                                                                 : TextKey{"Message", "MsgNotFound"},
                   error.missing());
}

FunctionCardOutcome FunctionCardOutcome::databaseFailure(const DatabaseError& error)
{
    FunctionCardOutcome out =
        refusal(Status::DatabaseFailed, TextKey{"Message", "MsgDbFailed"}, QString::fromUtf8(error.what()));
    out.caption = u"Error"_s;
    out.icon = MessageIcon::Error;
    return out;
}

FunctionCardOutcome FunctionCardOutcome::noHotelCode()
{
    FunctionCardOutcome out = refusal(Status::NoHotelCode, TextKey{"Message", "MsgNoHotelCode"});
    out.caption = u"Error"_s;
    out.icon = MessageIcon::Error;
    return out;
}

void FunctionCardOutcome::notRecorded(const DatabaseError& error)
{
    status = Status::DatabaseFailed;
    message = TextKey{"Message", "MsgCardNotRecorded"};
    detail = QString::fromUtf8(error.what());
    caption = u"Error"_s;
    icon = MessageIcon::Error;
}

bool usableHotelCode(const QString& code)
{
    return code.size() == 6 &&
           std::all_of(code.begin(), code.end(), [](QChar c) { return CardImage::hexDigitValue(c) >= 0; });
}
