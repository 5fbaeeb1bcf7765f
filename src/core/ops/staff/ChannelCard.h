#pragma once

#include "core/ops/staff/FunctionCardOutcome.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class CardTransactions;
class TDm;

// What the channel window hands over: the building and, for channels 1 to 64, the floor text of the
// channel's list (empty: no floor).
struct ChannelCardRequest
{
    QString building;
    std::array<QString, 64> floors;
};

// Writes the channel card of an elevator controller: the card image (type 84) in sectors 13 and 12,
// and one byte per channel in blocks 128 to 131 of sector 32. Needs a card with 40 sectors; the
// building, its address and every floor text are checked before the card is touched.
class ChannelCard
{
public:
    ChannelCard(TDm& dm, CardTransactions& cards);

    FunctionCardOutcome issue(const ChannelCardRequest& request);

    // Empty: 00; "0" or "00": FF; a decimal number from 1 to 255: its byte; anything else: nothing.
    static std::optional<std::uint8_t> channelByte(const QString& floor);
    // The channels (1 to 64) whose floor text a later channel repeats; empty texts never count.
    static QList<int> repeatedChannels(const std::array<QString, 64>& floors);

private:
    TDm& m_dm;
    CardTransactions& m_cards;
};
