// Which cards in circulation open a door: the who-can-open window's answer for one room.
#include "FrontDeskCli.h"

#include "core/Clock.h"
#include "core/db/TDm.h"
#include "core/ops/records/WhoCanOpen.h"
#include "core/settings/DatePattern.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// An invalid time becomes JSON null, so a card with no end shows "until": null.
QJsonValue jsonTime(const QDateTime& time)
{
    return time.isValid() ? QJsonValue(time.toString(Qt::ISODate)) : QJsonValue();
}
} // namespace

// The options are checked before start, so wrong usage costs no login. The default time is read
// from the data module's clock only after start has logged in with permission F5.
int FrontDeskCli::whoCanOpen(TDm& dm)
{
    const QString building = m_args.value(u"--building"_s).trimmed();
    const QString room = m_args.value(u"--room"_s).trimmed();
    if (building.isEmpty() || room.isEmpty())
        return usage(u"who-can-open needs --building B and --room R"_s);
    QDateTime at;
    if (m_args.has(u"--at"_s)) {
        at = QDateTime::fromString(m_args.value(u"--at"_s).trimmed(), u"yyyy-MM-dd HH:mm"_s);
        if (!at.isValid())
            return usage(u"--at takes \"yyyy-MM-dd HH:mm\""_s);
    }
    if (const int code = start(dm, u"F5"_s); code != Success)
        return code;
    if (!at.isValid())
        at = dm.clock().now();

    WhoCanOpen who(dm, m_names);
    DoorAnswer answer;
    try {
        // A room or building that cannot be found is reported as refused, with the missing item
        // appended to the translated message.
        answer = who.answer(who.roomLock(building, room), at);
    } catch (const LookupError& e) {
        return fail(Refused, withDetail(dm.text(e.message()), e.missing()));
    }

    const QString& pattern = dm.session().datePattern;
    const QString noEnd = dm.text(TextKey{"WhoCanOpen", "NoEnd"});
    // The header and each row are tab-separated, in the installation's language. In JSON mode,
    // line prints nothing and the document carries everything.
    line(QStringList{dm.text(TextKey{"WhoCanOpen", "ColKind"}), dm.text(TextKey{"WhoCanOpen", "ColNumber"}),
                     dm.text(TextKey{"WhoCanOpen", "ColHolder"}), dm.text(TextKey{"WhoCanOpen", "ColFrom"}),
                     dm.text(TextKey{"WhoCanOpen", "ColUntil"}), dm.text(TextKey{"WhoCanOpen", "ColWhy"})}
             .join(u'\t'));
    QJsonArray list;
    for (const DoorKey& key : answer.keys) {
        // A card without an end shows the translated NoEnd text instead of a date.
        line(QStringList{key.kindName, key.number, key.holder, DatePattern::stamp(key.from, pattern),
                         key.until.isValid() ? DatePattern::stamp(key.until, pattern) : noEnd, key.why}
                 .join(u'\t'));
        list.append(QJsonObject{{u"kind"_s, key.kindName},
                                {u"cardNumber"_s, key.number},
                                {u"holder"_s, key.holder},
                                {u"holderId"_s, key.holderId},
                                {u"from"_s, jsonTime(key.from)},
                                {u"until"_s, jsonTime(key.until)},
                                {u"why"_s, key.why}});
    }
    line(dm.text(TextKey{"WhoCanOpen", "Count"}).arg(answer.keys.size()));
    // The unknown count is printed only when some were found, but the JSON document always carries
    // it, even when it is 0.
    if (answer.unknown > 0)
        line(dm.text(TextKey{"WhoCanOpen", "Unknown"}).arg(answer.unknown));
    m_document.insert(u"building"_s, building);
    m_document.insert(u"room"_s, room);
    m_document.insert(u"at"_s, jsonTime(at));
    m_document.insert(u"cards"_s, list);
    m_document.insert(u"unknown"_s, answer.unknown);
    return Success;
}
