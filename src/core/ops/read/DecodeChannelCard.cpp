#include "core/card/CardTransactions.h"
#include "core/ops/read/DecodeContext.h"

using namespace Qt::StringLiterals;

void decodeChannelCard(DecodeContext& c)
{
    if (!c.openSectorWithMainKey(32))
        return;
    // Channels 1 to 64, one byte each, in blocks 128 to 131. A block that cannot be read would list
    // floors the card does not hold, so it ends the kind's lines as an unreadable backup copy does.
    QString channels;
    for (int block = 128; block <= 131; ++block) {
        QString digits;
        if (!c.readBlock(block, &digits)) {
            c.warn(TextKey{"Message", "Msg44"});
            return;
        }
        channels += digits;
    }
    QString backup;
    if (c.cards().OpenSectorBackupKey(12) != OpenStep::Ok || !c.readBlock(48, &backup)) {
        c.warn(TextKey{"Message", "Msg44"});
        return;
    }

    c.field(TextKey{"label", "lb17"}, c.text(TextKey{"Menu", "m14"}));
    c.cardNumber(16);
    c.issueTime();
    c.add(u" > "_s + c.text(TextKey{"label", "lb0"}) + u" :  "_s + c.building(c.pos(5)) + u' ');
    const QString channel = c.text(TextKey{"label", "lbchannel"});
    const QString floor = c.text(TextKey{"label", "lb10"});
    for (int n = 1; n <= 64; ++n) {
        const QString entry = channels.mid(2 * (n - 1), 2);
        if (entry == u"00"_s)
            continue;
        // FF is the floor named 0; 00 is a channel without a floor.
        const QString value = entry == u"FF"_s ? u"00"_s : QString::number(c.hexValue(entry, channel));
        c.add(channel + QString::number(n) + u":    "_s + floor + u"   "_s + value);
    }
}
