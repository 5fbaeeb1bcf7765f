/*
 * Implements the cardsim command-line tool. `run` parses the arguments into an `Arguments` record
 * and finds the command in a table. It checks the command's options and argument count, opens the
 * virtual card store, and then calls the command's member function. That function writes to the
 * given streams and returns an exit code. `openStore` works out the store folder and the hotel
 * keys once, before any command runs, from an installation's config.xml, a bare folder, or the
 * `FRONTDESK_SIM_STORE` variable. Card commands work on `VirtualCardStore`, and lock commands
 * load, change and save a `VirtualLock` state file in the card folder.
 */
#include "CardSim.h"

#include "VirtualLock.h"

#include "core/encoder/EncoderFactory.h"
#include "core/encoder/MifareAccess.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/Installation.h"
#include "core/settings/TMyXml.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Printed for --help and after every usage error. Keep it in step with the command table in `run`
// and with the option names that `parse` registers.
const QString Usage = uR"(Usage: cardsim [--home DIR | --store DIR] COMMAND [ARGUMENTS]

The virtual cards of an installation (--home DIR: its config.xml keys SimStore, MainKey, BackupKey)
or of a bare folder (--store DIR). Without either: the folder FRONTDESK_SIM_STORE names, else the
installation in cardsim's own folder when run where it was built, else frontdesk in the user's data
folder.

Commands:
  new [--kind 1k|4k|ul|ntag] [--factory] [--serial HEX]
                              makes a card (hotel-ready unless --factory), prints its serial
  list                        lists the cards; the one on the encoder is marked
  place SERIAL                lays the card on the encoder
  remove                      takes the card off the encoder
  dump [SERIAL] [--json]      shows a card (default: the one on the encoder), trailers decoded
  set-block SERIAL BLOCK HEX  writes a block (or page) raw, without access checks

Virtual door locks (docs/locks.md), each a file lock-NAME.json in the card folder; SERIAL defaults to
the card on the encoder, --at "yyyy-MM-ddTHH:mm:ss" is the moment (default: now):
  lock setup NAME [SERIAL] [--at T] [--json]
                              sets a new lock up from a lock setting card (an existing one is replaced)
  lock present NAME [SERIAL] [--at T] [--json]
                              shows the card to the lock: it opens or refuses and says why; it takes
                              setting, clock and time-block cards, and fills a record card.
                              Exit code 3 when it refused the card
  lock show NAME [--at T] [--json]
                              the lock's settings, clock, records and its log
)"_s;

// Exit codes returned by `run`. `LockRefused` lets a script tell a card the lock turned away apart
// from a failure of the tool itself.
constexpr int Success = 0;
constexpr int Failure = 1;
constexpr int WrongUsage = 2;
constexpr int LockRefused = 3;

// The parsed command line. `run` copies it into `m_args` and then only takes the command name off
// `positional`, so commands read it but never change it.
struct Arguments
{
    QString home;
    QString store;
    QString kind;
    QString serial;
    QString at;
    bool factory = false;
    bool json = false;
    bool help = false;
    QSet<QString> given; // the options present, to refuse those the command does not take
    // The command name comes first. `run` removes it, so the bounds in the command table and each
    // command's `at(0)` refer to the command's own arguments.
    QStringList positional;
};

// Registers every option of every command, so parsing accepts an option that belongs to another
// command. `withOptions` refuses it later, per command. Returns nullopt with the parser's error
// text for an unknown option or a missing value.
std::optional<Arguments> parse(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    for (const char* name : {"home", "store", "kind", "serial", "at"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), u"value"_s));
    for (const char* name : {"factory", "json"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    parser.addOption(QCommandLineOption(QStringList{u"h"_s, u"help"_s}));
    // `QCommandLineParser` treats the first entry as the program name, so a placeholder goes in
    // front of the bare arguments.
    if (!parser.parse(QStringList{u"cardsim"_s} + arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    Arguments parsed;
    parsed.home = parser.value(u"home"_s);
    parsed.store = parser.value(u"store"_s);
    parsed.kind = parser.value(u"kind"_s);
    parsed.serial = parser.value(u"serial"_s);
    parsed.at = parser.value(u"at"_s);
    parsed.factory = parser.isSet(u"factory"_s);
    parsed.json = parser.isSet(u"json"_s);
    parsed.help = parser.isSet(u"help"_s);
    // Only `h` is registered as a one-letter name, so `-h` and `--help` both end up as `--help`,
    // and `--json` stays `--json`. The later checks can then compare against the long forms only.
    for (const QString& name : parser.optionNames())
        parsed.given.insert(name.size() == 1 ? u"--help"_s : u"--"_s + name);
    parsed.positional = parser.positionalArguments();
    return parsed;
}

// True only for non-empty text of even length made of digits and a–f in either case. For example,
// "0aFf" passes and "abc" fails for its odd length.
bool isHexText(const QString& text)
{
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (QChar c : text)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f'))
            return false;
    return true;
}

// Two upper-case hex digits per byte, with no separators.
QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

// A three-bit access condition as binary text, padded with zeros: 5 gives "101" and 1 gives "001".
QString conditionBits(int condition)
{
    return QString::number(condition, 2).rightJustified(3, u'0');
}

// The blocks an access group covers, in the card's block addresses.
QString groupBlocks(int sector, int group)
{
    // A four-block sector has one block per access group. Otherwise each group spans five blocks,
    // so with first block F, group 1 gives "F+5-F+9" and group 2 of a four-block sector starting
    // at 8 gives "10".
    const int first = MifareAccess::firstBlock(sector);
    if (MifareAccess::blocksInSector(sector) == 4)
        return QString::number(first + group);
    return QString::number(first + 5 * group) + u'-' + QString::number(first + 5 * group + 4);
}

// Carries one run: the parsed arguments, the hotel keys and the store. `run` and `openStore` fill
// these before any `command…` member is called, and every command relies on that.
class CardSim
{
public:
    CardSim(QTextStream& out, QTextStream& err) : m_out(out), m_err(err) {}

    // The order is fixed: parse, answer --help, take the command name, check options and counts,
    // open the store, run. A usage error therefore returns before the store is touched.
    int run(const QStringList& arguments, const QString& defaultHome)
    {
        QString error;
        const std::optional<Arguments> parsed = parse(arguments, &error);
        if (!parsed)
            return usage(error);
        m_args = *parsed;
        if (m_args.help) {
            m_out << Usage;
            return Success;
        }
        if (m_args.positional.isEmpty())
            return usage(u"no command given"_s);

        struct Command
        {
            QString name;
            QSet<QString> options;
            qsizetype least;
            qsizetype most;
            int (CardSim::*run)();
        };
        // Each entry lists the options the command takes besides --home and --store, the least and
        // most positional arguments after its name, and its member. For example, "lock present
        // A101 04A1B2C3" has 3 arguments, within 2 to 3.
        const QList<Command> commands{
            {u"new"_s, {u"--kind"_s, u"--factory"_s, u"--serial"_s}, 0, 0, &CardSim::commandNew},
            {u"list"_s, {}, 0, 0, &CardSim::commandList},
            {u"place"_s, {}, 1, 1, &CardSim::commandPlace},
            {u"remove"_s, {}, 0, 0, &CardSim::commandRemove},
            {u"dump"_s, {u"--json"_s}, 0, 1, &CardSim::commandDump},
            {u"set-block"_s, {}, 3, 3, &CardSim::commandSetBlock},
            {u"lock"_s, {u"--at"_s, u"--json"_s}, 2, 3, &CardSim::commandLock},
        };
        const QString name = m_args.positional.takeFirst();
        for (const Command& command : commands) {
            if (command.name != name)
                continue;
            if (!withOptions(command.options, command.least, command.most))
                return WrongUsage;
            // A non-zero status from `openStore` (`Failure`) becomes the exit code, and the
            // command does not run.
            if (const int status = openStore(defaultHome))
                return status;
            return (this->*command.run)();
        }
        // Reached only when no table entry has this name.
        return usage(u"unknown command "_s + name);
    }

private:
    // Prints the problem, a blank line and the full usage text on the error stream, and always
    // returns `WrongUsage` (2).
    int usage(const QString& problem)
    {
        m_err << "cardsim: " << problem << "\n\n" << Usage;
        m_err.flush();
        return WrongUsage;
    }

    // Prints just the problem and returns `Failure` (1). It is used for trouble with cards, files
    // or keys rather than with the command line.
    int fail(const QString& problem)
    {
        m_err << "cardsim: " << problem << '\n';
        m_err.flush();
        return Failure;
    }

    // The command takes only these options (besides the store's) and this many arguments.
    bool withOptions(const QSet<QString>& allowed, qsizetype least, qsizetype most)
    {
        // Every command takes --home and --store, since `openStore` reads them. --help never gets
        // here because `run` answered it first.
        for (const QString& option : m_args.given)
            if (option != u"--home"_s && option != u"--store"_s && !allowed.contains(option)) {
                usage(u"the option "_s + option + u" does not go with this command"_s);
                return false;
            }
        // Counts only what is left after the command name, for example 0 for "list" and 3 for
        // "set-block".
        if (m_args.positional.size() < least || m_args.positional.size() > most) {
            usage(u"wrong number of arguments"_s);
            return false;
        }
        return true;
    }

    // Chooses the installation when --home is given, or when neither --store nor the environment
    // variable is set. With --home H and --store S, the keys come from H's config.xml but the
    // cards live in S. With only the environment variable set, the folder is its value and no keys
    // are read.
    int openStore(const QString& defaultHome)
    {
        std::unique_ptr<TMyXml> config;
        const QString envStore = qEnvironmentVariable("FRONTDESK_SIM_STORE");
        const bool useInstallation = !m_args.home.isEmpty() || (m_args.store.isEmpty() && envStore.isEmpty());
        const Installation installation(m_args.home.isEmpty() ? defaultHome : m_args.home);
        // A missing config.xml is no error: `config` stays empty and every setting reads as empty
        // text. A config.xml that exists but cannot be read stops the run.
        if (useInstallation && QFileInfo::exists(installation.configFile())) {
            config = TMyXml::Create(installation.configFile(), false);
            if (!config)
                return fail(installation.configFile() + u" cannot be read"_s);
        }
        auto setting = [&config](const QString& key) {
            return config ? config->GetXmlText({}, key) : QString();
        };
        QString folder = m_args.store;
        // An explicit --store always wins. Otherwise the folder comes from the installation's
        // configured store or, without an installation, from the environment variable.
        if (folder.isEmpty())
            folder = useInstallation ? configuredCardStore(setting, installation) : envStore;
        // A key is overwritten only when configured, so an unconfigured key keeps `HotelKeys`'
        // default.
        if (!setting(ConfigKeys::MainKey).isEmpty())
            m_keys.mainKey = setting(ConfigKeys::MainKey).toLatin1();
        if (!setting(ConfigKeys::BackupKey).isEmpty())
            m_keys.backupKey = setting(ConfigKeys::BackupKey).toLatin1();
        // The folder must end up as a directory. Otherwise no command runs, since all of them read
        // or write it.
        m_store.emplace(folder);
        if (!QFileInfo(m_store->folder()).isDir())
            return fail(u"the card folder "_s + m_store->folder() + u" cannot be made"_s);
        return Success;
    }

    int commandNew()
    {
        // With no --kind the card is a Classic 1K. `kindFromName` gives nullopt for a name it does
        // not know, which makes this a usage error.
        const std::optional<CardKind> kind =
            m_args.kind.isEmpty() ? CardKind::Classic1K : VirtualCardStore::kindFromName(m_args.kind);
        if (!kind)
            return usage(u"unknown card kind "_s + m_args.kind);
        // Checked on the option's presence, so "--serial" with an empty value is still judged.
        // Sector cards take 8 hex digits and the others 14. For example, 04a1b2c3 fits a 1K card
        // but not an NTAG.
        if (m_args.given.contains(u"--serial"_s)) {
            const int digits = VirtualCardStore::isSectorCard(*kind) ? 8 : 14;
            if (VirtualCardStore::normalSerial(m_args.serial).size() != digits)
                return usage(u"a serial of this kind of card is "_s + QString::number(digits) +
                             u" hexadecimal digits"_s);
            // An existing card with this serial is refused rather than overwritten.
            if (QFileInfo::exists(m_store->cardFile(m_args.serial)))
                return fail(u"a card "_s + m_args.serial.toUpper() + u" exists already"_s);
        }
        // A hotel-ready card is written with both keys, so each must be 12 hex digits (6 bytes). A
        // factory card skips this check.
        if (!m_args.factory) {
            for (const QByteArray& key : {m_keys.mainKey, m_keys.backupKey})
                if (key.size() != 12 || !isHexText(QString::fromLatin1(key)))
                    return fail(u"the hotel keys (MainKey, BackupKey) must be 12 hexadecimal digits"_s);
        }
        // An empty `m_args.serial` leaves the choice of serial to the store. An empty result means
        // the card could not be written.
        const QString serial = m_store->newCard(*kind, m_args.factory, m_keys, m_args.serial);
        if (serial.isEmpty())
            return fail(u"the card cannot be written to "_s + m_store->folder());
        m_out << serial << '\n';
        return Success;
    }

    int commandList()
    {
        // Each line is "SERIAL KIND". The kind reads "damaged" when the store cannot tell a card's
        // kind, and " on-encoder" marks the placed card.
        const QString placed = m_store->placed();
        for (const QString& serial : m_store->serials()) {
            const std::optional<CardKind> kind = m_store->kind(serial);
            m_out << serial << ' ' << (kind ? VirtualCardStore::kindName(*kind) : u"damaged"_s);
            if (serial == placed)
                m_out << " on-encoder";
            m_out << '\n';
        }
        return Success;
    }

    int commandPlace()
    {
        const QString serial = m_args.positional.at(0);
        // A card counts as present only when the store can tell its kind, so a damaged card cannot
        // be placed.
        if (!m_store->kind(serial))
            return fail(u"there is no card "_s + serial);
        return m_store->place(serial) ? Success : fail(u"the card cannot be placed"_s);
    }

    int commandRemove() { return m_store->remove() ? Success : fail(u"the card cannot be taken away"_s); }

    // Validation runs in order: block number, hex text, card existence, text length for this kind,
    // then block range. Only then is the block written raw.
    int commandSetBlock()
    {
        const QString serial = m_args.positional.at(0);
        bool isNumber = false;
        const int block = m_args.positional.at(1).toInt(&isNumber);
        const QString text = m_args.positional.at(2);
        if (!isNumber || block < 0)
            return usage(u"BLOCK is a block or page number"_s);
        if (!isHexText(text))
            return usage(u"HEX is a text of hexadecimal digits"_s);
        const std::optional<CardKind> kind = m_store->kind(serial);
        if (!kind)
            return fail(u"there is no card "_s + serial);
        // A unit is a block or a page. With a unit size of 16 bytes the text must be 32 hex
        // digits.
        const int digits = 2 * VirtualCardStore::unitSize(*kind);
        if (text.size() != digits)
            return fail(u"a block of this card takes "_s + QString::number(digits) +
                        u" hexadecimal digits"_s);
        // The card's unit count bounds the block index, so BLOCK runs from 0 to units−1.
        const int units = VirtualCardStore::dumpSize(*kind) / VirtualCardStore::unitSize(*kind);
        if (block >= units)
            return fail(u"the card has "_s + QString::number(units) + u" blocks"_s);
        return m_store->setBlock(serial, block, QByteArray::fromHex(text.toLatin1()))
                   ? Success
                   : fail(u"the card cannot be written"_s);
    }

    int commandDump()
    {
        // Without an argument, dumps the card on the encoder. An empty `placed()` means no card
        // lies there.
        const QString serial = m_args.positional.isEmpty() ? m_store->placed() : m_args.positional.at(0);
        if (serial.isEmpty())
            return fail(u"no card lies on the encoder"_s);
        const std::optional<CardKind> kind = m_store->kind(serial);
        const QByteArray dump = m_store->raw(serial);
        if (!kind || dump.isEmpty())
            return fail(u"there is no card "_s + serial);
        // `normalSerial` brings a serial the user typed to the form that `placed()` is compared
        // with, so typing it in another case still marks the card as on the encoder.
        const bool onEncoder = VirtualCardStore::normalSerial(serial) == m_store->placed();
        if (m_args.json)
            m_out << QJsonDocument(jsonDump(VirtualCardStore::normalSerial(serial), *kind, dump, onEncoder))
                         .toJson(QJsonDocument::Indented);
        else
            textDump(VirtualCardStore::normalSerial(serial), *kind, dump, onEncoder);
        return Success;
    }

    int commandLock()
    {
        // The table guarantees 2 or 3 arguments here, so indexes 0 and 1 exist.
        const QString action = m_args.positional.at(0);
        const QString name = m_args.positional.at(1);
        if (action != u"setup"_s && action != u"present"_s && action != u"show"_s)
            return usage(u"lock needs setup, present or show, not "_s + action);
        if (action == u"show"_s && m_args.positional.size() > 2)
            return usage(u"lock show takes no card"_s);
        // An empty file name means NAME broke the naming rule. This is checked before any file is
        // touched.
        const QString file = VirtualLock::stateFile(m_store->folder(), name);
        if (file.isEmpty())
            return usage(u"a lock's NAME is 1 to 40 letters, digits, - or _"_s);
        // The lock's moments are worked out from this host time. --at replaces it and must parse
        // as an ISO date-time, and an empty --at value fails this check.
        QDateTime host = QDateTime::currentDateTime();
        if (m_args.given.contains(u"--at"_s)) {
            host = QDateTime::fromString(m_args.at, Qt::ISODate);
            if (!host.isValid())
                return usage(u"--at needs a time written yyyy-MM-ddTHH:mm:ss"_s);
        }

        // "show" only reads the lock file and never looks at a card.
        if (action == u"show"_s) {
            QString error;
            const std::optional<LockState> state = VirtualLock::load(file, &error);
            if (!state)
                return fail(u"lock "_s + name + u": "_s + error);
            if (m_args.json) {
                QJsonObject json = state->toJson();
                json.insert(u"name"_s, name);
                // The lock's own clock at the host moment, which can differ from the host time.
                json.insert(u"clock"_s, state->now(host).toString(u"yyyy-MM-dd HH:mm:ss"_s));
                m_out << QJsonDocument(json).toJson(QJsonDocument::Indented);
            } else {
                m_out << "Lock " << name << '\n';
                for (const QString& line : VirtualLock::describe(*state, host))
                    m_out << line << '\n';
            }
            return Success;
        }

        // The third argument names the card, or else the card on the encoder is used. Both are
        // normalised so the store and the log see one form.
        const QString serial = VirtualCardStore::normalSerial(
            m_args.positional.size() > 2 ? m_args.positional.at(2) : m_store->placed());
        if (serial.isEmpty())
            return fail(u"no card lies on the encoder"_s);
        const std::optional<CardKind> kind = m_store->kind(serial);
        // Not const: `present` may fill a record card in place, and only then is the dump written
        // back.
        QByteArray dump = m_store->raw(serial);
        if (!kind || dump.isEmpty())
            return fail(u"there is no card "_s + serial);

        LockDecision decision;
        std::optional<LockState> state;
        // "setup" builds a new state from the card, replacing any existing file. "present" needs a
        // lock that was set up before.
        if (action == u"setup"_s) {
            state = VirtualLock::setUp(dump, *kind, m_keys, serial, host, &decision);
        } else {
            QString error;
            state = VirtualLock::load(file, &error);
            if (!state)
                return fail(u"lock "_s + name + u": "_s + error);
            decision = VirtualLock::present(*state, dump, *kind, m_keys, serial, host);
            // Only a record card comes back changed. Other decisions leave the card file alone.
            if (decision.kind == LockDecision::Kind::Records && !m_store->saveRaw(serial, dump))
                return fail(u"the card "_s + serial + u" cannot be written"_s);
        }
        // `setUp` gives nullopt when it refuses the card, so an existing lock file stays as it
        // was. A loaded lock is saved after every presentation, because its clock, memory, ring or
        // log may have changed.
        if (state && !VirtualLock::save(file, *state))
            return fail(u"the lock's file "_s + file + u" cannot be written"_s);

        if (m_args.json) {
            m_out << QJsonDocument(QJsonObject{{u"lock"_s, name},
                                               {u"card"_s, serial},
                                               {u"decision"_s, decision.word},
                                               {u"reason"_s, decision.reason},
                                               {u"type"_s, decision.typeCode},
                                               {u"cardNumber"_s, decision.cardNo},
                                               {u"at"_s, decision.at.toString(u"yyyy-MM-dd HH:mm:ss"_s)}})
                         .toJson(QJsonDocument::Indented);
        } else {
            m_out << name << ": " << decision.word;
            if (!decision.reason.isEmpty())
                m_out << " (" << decision.reason << ')';
            m_out << " card " << serial;
            if (!decision.typeCode.isEmpty())
                m_out << " type " << decision.typeCode;
            if (!decision.cardNo.isEmpty())
                m_out << " number " << decision.cardNo;
            m_out << '\n';
        }
        m_out.flush();
        // A refused card exits with 3. Opened, configured and records decisions exit with 0.
        return decision.kind == LockDecision::Kind::Refused ? LockRefused : Success;
    }

    void textDump(const QString& serial, CardKind kind, const QByteArray& dump, bool onEncoder)
    {
        m_out << "Card " << serial << " (" << VirtualCardStore::kindName(kind) << ")"
              << (onEncoder ? " on the encoder" : "") << '\n';
        // Page cards are shown in 4-byte pages with no access decoding, and sector cards in
        // 16-byte blocks. A 4K card has 40 sectors and any other sector card 16.
        if (!VirtualCardStore::isSectorCard(kind)) {
            for (int page = 0; page < dump.size() / 4; ++page)
                m_out << u"  page %1  "_s.arg(page, 3) << hex(dump.mid(page * 4, 4)) << '\n';
            return;
        }
        const int sectors = kind == CardKind::Classic4K ? 40 : 16;
        for (int sector = 0; sector < sectors; ++sector) {
            m_out << "Sector " << sector << '\n';
            const int first = MifareAccess::firstBlock(sector);
            for (int block = first; block <= MifareAccess::trailerBlock(sector); ++block)
                m_out << u"  block %1  "_s.arg(block, 3) << hex(dump.mid(block * 16, 16)) << '\n';
            const QByteArray trailer = dump.mid(MifareAccess::trailerBlock(sector) * 16, 16);
            // Bytes 6 to 8 of the trailer hold the access bits. `decode` gives nullopt when they
            // contradict each other, and then no rights are shown.
            const auto conditions = MifareAccess::decode(trailer.mid(6, 3));
            if (!conditions) {
                m_out << "    access bytes " << hex(trailer.mid(6, 3))
                      << " are inconsistent: the sector is blocked for good\n";
                continue;
            }
            // Groups with the same conditions are told once.
            for (int group = 0; group < 3;) {
                // Extends the run while the next group has the same conditions. Conditions x, x, y
                // give one line for groups 0–1 and one for group 2. In a 16-block sector starting
                // at F, groups 0–1 print "blocks F-F+9".
                int last = group;
                while (last + 1 < 3 && conditions->at(last + 1) == conditions->at(group))
                    ++last;
                const QString from = groupBlocks(sector, group).section(u'-', 0, 0);
                const QString to = groupBlocks(sector, last).section(u'-', -1);
                m_out << "    " << (from == to ? u"block "_s + from : u"blocks "_s + from + u'-' + to) << ": "
                      << MifareAccess::describeData(conditions->at(group)) << '\n';
                group = last + 1;
            }
            // The fourth condition belongs to the trailer itself, which is described separately
            // from the data groups.
            m_out << "    trailer: " << MifareAccess::describeTrailer(conditions->at(3)) << '\n';
            if (sector == 0)
                m_out << "    block 0 holds the maker's data and is never writable\n";
        }
    }

    // Same walk as `textDump`, but each group is listed separately with its raw condition bits.
    // `accessBytes` takes trailer bytes 6 to 9, the three access bytes and the one after them. Key
    // A is bytes 0–5 and key B bytes 10–15.
    QJsonObject jsonDump(const QString& serial, CardKind kind, const QByteArray& dump, bool onEncoder)
    {
        QJsonObject card{{u"serial"_s, serial},
                         {u"kind"_s, VirtualCardStore::kindName(kind)},
                         {u"onEncoder"_s, onEncoder}};
        if (!VirtualCardStore::isSectorCard(kind)) {
            QJsonArray pages;
            for (int page = 0; page < dump.size() / 4; ++page)
                pages.append(hex(dump.mid(page * 4, 4)));
            card.insert(u"pages"_s, pages);
            return card;
        }
        QJsonArray sectors;
        const int count = kind == CardKind::Classic4K ? 40 : 16;
        for (int sector = 0; sector < count; ++sector) {
            QJsonArray blocks;
            for (int block = MifareAccess::firstBlock(sector); block <= MifareAccess::trailerBlock(sector);
                 ++block)
                blocks.append(hex(dump.mid(block * 16, 16)));
            const QByteArray trailer = dump.mid(MifareAccess::trailerBlock(sector) * 16, 16);
            const auto conditions = MifareAccess::decode(trailer.mid(6, 3));
            QJsonObject entry{{u"sector"_s, sector},
                              {u"firstBlock"_s, MifareAccess::firstBlock(sector)},
                              {u"blocks"_s, blocks},
                              {u"keyA"_s, hex(trailer.left(6))},
                              {u"accessBytes"_s, hex(trailer.mid(6, 4))},
                              {u"keyB"_s, hex(trailer.mid(10, 6))},
                              {u"consistent"_s, conditions.has_value()}};
            // An inconsistent sector gets `consistent` false and no `dataBlocks` or `trailer`
            // entries.
            if (conditions) {
                QJsonArray groups;
                for (int group = 0; group < 3; ++group)
                    groups.append(
                        QJsonObject{{u"blocks"_s, groupBlocks(sector, group)},
                                    {u"conditions"_s, conditionBits(conditions->at(group))},
                                    {u"rights"_s, MifareAccess::describeData(conditions->at(group))}});
                entry.insert(u"dataBlocks"_s, groups);
                entry.insert(u"trailer"_s,
                             QJsonObject{{u"conditions"_s, conditionBits(conditions->at(3))},
                                         {u"rights"_s, MifareAccess::describeTrailer(conditions->at(3))}});
            }
            sectors.append(entry);
        }
        card.insert(u"sectors"_s, sectors);
        return card;
    }

    QTextStream& m_out;
    QTextStream& m_err;
    Arguments m_args;
    HotelKeys m_keys;
    // Empty until `openStore` sets it. Every command dereferences it, which is why `run` opens the
    // store before calling one.
    std::optional<VirtualCardStore> m_store;
};
} // namespace

// Each call builds a fresh `CardSim`, so no arguments, keys or store carry over from one run to
// the next.
int runCardSim(const QStringList& arguments, const QString& defaultHome, QTextStream& out, QTextStream& err)
{
    return CardSim(out, err).run(arguments, defaultHome);
}
