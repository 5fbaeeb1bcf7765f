/*
 * Sorts each status into the shared failure classes: nothing for Written, Refused for choices
 * rejected before the card, Card for card-side faults, and Database otherwise.
 */
#include "core/ops/staff/FunctionCardOutcome.h"

std::optional<CardWriteOutcome::Failure> FunctionCardOutcome::failure() const
{
    switch (status) {
    case Status::Written:
        return std::nullopt;
    case Status::Incomplete:
    case Status::LookupFailed:
    case Status::BadFloor:
        return Failure::Refused;
    case Status::Refused:
    case Status::SmallCard:
    case Status::BlankWriteFailed:
    case Status::WriteFailed:
        return Failure::Card;
    case Status::NoHotelCode:
    case Status::DatabaseFailed:
        break;
    }
    return Failure::Database;
}
