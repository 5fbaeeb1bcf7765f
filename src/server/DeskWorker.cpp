#include "DeskWorker.h"

#include "cli/CliMessages.h"
#include "cli/FrontDeskCli.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/encoder/Encoder.h"
#include "core/encoder/EncoderFactory.h"
#include "core/ops/desk/CardLayer.h"
#include "core/ops/guest/GuestCard.h"
#include "core/ops/guest/RoomBoard.h"

#include <QJsonArray>
#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace {
// The data module's messages go to the command that runs, whose document collects them; between
// commands (the start) to a list of their own.
class ForwardingMessages final : public Messages
{
public:
    void show(const QString& caption, MessageIcon icon, const QString& text) override
    {
        if (target)
            target->show(caption, icon, text);
        else
            shown.append(text);
    }
    bool askOkCancel(const QString& caption, MessageIcon icon, const QString& text) override
    {
        // Nobody is there to answer: Cancel, as on the command line.
        return target ? target->askOkCancel(caption, icon, text) : (shown.append(text), false);
    }

    Messages* target = nullptr;
    QStringList shown;
};
} // namespace

struct DeskWorker::State
{
    Installation installation;
    std::optional<QMap<QString, QString>> encoder;
    ServerSeams seams;
    ForwardingMessages messages;
    std::unique_ptr<Random> random;
    std::unique_ptr<Random> secrets;
    std::unique_ptr<TDm> dm;
    // The card this encoder wrote a new key on last (its serial).
    QString lastKeySerial;

    // The card layer of the served encoder: its settings over the installation's.
    CardLayer cardLayer(TDm& desk) const
    {
        const QMap<QString, QString> settings = encoder.value_or(QMap<QString, QString>());
        const auto config = [&desk, &settings](const QString& key) {
            return settings.contains(key) ? settings.value(key) : desk.config(key);
        };
        CardLayer layer;
        layer.encoder = makeEncoder(config, desk.installation());
        layer.cards = std::make_unique<CardTransactions>(*layer.encoder, desk.GetAuthCard_Code(),
                                                         CardKeys::fromConfig(desk.stores()));
        return layer;
    }
};

DeskWorker::DeskWorker(Installation installation, QString name, std::optional<QMap<QString, QString>> encoder,
                       ServerSeams seams)
    : m_name(std::move(name)),
      m_state(std::make_unique<State>(
          State{std::move(installation), std::move(encoder), std::move(seams), {}, {}, {}, {}, {}}))
{
    m_thread.setObjectName(u"encoder "_s + m_name);
}

DeskWorker::~DeskWorker()
{
    stop();
}

bool DeskWorker::start(QString* error)
{
    m_context.moveToThread(&m_thread);
    m_thread.start();
    bool started = false;
    State& state = *m_state;
    QMetaObject::invokeMethod(
        &m_context,
        [&state, &started, error] {
            state.random = state.seams.random();
            state.secrets = state.seams.secrets();
            state.dm =
                std::make_unique<TDm>(state.installation, state.messages, *state.seams.clock, *state.random);
            state.dm->useSecretRandom(*state.secrets);
            started = state.dm->DataModuleCreate();
            if (!started) {
                *error = state.messages.shown.join(u' ');
                state.dm.reset();
            }
        },
        Qt::BlockingQueuedConnection);
    return started;
}

void DeskWorker::stop()
{
    if (!m_thread.isRunning())
        return;
    m_stopping = true;
    State& state = *m_state;
    // The connection is closed on the thread that opened it.
    QMetaObject::invokeMethod(
        &m_context, [&state] { state.dm.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

namespace {
// One command of the command line on the worker's data module.
CommandResult runCommand(DeskWorker::State& state, const QStringList& arguments);

QString optionWord(const QString& option, const QString& value)
{
    return option + u'=' + value;
}

// A step of a script that cannot go on: the command's failure, or a refusal of the script's own.
CommandResult refused(const QString& command, const QString& text)
{
    CommandResult result;
    result.exitCode = FrontDeskCli::Refused;
    result.document = QJsonObject{{u"command"_s, command},
                                  {u"ok"_s, false},
                                  {u"exitCode"_s, result.exitCode},
                                  {u"messages"_s, QJsonArray{text}}};
    return result;
}

// The texts of every step, in order, in the last step's document.
CommandResult joined(const QList<CommandResult>& steps)
{
    CommandResult last = steps.last();
    QJsonArray messages;
    for (const CommandResult& step : steps)
        for (const QJsonValue& text : step.document.value(u"messages"_s).toArray())
            messages.append(text);
    last.document.insert(u"messages"_s, messages);
    return last;
}

// Reads the guest card on the encoder for a script; the read's failure, or the card's stay.
struct GuestOnCard
{
    std::optional<CommandResult> failure;
    CommandResult read;
    QString building;
    QStringList rooms;
    QString cardNumber;
    // The card read: every later step writes this card only.
    QString serial;
    RoomGuest guest;
};

GuestOnCard readGuestCard(DeskWorker::State& state, const QString& command)
{
    GuestOnCard card;
    card.read = runCommand(state, {u"read-card"_s});
    if (card.read.exitCode != FrontDeskCli::Success) {
        card.failure = card.read;
        return card;
    }
    const QJsonObject& listed = card.read.document;
    card.building = listed.value(u"building"_s).toString();
    card.rooms = GuestCard::roomEntries(listed.value(u"rooms"_s).toString());
    card.cardNumber = listed.value(u"cardNumber"_s).toString();
    card.serial = listed.value(u"serial"_s).toString();
    std::optional<RoomGuest> guest;
    if (listed.value(u"guestCard"_s).toBool() && !card.rooms.isEmpty())
        guest = roomGuest(state.dm->db(), card.building, card.rooms.first());
    // The stay is the one the register and the room hold for this card's rooms.
    if (!guest) {
        card.failure =
            joined({card.read, refused(command, u"the card on the encoder is not the guest card of a "
                                                u"stay in the hotel"_s)});
        return card;
    }
    card.guest = *guest;
    return card;
}

CommandResult modifyStay(DeskWorker::State& state, const QStringList& options)
{
    const GuestOnCard card = readGuestCard(state, u"guest-card"_s);
    if (card.failure)
        return *card.failure;
    // A duplicate keeps the stay's check-in and writes the new check-out on the card the guest holds.
    // Written over on the card read, and on no other: the stay's key in force on it is replaced, and
    // its rows go with the write.
    CommandResult written = runCommand(
        state,
        QStringList{u"guest-card"_s, u"duplicate"_s, optionWord(u"--building"_s, card.building),
                    optionWord(u"--rooms"_s, card.rooms.join(u',')),
                    optionWord(u"--name"_s, card.guest.userName), optionWord(u"--id"_s, card.guest.userId),
                    optionWord(u"--serial"_s, card.serial), u"--overwrite"_s} +
            options);
    const QString number = written.document.value(u"cardNumber"_s).toString();
    if (written.exitCode == FrontDeskCli::Success && !card.cardNumber.isEmpty() && number != card.cardNumber)
        written.document.insert(u"replacedCardNumber"_s, card.cardNumber);
    return joined({card.read, written});
}

CommandResult moveRooms(DeskWorker::State& state, const QStringList& options)
{
    const GuestOnCard card = readGuestCard(state, u"guest-card"_s);
    if (card.failure)
        return *card.failure;
    TDm& dm = *state.dm;
    QString building = card.building;
    QStringList rooms;
    for (const QString& option : options) {
        if (option.startsWith(u"--building="_s))
            building = option.mid(11);
        else if (option.startsWith(u"--rooms="_s))
            rooms = option.mid(8).split(u',');
    }
    // What the new key's look-ups would refuse is refused before the guest's card is cleared.
    if (card.guest.checkOut <= dm.clock().now())
        return joined({card.read, refused(u"guest-card"_s, dm.text(TextKey{"Message", "MsgCheckOutPast"}))});
    try {
        const QString floor = dm.GetRoomOfFloor(building.trimmed(), rooms.first().trimmed());
        for (const QString& room : rooms) {
            dm.GetRoomAddrFromRoomNo(building.trimmed(), room.trimmed());
            if (dm.GetRoomOfFloor(building.trimmed(), room.trimmed()) != floor)
                return joined({card.read, refused(u"guest-card"_s, dm.text(TextKey{"Message", "Msg20"}))});
        }
    } catch (const LookupError& e) {
        return joined({card.read, refused(u"guest-card"_s, withDetail(dm.text(e.message()), e.missing()))});
    }
    const CommandResult cleared =
        runCommand(state, {u"clear-card"_s, optionWord(u"--serial"_s, card.serial)});
    if (cleared.exitCode != FrontDeskCli::Success)
        return joined({card.read, cleared});
    CommandResult written = runCommand(
        state, {u"guest-card"_s, u"new"_s, optionWord(u"--building"_s, building),
                optionWord(u"--rooms"_s, rooms.join(u',')), optionWord(u"--name"_s, card.guest.userName),
                optionWord(u"--id"_s, card.guest.userId),
                optionWord(u"--checkout"_s, card.guest.checkOut.toString(u"yyyy-MM-dd HH:mm"_s)),
                optionWord(u"--serial"_s, card.serial)});
    written.document.insert(u"movedFrom"_s, QJsonObject{{u"building"_s, card.building},
                                                        {u"rooms"_s, QJsonArray::fromStringList(card.rooms)},
                                                        {u"cardNumber"_s, card.cardNumber}});
    return joined({card.read, cleared, written});
}

CommandResult runCommand(DeskWorker::State& state, const QStringList& arguments)
{
    FrontDeskCli cli(nullptr, nullptr, *state.seams.clock, *state.random, *state.secrets);
    state.messages.target = &cli.messages();
    CliHost host;
    host.dm = state.dm.get();
    if (state.encoder)
        host.cardLayer = [&state](TDm& desk) {
            return state.cardLayer(desk);
        };
    cli.useHost(std::move(host));
    CommandResult result;
    result.exitCode = cli.run(arguments, QString());
    result.document = cli.document(result.exitCode);
    state.messages.target = nullptr;
    if (state.seams.commandDone)
        state.seams.commandDone(arguments);
    return result;
}
} // namespace

void DeskWorker::submit(ApiCall::Script script, const QStringList& arguments, const QString& operatorId,
                        const QString& operatorName, bool needsCard, bool newCard, int waitMs,
                        std::function<void(const CommandResult&)> done)
{
    State* state = m_state.get();
    std::atomic<bool>* stopping = &m_stopping;
    QMetaObject::invokeMethod(&m_context, [state, stopping, script, arguments, operatorId, operatorName,
                                           needsCard, newCard, waitMs, done = std::move(done)] {
        const auto started = std::chrono::steady_clock::now();
        CommandResult result;
        if (!state->dm) {
            result.exitCode = FrontDeskCli::DatabaseFailure;
            result.started = started;
            result.finished = std::chrono::steady_clock::now();
            done(result);
            return;
        }
        TDm& dm = *state->dm;
        // Each command for its own operator, and nothing of an earlier command's replacement.
        dm.session().CurrentStaffID = operatorId;
        dm.session().CurrentStaffName = operatorName;
        dm.replacement() = ReplacementFlow{};

        if (needsCard && state->encoder) {
            // The card may be laid on the encoder after the request: ask until it is there or the
            // wait is over; the command itself then says what it found.
            try {
                CardLayer layer = state->cardLayer(dm);
                if (layer.cards->OpenEncoder()) {
                    const auto deadline =
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
                    // A new key wants a card that holds none of this encoder's keys yet: the card
                    // the last key went on waits to be taken away.
                    const auto ready = [&] {
                        std::uint16_t answer = 0;
                        if (layer.encoder->request(layer.cards->handle(), 0, &answer) != 0)
                            return false;
                        if (!newCard || state->lastKeySerial.isEmpty())
                            return true;
                        std::uint32_t serial = 0;
                        return layer.encoder->card(layer.cards->handle(), 0, &serial) == 0 &&
                               u"%1"_s.arg(serial, 8, 16, QChar(u'0')).toUpper() != state->lastKeySerial;
                    };
                    while (!ready() && !*stopping && std::chrono::steady_clock::now() < deadline)
                        QThread::msleep(50);
                }
            } catch (const std::exception&) {
                // The command meets the same failure and reports it.
            }
        }

        try {
            switch (script) {
            case ApiCall::Script::Command:
                result = runCommand(*state, arguments);
                break;
            case ApiCall::Script::ModifyStay:
                result = modifyStay(*state, arguments);
                break;
            case ApiCall::Script::MoveRooms:
                result = moveRooms(*state, arguments);
                break;
            }
        } catch (const std::exception& e) {
            // A step's own failures are its answer; this is what no command caught (the scripts' own
            // look-ups), ended as the command line ends such an error.
            result.exitCode = dynamic_cast<const DatabaseError*>(&e) ? FrontDeskCli::DatabaseFailure
                                                                     : FrontDeskCli::Unexpected;
            result.document = QJsonObject{{u"ok"_s, false},
                                          {u"exitCode"_s, result.exitCode},
                                          {u"messages"_s, QJsonArray{QString::fromUtf8(e.what())}}};
        }
        if (newCard &&
            (result.exitCode == FrontDeskCli::Success || result.exitCode == FrontDeskCli::PartlyWritten))
            state->lastKeySerial = result.document.value(u"serial"_s).toString();
        result.started = started;
        result.finished = std::chrono::steady_clock::now();
        done(result);
    });
}
