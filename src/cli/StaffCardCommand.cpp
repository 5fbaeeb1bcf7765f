// The staff card command: what the staff card window writes, from a script.
#include "FrontDeskCli.h"

#include "core/Clock.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/Encoder.h"
#include "core/ops/desk/CardLayer.h"
#include "core/ops/records/BlackList.h"
#include "core/ops/staff/StaffCard.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Pairs a command word with the staff kind it selects. staffCard compares the script's first word
// against these exactly, so "Master" or "rooms" finds no entry and ends in a usage message.
struct KindWord
{
    QString word;
    StaffKind kind;
};
const KindWord KindWords[] = {
    {u"master"_s, StaffKind::Master},     {u"emergency"_s, StaffKind::Emergency},
    {u"checkout"_s, StaffKind::CheckOut}, {u"building"_s, StaffKind::Building},
    {u"floor"_s, StaffKind::Floor},       {u"group"_s, StaffKind::Group},
    {u"room"_s, StaffKind::Room},
};

// The options the window enables for each kind (besides holder, VIP and option boxes).
QStringList kindOptions(StaffKind kind)
{
    // The result is joined with the common options to form the allowed set, so an option left out
    // of a kind's case is refused for that kind; for example --floors on a room card ends in
    // usage.
    switch (kind) {
    case StaffKind::Master:
        return {u"--suspend"_s, u"--chkfs"_s};
    case StaffKind::Emergency:
    case StaffKind::CheckOut:
        return {u"--suspend"_s};
    case StaffKind::Building:
        return {u"--buildings"_s, u"--start"_s, u"--end"_s, u"--replace"_s};
    case StaffKind::Floor:
        return {u"--building"_s, u"--floors"_s,  u"--start"_s,  u"--end"_s,
                u"--period1"_s,  u"--period2"_s, u"--replace"_s};
    case StaffKind::Group:
        return {u"--building"_s, u"--groups"_s,  u"--start"_s,  u"--end"_s,
                u"--period1"_s,  u"--period2"_s, u"--replace"_s};
    case StaffKind::Room:
        return {u"--building"_s, u"--room"_s, u"--count"_s, u"--start"_s, u"--end"_s, u"--replace"_s};
    case StaffKind::None:
        break;
    }
    return {};
}

// "A,B,C" as its trimmed entries; nothing when an entry is empty.
std::optional<QStringList> listOf(const QString& text)
{
    // For "A, B" the loop gives ["A","B"]; "A,,B", a trailing comma or an empty text each yield
    // nullopt, since splitting an empty text still gives one empty entry.
    QStringList list;
    for (const QString& entry : text.split(u',')) {
        if (entry.trimmed().isEmpty())
            return std::nullopt;
        list.append(entry.trimmed());
    }
    return list;
}

// Box numbers from `low` to `high` ticked; false when an entry is anything else.
template <std::size_t N> bool tickBoxes(const QString& text, int low, std::array<bool, N>& boxes)
{
    const std::optional<QStringList> list = listOf(text);
    if (!list)
        return false;
    for (const QString& entry : *list) {
        bool ok = false;
        const int n = entry.toInt(&ok);
        // The valid numbers run from low to low+N-1; with low 1, "1,3" ticks boxes[0] and
        // boxes[2]. Boxes already ticked are never cleared, and a repeated number does no harm.
        if (!ok || n < low || n >= low + static_cast<int>(N))
            return false;
        boxes[static_cast<std::size_t>(n - low)] = true;
    }
    return true;
}

// "HH:mm-HH:mm" into two pickers.
bool period(const QString& text, QTime& from, QTime& to)
{
    // "08:00-12:30" splits into exactly two parts; any other count of hyphen-separated parts
    // fails. Both pickers are written before validity is checked, so on false they may hold an
    // invalid time.
    const QStringList parts = text.split(u'-');
    if (parts.size() != 2)
        return false;
    from = QTime::fromString(parts.at(0).trimmed(), u"HH:mm"_s);
    to = QTime::fromString(parts.at(1).trimmed(), u"HH:mm"_s);
    return from.isValid() && to.isValid();
}
} // namespace

// Parses and checks every option before start() runs, so a malformed command ends in usage with no
// database work. It then fills a StaffCardRequest with the window's defaults, hands it to
// StaffCard::issue, and records the holder and what was written in m_document.
int FrontDeskCli::staffCard(TDm& dm)
{
    const QString word = m_args.words.first();
    const auto* kindWord = std::find_if(std::begin(KindWords), std::end(KindWords),
                                        [&word](const KindWord& k) { return k.word == word; });
    if (kindWord == std::end(KindWords))
        return usage(u"staff-card needs master, emergency, checkout, building, floor, group or room, not "_s +
                     word);
    StaffCardRequest request;
    request.kind = kindWord->kind;
    const QStringList allowed =
        kindOptions(request.kind) +
        QStringList{u"--holder"_s, u"--vip"_s, u"--options"_s, u"--overwrite"_s, u"--serial"_s};
    // Both option keys and flags are checked, so a flag that belongs to another kind is refused as
    // well.
    for (const QString& option : m_args.options.keys() + m_args.flags.values()) {
        if (!allowed.contains(option))
            return usage(u"a "_s + word + u" card does not take "_s + option);
    }
    if (!m_args.has(u"--holder"_s))
        return usage(u"staff-card needs --holder"_s);
    // Returns true when the option is absent, leaving the list as it was; false only when the
    // option is present and listOf rejects it.
    const auto listOption = [this](const QString& option, QStringList& into) {
        if (!m_args.has(option))
            return true;
        const std::optional<QStringList> list = listOf(m_args.value(option));
        if (list)
            into = *list;
        return list.has_value();
    };
    if (!listOption(u"--buildings"_s, request.buildings) || !listOption(u"--floors"_s, request.floors) ||
        !listOption(u"--groups"_s, request.groups))
        return usage(u"a list needs names separated by commas"_s);
    request.room = m_args.value(u"--room"_s);
    // count stays text, and the window's default of one card applies when --count is absent.
    request.count = m_args.has(u"--count"_s) ? m_args.value(u"--count"_s) : u"1"_s;
    // Seven VIP boxes are offered; the eighth stays disabled in the window.
    if (m_args.has(u"--vip"_s) && (!tickBoxes(m_args.value(u"--vip"_s), 1, request.vip) || request.vip[7]))
        return usage(u"--vip needs box numbers from 1 to 7 separated by commas"_s);
    if (m_args.has(u"--options"_s) && !tickBoxes(m_args.value(u"--options"_s), 16, request.options))
        return usage(u"--options needs box numbers from 16 to 18 separated by commas"_s);
    for (const auto& [option, first] : {std::pair{u"--period1"_s, 0}, std::pair{u"--period2"_s, 2}}) {
        // period1 fills blockTimes[0] and [1], and period2 fills [2] and [3]; a group card shifts
        // both by four, to [4],[5] and [6],[7].
        const std::size_t at = static_cast<std::size_t>(first + (request.kind == StaffKind::Group ? 4 : 0));
        if (m_args.has(option) &&
            !period(m_args.value(option), request.blockTimes[at], request.blockTimes[at + 1]))
            return usage(option + u" needs a period written HH:mm-HH:mm"_s);
    }
    std::optional<QDateTime> from, to;
    for (const auto& [option, into] : {std::pair{u"--start"_s, &from}, std::pair{u"--end"_s, &to}}) {
        if (!m_args.has(option))
            continue;
        *into = QDateTime::fromString(m_args.value(option), u"yyyy-MM-dd HH:mm"_s);
        // fromString yields an invalid time for any text not exactly in that form, such as one
        // missing the minutes.
        if (!into->value().isValid())
            return usage(option + u" needs a time written yyyy-MM-dd HH:mm"_s);
    }
    std::optional<bool> chkfs;
    if (m_args.has(u"--chkfs"_s)) {
        const QString value = m_args.value(u"--chkfs"_s);
        if (value != u"yes"_s && value != u"no"_s)
            return usage(u"--chkfs needs yes or no"_s);
        chkfs = value == u"yes"_s;
    }
    QString lostCard;
    if (m_args.has(u"--replace"_s)) {
        lostCard = m_args.value(u"--replace"_s).trimmed().toUpper();
        // After trimming and upper-casing, "a1b2c3" is accepted as A1B2C3; five or seven
        // characters, or any letter past F, is refused.
        const bool hex = lostCard.size() == 6 && std::all_of(lostCard.begin(), lostCard.end(), [](QChar c) {
                             return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
                         });
        if (!hex)
            return usage(u"--replace needs the six digits of the lost card's number"_s);
    }

    // Every check above runs before this point, so usage errors are reported before start() is
    // called; from here on the database and clock are used.
    if (const int code = start(dm, u"F3"_s); code != Success)
        return code;

    // The window's defaults: now, and 31 days on (a year for the building card).
    const QDateTime now = dm.clock().now();
    request.start = from.value_or(now);
    request.end = to.value_or(now.addDays(request.kind == StaffKind::Building ? 365 : 31));
    // When the building list is empty, value(-1) gives an empty name rather than failing.
    request.holder = StaffCardHolder::lookUp(dm, m_args.value(u"--holder"_s));
    // The building the picker was last clicked in; for a building card, the last one listed.
    request.currentBuilding = request.kind == StaffKind::Building
                                  ? request.buildings.value(request.buildings.size() - 1)
                                  : m_args.value(u"--building"_s);
    // The window ticks the master card's options 17 and 18 and locks them.
    if (request.kind == StaffKind::Master)
        request.options[1] = request.options[2] = true;
    // ChkFS is shown with F8 and ticked with F14.
    request.ChkFS = request.kind == StaffKind::Master && dm.Get_permissionFS(u"F14"_s);
    // An explicit --chkfs overrides the default but needs F8; without F8 the command is refused,
    // even when the value given matches the default.
    if (chkfs) {
        if (!dm.Get_permissionFS(u"F8"_s))
            return fail(Refused, dm, TextKey{"Message", "Msg34"});
        request.ChkFS = *chkfs;
    }
    // A replacement card is always written suspended, whether or not --suspend was given.
    request.suspend = m_args.has(u"--suspend"_s) || !lostCard.isEmpty();
    request.operatorName = dm.session().CurrentStaffName;
    request.replaceKeyInForce = m_args.has(u"--overwrite"_s);

    const QString kindName = staffKindName(request.kind, m_names);
    // The lost card must match, ignoring case, a card number among the register rows of this kind.
    // Only then is the replacement flow primed with the kind name, this window as caller, and the
    // picked number with no holder.
    if (!lostCard.isEmpty()) {
        // The window picks the lost card from the register rows of the kind.
        const QList<BlackListRow> circulating =
            blackListRows(dm.db(), BlackListScope{kindName, m_names.guest(), {}, {}});
        if (std::none_of(circulating.begin(), circulating.end(),
                         [&lostCard](const BlackListRow& row) { return row.cardNo.toUpper() == lostCard; }))
            return fail(Refused, u"frontdesk-cli: %1 is not a %2 in circulation"_s.arg(lostCard, kindName));
        ReplacementFlow& replacement = dm.replacement();
        replacement.currentCardTypeName = kindName;
        replacement.blacklistCaller = ReplacementFlow::Caller::StaffCardWindow;
        replacement.pick(lostCard);
    }

    // openCards must succeed before issue runs, since issue works on the cards it opened.
    CardLayer layer;
    if (const int code = openCards(dm, layer); code != Success)
        return code;
    const StaffCardOutcome outcome = StaffCard(dm, *layer.cards, m_names).issue(request);

    m_document.insert(u"kind"_s, word);
    m_document.insert(u"holderId"_s, request.holder.id);
    m_document.insert(u"holderName"_s, request.holder.name);
    // lossCounter and mask go into the document only when a card was written, and then only when
    // the counter is non-negative or the mask is non-empty.
    if (outcome.cardWritten) {
        if (outcome.lossCounter >= 0)
            m_document.insert(u"lossCounter"_s, outcome.lossCounter);
        if (!outcome.strlc.isEmpty())
            m_document.insert(u"mask"_s, outcome.strlc);
    }
    // Hands the outcome and its failure to reportCardWrite, whose result is the command's return
    // code.
    return reportCardWrite(dm, outcome, outcome.failure());
}
