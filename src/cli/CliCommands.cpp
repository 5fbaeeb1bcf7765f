// The commands of frontdesk-cli, each once: what the parser takes, what --help says of it, and what
// runs it.
#include "CliArguments.h"
#include "FrontDeskCli.h"

using namespace Qt::StringLiterals;

// The command table, in the order the usage text lists it. The fields run in CliCommand's order:
// name, valued options, flags, words, maxWords, subcommands, subcommandOptional, help, run. Every
// option named here is also registered with the parser, so an option must be listed under a
// command to be accepted by that command. Passing it to any other command is wrong usage.
const QList<CliCommand>& cliCommands()
{
    // Built once, on the first call, as a function-local static. Its initialisation is
    // thread-safe, and cliCommand can hand out pointers into it. Word counts, traced: guest-card
    // (1, -1) takes exactly its kind. operators (1, 2) takes "list" or "add ID". permissions,
    // settings and vip-names (1, 3) take up to three words, as in "settings set KEY VALUE". rooms,
    // room-types and groups instead name subcommands, and only rooms may go without one. init-home
    // has no run: execute handles it before any data module exists, and dispatch would refuse it.
    // Each help text ends in a newline, because cliUsage appends them directly. The --serial note
    // lives in clear-card's text only because that is the last card command printed.
    static const QList<CliCommand> commands{
        {u"guest-card"_s,
         {u"building"_s, u"rooms"_s, u"name"_s, u"id"_s, u"nights"_s, u"checkout"_s, u"vip"_s, u"subroom"_s,
          u"floors"_s, u"replace"_s, u"serial"_s},
         {u"overwrite"_s},
         1,
         -1,
         {},
         false,
         uR"(  guest-card new|duplicate --building B --rooms R[,R...] --name N --id I
             (--nights K | --checkout "yyyy-MM-dd HH:mm")
             [--vip 1,2,...] [--subroom A,B,C,D] [--floors F,F,...] [--replace CARDNO]
             [--overwrite] [--serial SERIAL]
                                 writes a guest card on the card on the encoder (permission F2); a
                                 card holding a key in force is written over only with --overwrite
)"_s,
         &FrontDeskCli::guestCard},
        {u"staff-card"_s,
         {u"holder"_s, u"buildings"_s, u"building"_s, u"floors"_s, u"groups"_s, u"room"_s, u"count"_s,
          u"start"_s, u"end"_s, u"period1"_s, u"period2"_s, u"vip"_s, u"options"_s, u"chkfs"_s, u"replace"_s,
          u"serial"_s},
         {u"suspend"_s, u"overwrite"_s},
         1,
         -1,
         {},
         false,
         uR"(  staff-card master|emergency|checkout|building|floor|group|room --holder NAME
             [--buildings B,B,...] [--building B] [--floors F,F,...] [--groups G,G,...]
             [--room R] [--count 1-255] [--start "yyyy-MM-dd HH:mm"] [--end "yyyy-MM-dd HH:mm"]
             [--period1 HH:mm-HH:mm] [--period2 HH:mm-HH:mm] [--vip 1,...,7] [--options 16,17,18]
             [--chkfs yes|no] [--suspend] [--replace CARDNO] [--overwrite] [--serial SERIAL]
                                 writes a staff card on the card on the encoder (F3); --building
                                 is where the floors, groups or the room are; --suspend raises the
                                 loss counter of a master, emergency or check-out card; --replace
                                 puts a lost building, floor, group or room card's number on it;
                                 a card holding a key in force is written over only with --overwrite
)"_s,
         &FrontDeskCli::staffCard},
        {u"function-card"_s,
         {u"target"_s, u"building"_s, u"room"_s, u"lock"_s, u"scope"_s, u"floor"_s, u"vip"_s, u"group"_s,
          u"date"_s, u"time"_s, u"from"_s, u"to"_s, u"item"_s, u"serial"_s},
         {},
         1,
         -1,
         {},
         false,
         uR"(  function-card lock-setting --target room|door|vip|group [--building B] [--room R]
             [--lock standard|suite|A|B|C|D] [--scope hotel|building|floor] [--floor F]
             [--vip 1-7] [--group G]
  function-card clock [--date yyyy-MM-dd] [--time HH:mm:ss]
  function-card block-time [--from HH:mm] [--to HH:mm]
  function-card fc0c|version|test|power|authorization
  function-card record [--item 01-16]
                                 writes a function card on the card on the encoder (F4); the clock
                                 card defaults to now, the time block to 18:00-08:00, the record
                                 card to item 01; the authorization card carries the hotel's code
)"_s,
         &FrontDeskCli::functionCard},
        {u"channel-card"_s,
         {u"building"_s, u"channel"_s, u"serial"_s},
         {},
         0,
         -1,
         {},
         false,
         uR"(  channel-card --building B [--channel N=FLOOR ...]
                                 writes an elevator channel card (F4): channels 1 to 64, each on
                                 one floor of the building (0 for the floor named 0) or none
)"_s,
         &FrontDeskCli::channelCard},
        {u"read-card"_s,
         {u"serial"_s},
         {},
         0,
         -1,
         {},
         false,
         uR"(  read-card                      the decoded lines of the card on the encoder (F5)
)"_s,
         &FrontDeskCli::readCard},
        {u"clear-card"_s,
         {u"serial"_s},
         {},
         0,
         -1,
         {},
         false,
         uR"(  clear-card                     blanks the card and frees its rooms, as the read-card window (F5)
  --serial SERIAL                with guest-card, staff-card, function-card, channel-card, read-card
                                 and clear-card: only the card of that serial (as read-card lists
                                 it); another card on the encoder is refused, nothing written
)"_s,
         &FrontDeskCli::clearCard},
        {u"collect-records"_s,
         {},
         {},
         0,
         -1,
         {},
         false,
         uR"(  collect-records                reads the record card on the encoder into the opening tables and
                                 lists its rows, newest first (F6)
)"_s,
         &FrontDeskCli::collectRecords},
        {u"rooms"_s,
         {u"building"_s, u"floor"_s, u"from"_s, u"to"_s, u"type"_s, u"subroom"_s, u"room"_s},
         {},
         1,
         -1,
         {u"add"_s, u"delete"_s},
         true,
         uR"(  rooms [--building B] [--floor F]
                                 rooms with state, guest and check-out (F2)
  rooms add --building B --from N [--to M] [--floor F] --type T [--subroom A|B|C|D]
                                 adds rooms N to M (up to 5 digits, one floor; the floor from the
                                 number unless --floor 0-255 is given), with the building (the
                                 lowest free address 1-16) and the floor when new; a suite's type
                                 is the language's suite entry ("Suite" in English) (F1)
  rooms delete --building B [--floor F] [--room R]
                                 deletes one room, a whole floor or a whole building (F1)
)"_s,
         &FrontDeskCli::rooms},
        {u"room-types"_s,
         {u"name"_s, u"new-name"_s},
         {},
         1,
         -1,
         {u"list"_s, u"add"_s, u"rename"_s, u"delete"_s},
         false,
         uR"(  room-types list|add|rename|delete [--name T] [--new-name T]
                                 the room type list; rooms keep the type they were given (F1)
)"_s,
         &FrontDeskCli::roomTypes},
        {u"groups"_s,
         {u"building"_s, u"name"_s, u"rooms"_s, u"room"_s},
         {},
         1,
         -1,
         {u"list"_s, u"add"_s, u"remove"_s, u"delete"_s},
         false,
         uR"(  groups list [--building B]
  groups add --building B --name G --rooms R[,R...]
  groups remove --building B --name G --room R
  groups delete --name G
                                 room groups: a new name gets the lowest free address and is
                                 stored as G(address); G may be the stored name or its base (F1)
)"_s,
         &FrontDeskCli::groups},
        {u"blacklist"_s,
         {u"type"_s, u"room"_s},
         {},
         0,
         -1,
         {},
         false,
         uR"(  blacklist [--type NAME] [--room R]
                                 cards in circulation (F2)
)"_s,
         &FrontDeskCli::blacklist},
        {u"register"_s,
         {u"type"_s, u"room"_s},
         {u"pending"_s},
         0,
         -1,
         {},
         false,
         uR"(  register [--type NAME] [--room R] | register --pending
                                 the register of cards in circulation, as blacklist; with --pending
                                 the cards recorded but not confirmed written (a desk stopped or its
                                 database failed in between): each may open until read or cleared
)"_s,
         &FrontDeskCli::cardRegister},
        {u"issue-log"_s,
         {u"from"_s, u"to"_s, u"type"_s, u"pdf"_s, u"xlsx"_s},
         {},
         0,
         -1,
         {},
         false,
         uR"(  issue-log [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--type NAME] [--pdf FILE] [--xlsx FILE]
                                 issued cards, newest first (default: the last 31 days and today)
)"_s,
         &FrontDeskCli::issueLog},
        {u"openings"_s,
         {u"from"_s, u"to"_s, u"type"_s, u"building"_s, u"room"_s, u"pdf"_s, u"xlsx"_s},
         {u"last-card"_s},
         0,
         -1,
         {},
         false,
         uR"(  openings [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--type NAME] [--building B] [--room R]
           [--pdf FILE] [--xlsx FILE]
  openings --last-card [--pdf FILE] [--xlsx FILE]
                                 opening records (F6): the history by building, room, type, card
                                 and time, each record once (default: the last 31 days and today;
                                 a room without a building is that room in every building), or the
                                 records of the record card read last
                                 --pdf and --xlsx also write the report as a PDF file or a
                                 spreadsheet, as the windows print and export it
)"_s,
         &FrontDeskCli::openings},
        {u"who-can-open"_s,
         {u"building"_s, u"room"_s, u"at"_s},
         {},
         0,
         -1,
         {},
         false,
         uR"(  who-can-open --building B --room R [--at "yyyy-MM-dd HH:mm"]
                                 every card in circulation that opens the room's door now or at
                                 the time given, with its end and why (F5)
)"_s,
         &FrontDeskCli::whoCanOpen},
        {u"alerts"_s,
         {u"from"_s, u"to"_s, u"kind"_s, u"pdf"_s, u"xlsx"_s},
         {},
         0,
         -1,
         {},
         false,
         uR"(  alerts [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--kind KIND[,KIND...]] [--pdf FILE] [--xlsx FILE]
                                 what the locks saw that the desk should look at (F6): guest cards
                                 after check-out or before check-in or at another room, staff cards
                                 outside their dates or periods, emergency cards, master cards at
                                 night (NightFrom-NightTo), lost cards used after their replacement,
                                 numbers the desk does not know; KIND is after-checkout,
                                 before-checkin, wrong-room, staff-hours, emergency, master-night,
                                 lost-card or unknown-card (default: every kind, the last 31 days
                                 and today); exit code 0 with or without alerts
)"_s,
         &FrontDeskCli::alerts},
        {u"init-home"_s,
         {u"admin-password"_s, u"db"_s},
         {u"demo"_s},
         0,
         -1,
         {},
         false,
         uR"(  init-home [--demo] [--admin-password P] [--db postgresql://...]
                                 makes a new installation in DIR; no operator needed; with --db
                                 the hotel's tables are on that server (joined when it holds them)
)"_s,
         nullptr},
        {u"operators"_s,
         {u"name"_s, u"code"_s},
         {u"new-password"_s},
         1,
         2,
         {},
         false,
         uR"(  operators list
  operators add ID --name NAME [--code CODE]
  operators edit ID [--name NAME] [--code CODE] [--new-password]
  operators delete ID
                                 the operators (F1); a new password is taken from
                                 FRONTDESK_NEW_PASSWORD or, on a terminal, asked for twice; edit
                                 keeps the password unless --new-password is given
)"_s,
         &FrontDeskCli::operators},
        {u"permissions"_s,
         {},
         {},
         1,
         3,
         {},
         false,
         uR"(  permissions show [ID]          the operators' permissions F1 to F14 (F1)
  permissions set ID F2,F5,...   gives the operator exactly these permissions (F1 and F7)
)"_s,
         &FrontDeskCli::permissions},
        {u"settings"_s,
         {},
         {},
         1,
         3,
         {},
         false,
         uR"(  settings get [KEY]             HotelNm, DateFormat, CheckOutTime, DbasePth (F1)
  settings set KEY VALUE         writes one of them to config.xml; DateFormat and DbasePth apply at
                                 the next start (F1)
)"_s,
         &FrontDeskCli::settings},
        {u"vip-names"_s,
         {},
         {},
         1,
         3,
         {},
         false,
         uR"(  vip-names list                 the eight VIP access names of the current language (F1)
  vip-names set N NAME           renames VIP access N, 2 to 7, in the current language file (F1)
)"_s,
         &FrontDeskCli::vipNames},
        {u"api-tokens"_s,
         {u"for"_s},
         {},
         1,
         2,
         {},
         false,
         uR"(  api-tokens list
  api-tokens add NAME --for ID
  api-tokens revoke NAME
                                 the key server's bearer tokens (F1): add prints the new token once
                                 (only its hash is kept); its requests act as operator ID, with that
                                 operator's permissions; a revoked token is refused at once
)"_s,
         &FrontDeskCli::apiTokens},
        {u"migrate"_s,
         {u"to"_s},
         {},
         0,
         -1,
         {},
         false,
         uR"(  migrate --to postgresql://...  copies every table to the server's empty database, compares the
                                 row counts, and only then points DbasePth at the server (F1)
)"_s,
         &FrontDeskCli::migrate},
    };
    // A reference to the static table; callers never receive a copy.
    return commands;
}
