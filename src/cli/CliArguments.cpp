#include "CliArguments.h"

#include <QCommandLineParser>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
struct CommandShape
{
    QString name;
    QStringList valued;
    QStringList flags;
    qsizetype words;
    // More than `words` words up to this many; the command checks which of its forms it was given.
    qsizetype maxWords = -1;
};

// Commands whose word is a subcommand: the words it may be, and whether the command also goes
// without one ("rooms" lists, "rooms add" adds).
struct Subcommands
{
    QStringList words;
    bool optional;
};

std::optional<Subcommands> subcommandsOf(const QString& command)
{
    if (command == u"rooms"_s)
        return Subcommands{{u"add"_s, u"delete"_s}, true};
    if (command == u"room-types"_s)
        return Subcommands{{u"list"_s, u"add"_s, u"rename"_s, u"delete"_s}, false};
    if (command == u"groups"_s)
        return Subcommands{{u"list"_s, u"add"_s, u"remove"_s, u"delete"_s}, false};
    return std::nullopt;
}

const QList<CommandShape>& commandShapes()
{
    static const QList<CommandShape> shapes{
        {u"guest-card"_s,
         {u"building"_s, u"rooms"_s, u"name"_s, u"id"_s, u"nights"_s, u"checkout"_s, u"vip"_s, u"subroom"_s,
          u"floors"_s, u"replace"_s},
         {},
         1},
        {u"staff-card"_s,
         {u"holder"_s, u"buildings"_s, u"building"_s, u"floors"_s, u"groups"_s, u"room"_s, u"count"_s,
          u"start"_s, u"end"_s, u"period1"_s, u"period2"_s, u"vip"_s, u"options"_s, u"chkfs"_s, u"replace"_s},
         {u"suspend"_s},
         1},
        {u"function-card"_s,
         {u"target"_s, u"building"_s, u"room"_s, u"lock"_s, u"scope"_s, u"floor"_s, u"vip"_s, u"group"_s,
          u"date"_s, u"time"_s, u"from"_s, u"to"_s, u"item"_s},
         {},
         1},
        {u"channel-card"_s, {u"building"_s, u"channel"_s}, {}, 0},
        {u"read-card"_s, {}, {}, 0},
        {u"clear-card"_s, {}, {}, 0},
        {u"collect-records"_s, {}, {}, 0},
        {u"rooms"_s,
         {u"building"_s, u"floor"_s, u"from"_s, u"to"_s, u"type"_s, u"subroom"_s, u"room"_s},
         {},
         1},
        {u"room-types"_s, {u"name"_s, u"new-name"_s}, {}, 1},
        {u"groups"_s, {u"building"_s, u"name"_s, u"rooms"_s, u"room"_s}, {}, 1},
        {u"blacklist"_s, {u"type"_s, u"room"_s}, {}, 0},
        {u"issue-log"_s, {u"from"_s, u"to"_s, u"type"_s, u"pdf"_s, u"xlsx"_s}, {}, 0},
        {u"openings"_s,
         {u"from"_s, u"to"_s, u"type"_s, u"building"_s, u"room"_s, u"pdf"_s, u"xlsx"_s},
         {u"last-card"_s},
         0},
        {u"alerts"_s, {u"from"_s, u"to"_s, u"kind"_s, u"pdf"_s, u"xlsx"_s}, {}, 0},
        {u"init-home"_s, {u"admin-password"_s, u"db"_s}, {u"demo"_s}, 0},
        {u"operators"_s, {u"name"_s, u"code"_s}, {u"new-password"_s}, 1, 2},
        {u"permissions"_s, {}, {}, 1, 3},
        {u"settings"_s, {}, {}, 1, 3},
        {u"vip-names"_s, {}, {}, 1, 3},
        {u"api-tokens"_s, {u"for"_s}, {}, 1, 2},
        {u"who-can-open"_s, {u"building"_s, u"room"_s, u"at"_s}, {}, 0},
        {u"migrate"_s, {u"to"_s}, {}, 0},
    };
    return shapes;
}

const CommandShape* shapeOf(const QString& command)
{
    for (const CommandShape& shape : commandShapes())
        if (shape.name == command)
            return &shape;
    return nullptr;
}

// Every option of every command is known to the parser; which command may take which is checked after.
void addOptions(QCommandLineParser& parser)
{
    QStringList valued{u"home"_s, u"operator"_s};
    QStringList flags{u"json"_s};
    for (const CommandShape& shape : commandShapes()) {
        for (const QString& name : shape.valued)
            if (!valued.contains(name))
                valued.append(name);
        for (const QString& name : shape.flags)
            if (!flags.contains(name))
                flags.append(name);
    }
    for (const QString& name : valued)
        parser.addOption(QCommandLineOption(name, QString(), u"value"_s));
    for (const QString& name : flags)
        parser.addOption(QCommandLineOption(name));
    parser.addOption(QCommandLineOption(QStringList{u"h"_s, u"help"_s}));
}
} // namespace

std::optional<CliArguments> parseCliArguments(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(QStringList{u"frontdesk-cli"_s} + arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }

    CliArguments parsed;
    parsed.help = parser.isSet(u"help"_s);
    if (parsed.help)
        return parsed;
    QStringList seen;
    for (const QString& name : parser.optionNames()) {
        if (name == u"channel"_s && seen.contains(name))
            continue;
        if (seen.contains(name)) {
            *error = u"--"_s + name + u" is given twice"_s;
            return std::nullopt;
        }
        seen.append(name);
    }
    parsed.home = parser.value(u"home"_s);
    parsed.operatorId = parser.value(u"operator"_s);
    parsed.json = parser.isSet(u"json"_s);
    parsed.words = parser.positionalArguments();
    if (parsed.words.isEmpty()) {
        *error = u"no command given"_s;
        return std::nullopt;
    }
    parsed.command = parsed.words.takeFirst();
    const CommandShape* shape = shapeOf(parsed.command);
    if (!shape) {
        *error = u"unknown command "_s + parsed.command;
        return std::nullopt;
    }
    if (const std::optional<Subcommands> subcommands = subcommandsOf(parsed.command)) {
        if (parsed.words.size() > 1 || (parsed.words.isEmpty() && !subcommands->optional) ||
            (parsed.words.size() == 1 && !subcommands->words.contains(parsed.words.first()))) {
            *error = parsed.command + u" needs one of: "_s + subcommands->words.join(u", "_s) +
                     (subcommands->optional ? u" (or none)"_s : QString());
            return std::nullopt;
        }
    } else if (parsed.words.size() < shape->words ||
               parsed.words.size() > std::max(shape->words, shape->maxWords)) {
        *error = shape->words == 0
                     ? parsed.command + u" takes no further words, not "_s + parsed.words.join(u' ')
                 : parsed.command == u"guest-card"_s ? parsed.command + u" needs new or duplicate"_s
                 : shape->maxWords > 0               ? parsed.command + u": wrong number of words"_s
                                                     : parsed.command + u" needs the card's kind"_s;
        return std::nullopt;
    }
    for (const QString& name : seen) {
        if (name == u"home"_s || name == u"operator"_s || name == u"json"_s)
            continue;
        const QString option = u"--"_s + name;
        if (shape->flags.contains(name)) {
            parsed.flags.insert(option);
        } else if (shape->valued.contains(name)) {
            // Channels are given one option each; every other option once.
            parsed.options.insert(option, parser.values(name).join(u','));
        } else {
            *error = parsed.command + u" does not take "_s + option;
            return std::nullopt;
        }
    }
    return parsed;
}
QString cliUsage()
{
    return uR"(Usage: frontdesk-cli [--home DIR] [--operator ID] [--json] COMMAND ...

Works on the installation folder DIR (default: the program's folder when run where it was built,
else frontdesk in the user's data folder) with its encoder settings, as the operator ID. The password is taken from FRONTDESK_PASSWORD or, on a terminal, asked for.
A script may set FRONTDESK_TOKEN to a key-server token in force instead (see api-tokens): it then
works as the token's operator, --operator may be left out, and api-tokens and operators are refused.

Commands:
  guest-card new|duplicate --building B --rooms R[,R...] --name N --id I
             (--nights K | --checkout "yyyy-MM-dd HH:mm")
             [--vip 1,2,...] [--subroom A,B,C,D] [--floors F,F,...] [--replace CARDNO]
                                 writes a guest card on the card on the encoder (permission F2)
  staff-card master|emergency|checkout|building|floor|group|room --holder NAME
             [--buildings B,B,...] [--building B] [--floors F,F,...] [--groups G,G,...]
             [--room R] [--count 1-255] [--start "yyyy-MM-dd HH:mm"] [--end "yyyy-MM-dd HH:mm"]
             [--period1 HH:mm-HH:mm] [--period2 HH:mm-HH:mm] [--vip 1,...,7] [--options 16,17,18]
             [--chkfs yes|no] [--suspend] [--replace CARDNO]
                                 writes a staff card on the card on the encoder (F3); --building
                                 is where the floors, groups or the room are; --suspend raises the
                                 loss counter of a master, emergency or check-out card; --replace
                                 puts a lost building, floor, group or room card's number on it
  function-card lock-setting --target room|door|vip|group [--building B] [--room R]
             [--lock standard|suite|A|B|C|D] [--scope hotel|building|floor] [--floor F]
             [--vip 1-7] [--group G]
  function-card clock [--date yyyy-MM-dd] [--time HH:mm:ss]
  function-card block-time [--from HH:mm] [--to HH:mm]
  function-card fc0c|version|test|power|authorization
  function-card record [--item 01-16]
                                 writes a function card on the card on the encoder (F4); the clock
                                 card defaults to now, the time block to 18:00-08:00, the record
                                 card to item 01; the authorization card carries the hotel's code
  channel-card --building B [--channel N=FLOOR ...]
                                 writes an elevator channel card (F4): channels 1 to 64, each on
                                 one floor of the building (0 for the floor named 0) or none
  read-card                      the decoded lines of the card on the encoder (F5)
  clear-card                     blanks the card and frees its rooms, as the read-card window (F5)
  collect-records                reads the record card on the encoder into the opening tables and
                                 lists its rows, newest first (F6)
  rooms [--building B] [--floor F]
                                 rooms with state, guest and check-out (F2)
  rooms add --building B --from N [--to M] [--floor F] --type T [--subroom A|B|C|D]
                                 adds rooms N to M (up to 5 digits, one floor; the floor from the
                                 number unless --floor 0-255 is given), with the building (the
                                 lowest free address 1-16) and the floor when new; a suite's type
                                 is the language's suite entry ("Suite" in English) (F1)
  rooms delete --building B [--floor F] [--room R]
                                 deletes one room, a whole floor or a whole building (F1)
  room-types list|add|rename|delete [--name T] [--new-name T]
                                 the room type list; rooms keep the type they were given (F1)
  groups list [--building B]
  groups add --building B --name G --rooms R[,R...]
  groups remove --building B --name G --room R
  groups delete --name G
                                 room groups: a new name gets the lowest free address and is
                                 stored as G(address); G may be the stored name or its base (F1)
  blacklist [--type NAME] [--room R]
                                 cards in circulation (F2)
  issue-log [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--type NAME] [--pdf FILE] [--xlsx FILE]
                                 issued cards, newest first (default: the last 31 days and today)
  openings [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--type NAME] [--building B] [--room R]
           [--pdf FILE] [--xlsx FILE]
  openings --last-card [--pdf FILE] [--xlsx FILE]
                                 opening records (F6): the history by building, room, type, card
                                 and time, each record once (default: the last 31 days and today;
                                 a room without a building is that room in every building), or the
                                 records of the record card read last
                                 --pdf and --xlsx also write the report as a PDF file or a
                                 spreadsheet, as the windows print and export it
  who-can-open --building B --room R [--at "yyyy-MM-dd HH:mm"]
                                 every card in circulation that opens the room's door now or at
                                 the time given, with its end and why (F5)
  alerts [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--kind KIND[,KIND...]] [--pdf FILE] [--xlsx FILE]
                                 what the locks saw that the desk should look at (F6): guest cards
                                 after check-out or before check-in or at another room, staff cards
                                 outside their dates or periods, emergency cards, master cards at
                                 night (NightFrom-NightTo), lost cards used after their replacement,
                                 numbers the desk does not know; KIND is after-checkout,
                                 before-checkin, wrong-room, staff-hours, emergency, master-night,
                                 lost-card or unknown-card (default: every kind, the last 31 days
                                 and today); exit code 0 with or without alerts
  init-home [--demo] [--admin-password P] [--db postgresql://...]
                                 makes a new installation in DIR; no operator needed; with --db
                                 the hotel's tables are on that server (joined when it holds them)
  operators list
  operators add ID --name NAME [--code CODE]
  operators edit ID [--name NAME] [--code CODE] [--new-password]
  operators delete ID
                                 the operators (F1); a new password is taken from
                                 FRONTDESK_NEW_PASSWORD or, on a terminal, asked for twice; edit
                                 keeps the password unless --new-password is given
  permissions show [ID]          the operators' permissions F1 to F14 (F1)
  permissions set ID F2,F5,...   gives the operator exactly these permissions (F1 and F7)
  settings get [KEY]             HotelNm, DateFormat, CheckOutTime, DbasePth (F1)
  settings set KEY VALUE         writes one of them to config.xml; DateFormat and DbasePth apply at
                                 the next start (F1)
  vip-names list                 the eight VIP access names of the current language (F1)
  vip-names set N NAME           renames VIP access N, 2 to 7, in the current language file (F1)
  api-tokens list
  api-tokens add NAME --for ID
  api-tokens revoke NAME
                                 the key server's bearer tokens (F1): add prints the new token once
                                 (only its hash is kept); its requests act as operator ID, with that
                                 operator's permissions; a revoked token is refused at once
  migrate --to postgresql://...  copies every table to the server's empty database, compares the
                                 row counts, and only then points DbasePth at the server (F1)

Output: plain lines in the installation's language, or one JSON document with --json.
Exit codes: 0 success, 2 wrong usage, 3 refused (login, permission, a check), 4 card or encoder
failure, 5 database failure. Every failure is also written to standard error.
)"_s;
}
