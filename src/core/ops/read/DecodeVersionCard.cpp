#include "core/card/CardTransactions.h"
#include "core/ops/read/DecodeContext.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Records hold the digits as read, in lower case.
QString vipAccessName(DecodeContext& c, const QString& kind)
{
    if (kind == u"04"_s)
        return c.text(TextKey{"CheckBox", "CheckBox1"});
    if (kind == u"05"_s)
        return c.text(TextKey{"CheckBox", "CheckBox2"});
    if (kind == u"06"_s)
        return c.text(TextKey{"CheckBox", "CheckBox3"});
    if (kind == u"07"_s)
        return c.text(TextKey{"CheckBox", "CheckBox4"});
    if (kind == u"08"_s)
        return c.text(TextKey{"CheckBox", "CheckBox5"});
    if (kind == u"09"_s)
        return c.text(TextKey{"CheckBox", "CheckBox6"});
    if (kind == u"0a"_s)
        return c.text(TextKey{"CheckBox", "CheckBox7"});
    return {};
}

bool isVipAccess(const QString& kind)
{
    static const QStringList kinds{u"04"_s, u"05"_s, u"06"_s, u"07"_s, u"08"_s, u"09"_s, u"0a"_s};
    return kinds.contains(kind);
}

// The lock kinds of a suite: its main door (0d) and its parts A to D.
std::optional<QString> suitePart(DecodeContext& c, const QString& kind)
{
    if (kind == u"0d"_s)
        return c.text(TextKey{"RadioButton", "RadioButton18"});
    if (kind == u"0e"_s)
        return u"A"_s;
    if (kind == u"0f"_s)
        return u"B"_s;
    if (kind == u"10"_s)
        return u"C"_s;
    if (kind == u"11"_s)
        return u"D"_s;
    return std::nullopt;
}

// One record a lock left: where the lock is (bytes 0 to 3) and its firmware (bytes 4 to 7). False when
// the listing ends at this record.
bool lockRecord(DecodeContext& c, const QString& record)
{
    const auto byte = [&record](int k) {
        return record.mid(2 * k, 2);
    };
    const QString kind = byte(3);
    if (kind == u"01"_s) {
        c.field(TextKey{"label", "lb36"}, c.text(TextKey{"RadioButton", "RadioButton13"}));
    } else if (kind == u"02"_s) {
        c.field(TextKey{"label", "lb0"}, c.building(byte(0)));
    } else if (kind == u"03"_s) {
        const QString building = c.building(byte(0));
        c.field(TextKey{"label", "lb0"}, building);
        c.field(TextKey{"label", "lb10"}, c.floor(building, byte(1)));
    } else if (isVipAccess(kind)) {
        c.field(TextKey{"label", "lb36"}, vipAccessName(c, kind));
    } else {
        const QString building = c.building(byte(0));
        if (building == u"00"_s)
            return false;
        c.field(TextKey{"label", "lb0"}, building);
        const QString floor = c.floor(building, byte(1));
        c.field(TextKey{"label", "lb10"}, floor);
        c.field(TextKey{"label", "lb1"}, c.rooms(building, floor, byte(2) + u"00"_s));
        if (const std::optional<QString> part = suitePart(c, kind))
            c.field(TextKey{"RadioButton", "RadioButton17"}, *part);
    }
    c.field(TextKey{"label", "lbv"}, u'V' + byte(4) + u'.' + byte(5) + u'.' + byte(6) + byte(7));
    c.add(QString());
    return true;
}
} // namespace

void decodeVersionCard(DecodeContext& c)
{
    if (!c.openSectorWithMainKey(39))
        return;
    // The last digit of block 254 says where the locks counted their records: "1" in the backup
    // copy's header, anything else (or an unreadable block) in the main copy's.
    QString status;
    const bool backup = c.readBlock(254, &status) && status.endsWith(u'1');
    QString count = c.pos(8);
    if (backup) {
        QString header;
        if (c.cards().OpenSectorBackupKey(12) != OpenStep::Ok || !c.readBlock(48, &header)) {
            c.warn(TextKey{"Message", "Msg44"});
            return;
        }
        count = header.mid(16, 2);
    }
    c.field(TextKey{"label", "lb17"}, c.text(TextKey{"label", "lbver"}));
    const std::uint64_t records = c.hexValue(count, c.text(TextKey{"label", "lbver"}));
    if (records == 0) {
        c.add(backup ? c.text(TextKey{"Message", "MsgNOR"}) : c.text(TextKey{"Message", "MsgNoR"}));
        return;
    }

    if (c.cards().OpenSectorMainKey(32) != OpenStep::Ok) {
        c.add(c.text(TextKey{"Message", "Msg44"}));
        return;
    }
    QString area;
    for (int block = 128; block <= 142; ++block) {
        QString digits;
        if (!c.readBlock(block, &digits)) {
            c.add(c.text(TextKey{"Message", "Msg44"}));
            return;
        }
        area += digits;
    }
    area = area.toLower();
    // The area holds 30 records of 8 bytes; a count above 30 lists the rest with empty fields.
    for (std::uint64_t i = 0; i < records; ++i) {
        c.add(u"No."_s + QString::number(i + 1));
        if (!lockRecord(c, area.mid(static_cast<qsizetype>(16 * i), 16)))
            return;
    }
}
