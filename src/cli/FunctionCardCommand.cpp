// The function card and channel card commands: what the function card and channel windows write,
// from a script.
#include "FrontDeskCli.h"

#include "core/Clock.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/Encoder.h"
#include "core/ops/desk/CardLayer.h"
#include "core/ops/staff/AuthorizationCard.h"
#include "core/ops/staff/ChannelCard.h"
#include "core/ops/staff/FunctionCard.h"
#include "core/ops/staff/RecordCard.h"

#include <QJsonArray>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Each command-line word with the function card kind it asks for. record and authorization have no
// entry because their cards are written by RecordCard and AuthorizationCard, not by FunctionCard's
// request.
struct KindWord
{
    QString word;
    FunctionKind kind;
};
const KindWord KindWords[] = {
    {u"lock-setting"_s, FunctionKind::LockSetting}, {u"clock"_s, FunctionKind::Clock},
    {u"block-time"_s, FunctionKind::TimeBlock},     {u"fc0c"_s, FunctionKind::Function0C},
    {u"version"_s, FunctionKind::Version},          {u"test"_s, FunctionKind::Test},
    {u"power"_s, FunctionKind::PowerOnly},
};

// The options each card takes.
QStringList optionsOf(const QString& word)
{
    // functionCard refuses any option not in this list, so fc0c, version, test, power and
    // authorization, which get the empty list, accept no option at all.
    if (word == u"lock-setting"_s)
        return {u"--target"_s, u"--building"_s, u"--room"_s, u"--lock"_s,
                u"--scope"_s,  u"--floor"_s,    u"--vip"_s,  u"--group"_s};
    if (word == u"clock"_s)
        return {u"--date"_s, u"--time"_s};
    if (word == u"block-time"_s)
        return {u"--from"_s, u"--to"_s};
    if (word == u"record"_s)
        return {u"--item"_s};
    return {};
}

// One word of a fixed choice. choose scans the array in order and returns the first value whose
// word matches exactly and case-sensitively, or nullopt; for example "Suite" matches nothing in
// Locks, where only "suite" is listed.
template <typename T> struct Choice
{
    QString word;
    T value;
};
template <typename T, std::size_t N>
std::optional<T> choose(const Choice<T> (&choices)[N], const QString& word)
{
    for (const Choice<T>& choice : choices) {
        if (choice.word == word)
            return choice.value;
    }
    return std::nullopt;
}

const Choice<LockTarget> Targets[] = {{u"room"_s, LockTarget::Room},
                                      {u"door"_s, LockTarget::PublicDoor},
                                      {u"vip"_s, LockTarget::VipAccess},
                                      {u"group"_s, LockTarget::Group}};
const Choice<RoomLock> Locks[] = {{u"standard"_s, RoomLock::Standard},
                                  {u"suite"_s, RoomLock::Suite},
                                  {u"A"_s, RoomLock::A},
                                  {u"B"_s, RoomLock::B},
                                  {u"C"_s, RoomLock::C},
                                  {u"D"_s, RoomLock::D}};
const Choice<DoorScope> Scopes[] = {
    {u"hotel"_s, DoorScope::Hotel}, {u"building"_s, DoorScope::Building}, {u"floor"_s, DoorScope::Floor}};
} // namespace

// Every word, option and value is checked before start, so wrong usage ends the command before any
// login or permission check. Values that need the data module are filled in after start, and the
// card is written only once openCards succeeds.
int FrontDeskCli::functionCard(TDm& dm)
{
    const QString word = m_args.words.first();
    const auto* kindWord = std::find_if(std::begin(KindWords), std::end(KindWords),
                                        [&word](const KindWord& k) { return k.word == word; });
    // The search above found no kind, so only record and authorization may still pass here.
    if (kindWord == std::end(KindWords) && word != u"record"_s && word != u"authorization"_s)
        return usage(
            u"function-card needs lock-setting, clock, block-time, fc0c, version, test, power, record or "
            u"authorization, not "_s +
            word);
    const QStringList allowed = optionsOf(word);
    // Only option names are compared, so an option that belongs to another card, such as --date on
    // a lock-setting card, stops here before any value is read.
    for (const QString& option : m_args.options.keys()) {
        if (!allowed.contains(option))
            return usage(u"a "_s + word + u" card does not take "_s + option);
    }

    FunctionCardRequest request;
    if (kindWord != std::end(KindWords))
        request.kind = kindWord->kind;
    if (word == u"lock-setting"_s) {
        // Any word other than the four in Targets ends with wrong usage.
        const std::optional<LockTarget> target = choose(Targets, m_args.value(u"--target"_s));
        if (!target)
            return usage(u"lock-setting needs --target room, door, vip or group"_s);
        request.target = *target;
        // These are copied as given, without trimming or checks here.
        request.building = m_args.value(u"--building"_s);
        request.room = m_args.value(u"--room"_s);
        request.floor = m_args.value(u"--floor"_s);
        request.group = m_args.value(u"--group"_s);
        // --lock and --scope may be left out, and the request then keeps its own value for them.
        if (m_args.has(u"--lock"_s)) {
            const std::optional<RoomLock> lock = choose(Locks, m_args.value(u"--lock"_s));
            if (!lock)
                return usage(u"--lock needs standard, suite, A, B, C or D"_s);
            request.roomLock = *lock;
        }
        if (m_args.has(u"--scope"_s)) {
            const std::optional<DoorScope> scope = choose(Scopes, m_args.value(u"--scope"_s));
            if (!scope)
                return usage(u"--scope needs hotel, building or floor"_s);
            request.scope = *scope;
        }
    }
    // optionsOf lets only lock-setting through with --vip. The number is kept here and becomes its
    // name only after start, through dm.text; for example, --vip 3 reads VipNames.at(2).
    std::optional<int> vip;
    if (m_args.has(u"--vip"_s)) {
        bool ok = false;
        vip = m_args.value(u"--vip"_s).toInt(&ok);
        // The window offers the VIP access names 1 to 7.
        if (!ok || *vip < 1 || *vip > 7)
            return usage(u"--vip needs a VIP access number from 1 to 7"_s);
    }
    std::optional<QDate> date;
    std::optional<QTime> time;
    // --date and --time reach this point only for a clock card. A string that does not parse, or
    // an impossible day, gives an invalid date and wrong usage.
    if (m_args.has(u"--date"_s)) {
        date = QDate::fromString(m_args.value(u"--date"_s), u"yyyy-MM-dd"_s);
        if (!date->isValid())
            return usage(u"--date needs a date written yyyy-MM-dd"_s);
    }
    if (m_args.has(u"--time"_s)) {
        time = QTime::fromString(m_args.value(u"--time"_s), u"HH:mm:ss"_s);
        if (!time->isValid())
            return usage(u"--time needs a time written HH:mm:ss"_s);
    }
    // Each option is paired with a pointer into the request, so --from and --to share one parse
    // and one message; for example, 25:00 is invalid and is refused as "--to needs a time written
    // HH:mm".
    for (const auto& [option, into] :
         {std::pair{u"--from"_s, &request.blockFrom}, std::pair{u"--to"_s, &request.blockTo}}) {
        if (!m_args.has(option))
            continue;
        *into = QTime::fromString(m_args.value(option), u"HH:mm"_s);
        if (!into->isValid())
            return usage(option + u" needs a time written HH:mm"_s);
    }
    int dataNumber = 0;
    // The data number is the item less one, so 01 to 16 become 0 to 15 (07 gives 6). A one-digit
    // "7" fails the size check. Without --item, the number stays 0, which is item 01.
    if (m_args.has(u"--item"_s)) {
        const QString item = m_args.value(u"--item"_s);
        bool ok = false;
        dataNumber = item.toInt(&ok) - 1;
        if (!ok || item.size() != 2 || dataNumber < 0 || dataNumber > 15)
            return usage(u"--item needs a data number from 01 to 16"_s);
    }

    // Both card commands need permission F4.
    if (const int code = start(dm, u"F4"_s); code != Success)
        return code;
    if (vip)
        request.vipOption = dm.text(VipNames.at(static_cast<std::size_t>(*vip - 1)));
    // The window's pickers start at now.
    const QDateTime now = dm.clock().now();
    // Date and time fall back to now separately, so giving only --time keeps today's date.
    request.clockDate = date.value_or(now.date());
    request.clockTime = time.value_or(now.time());

    // openCards generates the authorization code when it is still unset, so the authorization card
    // reads dm.GetAuthCard_Code() only after this point.
    CardLayer layer;
    if (const int code = openCards(dm, layer); code != Success)
        return code;
    FunctionCardOutcome outcome;
    // record writes the chosen data number; authorization writes the code with the P8 name and the
    // logged-in operator's name; every kind in KindWords goes through FunctionCard with the
    // request.
    if (word == u"record"_s)
        outcome = RecordCard(*layer.cards).write(dataNumber);
    else if (word == u"authorization"_s)
        outcome = AuthorizationCard(dm, *layer.cards)
                      .write(dm.GetAuthCard_Code(), m_names.P8, dm.session().CurrentStaffName);
    else
        outcome = FunctionCard(dm, *layer.cards).issue(request);
    // The kind goes into the document before the report, whether the write succeeded or failed.
    m_document.insert(u"kind"_s, word);
    return reportFunctionCard(dm, outcome);
}

int FrontDeskCli::channelCard(TDm& dm)
{
    ChannelCardRequest request;
    request.building = m_args.value(u"--building"_s);
    // A building of only blanks is refused, but the value is stored untrimmed.
    if (request.building.trimmed().isEmpty())
        return usage(u"channel-card needs --building"_s);
    if (m_args.has(u"--channel"_s)) {
        QList<int> given;
        // For example, "3=2F,5=3F" sets floors[2] to "2F" and floors[4] to "3F". An entry without
        // '=', with a number outside 1 to 64, or with a channel already given ends with wrong
        // usage; an empty entry after a trailing comma has no '=' and is refused too.
        for (const QString& entry : m_args.value(u"--channel"_s).split(u',')) {
            const qsizetype equals = entry.indexOf(u'=');
            bool ok = false;
            const int channel = entry.left(equals).trimmed().toInt(&ok);
            if (equals < 0 || !ok || channel < 1 || channel > 64 || given.contains(channel))
                return usage(u"--channel needs N=FLOOR, each channel N from 1 to 64 once"_s);
            given.append(channel);
            // Channels not named keep the request's own floors.
            request.floors[static_cast<std::size_t>(channel - 1)] = entry.mid(equals + 1).trimmed();
        }
    }
    if (const int code = start(dm, u"F4"_s); code != Success)
        return code;
    CardLayer layer;
    if (const int code = openCards(dm, layer); code != Success)
        return code;
    const FunctionCardOutcome outcome = ChannelCard(dm, *layer.cards).issue(request);
    QJsonArray repeated;
    // Each repeated channel gets a message line and goes into the JSON array, and the command
    // still goes on to report the write itself.
    for (int channel : outcome.repeatedChannels) {
        repeated.append(channel);
        line(dm.text(TextKey{"Message", "Msgrepeat"}) + u" ("_s + dm.text(TextKey{"label", "lbchannel"}) +
             u' ' + QString::number(channel) + u')');
    }
    m_document.insert(u"repeatedChannels"_s, repeated);
    return reportFunctionCard(dm, outcome);
}

int FrontDeskCli::reportFunctionCard(TDm& dm, const FunctionCardOutcome& outcome)
{
    // A replaced card number is reported only when the card was written and the number is not
    // empty. The exit code then comes from the common card-write report, with the outcome's own
    // reading of its failure.
    if (outcome.cardWritten && !outcome.replacedCardNumber.isEmpty())
        m_document.insert(u"replacedCardNumber"_s, outcome.replacedCardNumber);
    return reportCardWrite(dm, outcome, outcome.failure());
}
