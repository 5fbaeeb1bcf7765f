#include "Schema.h"

#include "Database.h"

#include <QStringList>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {
// The only type that differs between the engines. SQLite keeps timestamps as text in one sortable
// pattern (TEXT affinity, so nothing is ever turned into a number); PostgreSQL has a real type.
QString timestampType(const Database& db)
{
    return db.dialect() == SqlDialect::Postgres ? u"timestamp"_s : u"text"_s;
}

// Version 1: the tables as the windows and the data module use them. Uniqueness is declared only
// where the system itself keeps a name unique before inserting, so a constraint can only ever turn
// a hidden duplicate into a visible error.
void createVersion1(const Database& db)
{
    const QString ts = timestampType(db);
    const QStringList statements = {
        u"CREATE TABLE building (building_name text NOT NULL, building_addr text NOT NULL)"_s,
        u"CREATE UNIQUE INDEX building_name_key ON building (building_name)"_s,

        u"CREATE TABLE build (building_addr text NOT NULL)"_s,
        u"CREATE UNIQUE INDEX build_addr_key ON build (building_addr)"_s,

        u"CREATE TABLE floor (building_name text NOT NULL, floor_name text NOT NULL, "
        u"floor_addr text NOT NULL)"_s,
        u"CREATE UNIQUE INDEX floor_name_key ON floor (building_name, floor_name)"_s,

        u"CREATE TABLE room (id text, building_name text NOT NULL, floor_name text NOT NULL, "
        u"room_name text NOT NULL, subroom text, room_addr text NOT NULL, roomtype text, "
        u"roomtypeA integer NOT NULL DEFAULT 0, room_sta integer NOT NULL DEFAULT 1, "
        u"assign_group text NOT NULL DEFAULT 'False', UserName text, UserId text, "
        u"CheckIn %1, CheckOut %1)"_s.arg(ts),
        // Room ids are drawn at random from a small range; the settings window keeps them unique,
        // so the index only speeds the delete by id.
        u"CREATE INDEX room_id ON room (id)"_s,
        u"CREATE INDEX room_building_floor ON room (building_name, floor_name)"_s,
        u"CREATE INDEX room_checkout ON room (CheckOut)"_s,

        u"CREATE TABLE groups (building_name text NOT NULL, group_name text NOT NULL, "
        u"group_addr text NOT NULL, group_room text)"_s,
        u"CREATE INDEX groups_building_name ON groups (building_name, group_name)"_s,

        u"CREATE TABLE \"Group\" (group_addr text NOT NULL)"_s,
        u"CREATE UNIQUE INDEX group_addr_key ON \"Group\" (group_addr)"_s,

        u"CREATE TABLE T_RoomType (RoomType text NOT NULL)"_s,
        u"CREATE UNIQUE INDEX roomtype_key ON T_RoomType (RoomType)"_s,

        u"CREATE TABLE staff (staff_ID text NOT NULL, staff_name text, staff_code text, "
        u"staff_passwrd text)"_s,
        u"CREATE UNIQUE INDEX staff_id_key ON staff (staff_ID)"_s,

        u"CREATE TABLE permission (staff_ID text NOT NULL, staff_Name text, "
        u"F1 integer NOT NULL DEFAULT 0, F2 integer NOT NULL DEFAULT 0, F3 integer NOT NULL DEFAULT 0, "
        u"F4 integer NOT NULL DEFAULT 0, F5 integer NOT NULL DEFAULT 0, F6 integer NOT NULL DEFAULT 0, "
        u"F7 integer NOT NULL DEFAULT 0, F8 integer NOT NULL DEFAULT 0, F9 integer NOT NULL DEFAULT 0, "
        u"F10 integer NOT NULL DEFAULT 0, F11 integer NOT NULL DEFAULT 0, "
        u"F12 integer NOT NULL DEFAULT 0, F13 integer NOT NULL DEFAULT 0, "
        u"F14 integer NOT NULL DEFAULT 0)"_s,
        u"CREATE INDEX permission_staff ON permission (staff_ID)"_s,

        u"CREATE TABLE syspar (auth_code text NOT NULL)"_s,

        u"CREATE TABLE LossTab (MasterLoss integer NOT NULL DEFAULT 0, "
        u"EmergLoss integer NOT NULL DEFAULT 0, Enclose integer NOT NULL DEFAULT 0)"_s,

        u"CREATE TABLE blacklist (Black_CardNo text NOT NULL, Staff_ID text, Staff_name text, "
        u"Black_IssueTm %1, Black_Type text, Black_RoomName text, CheckIn %1, CheckOut %1, "
        u"building_name text)"_s.arg(ts),
        u"CREATE INDEX blacklist_cardno ON blacklist (Black_CardNo)"_s,
        // Serves the listings by type and the periodic removal of guest cards whose stay has ended.
        u"CREATE INDEX blacklist_type_checkout ON blacklist (Black_Type, CheckOut)"_s,
        u"CREATE INDEX blacklist_room ON blacklist (Black_RoomName, Black_IssueTm)"_s,

        u"CREATE TABLE IssCardRec (CardType text, CardName text, CardNO text, IssueCardTime %1, "
        u"Operator text, UserName text, UserID text, CheckIn %1, CheckOut %1)"_s.arg(ts),
        u"CREATE INDEX isscardrec_time ON IssCardRec (IssueCardTime)"_s,
        // Every opening record read looks its card's holder up by number.
        u"CREATE INDEX isscardrec_cardno ON IssCardRec (CardNO)"_s,

        u"CREATE TABLE openings (CardID text, BuildingName text, RoomNo text, CardType text, "
        u"CardNo text, UserName text, OpeningsTm %1)"_s.arg(ts),

        u"CREATE TABLE AllOpenings (BuildingName text, RoomNo text, CardType text, CardNo text, "
        u"UserName text, OpeningsTm %1)"_s.arg(ts),
        u"CREATE INDEX allopenings_time ON AllOpenings (OpeningsTm)"_s,
    };
    for (const QString& statement : statements)
        db.exec(statement);
}

// Version 2: every refused login, by the operator ID typed and its time. in_streak is 1 until the
// operator next logs in, so the wrong passwords in a row are counted without losing the record.
void createVersion2(const Database& db)
{
    db.exec(u"CREATE TABLE login_failures (staff_ID text NOT NULL, failed_at %1 NOT NULL, "
            u"in_streak integer NOT NULL DEFAULT 1)"_s.arg(timestampType(db)));
    db.exec(u"CREATE INDEX login_failures_staff ON login_failures (staff_ID, in_streak)"_s);
}

// Version 3: the tokens a property-management system presents to the key server. Only a hash of each
// token is kept; the name is how the log and the command line speak of it, the operator is in whose
// name (and with whose permissions) its requests run. A revoked token keeps its row for the record.
void createVersion3(const Database& db)
{
    const QString ts = timestampType(db);
    db.exec(u"CREATE TABLE api_tokens (token_name text NOT NULL, token_hash text NOT NULL, "
            u"staff_ID text NOT NULL, created_at %1 NOT NULL, revoked_at %1)"_s.arg(ts));
    db.exec(u"CREATE UNIQUE INDEX api_tokens_name ON api_tokens (token_name)"_s);
    db.exec(u"CREATE UNIQUE INDEX api_tokens_hash ON api_tokens (token_hash)"_s);
}

// Version 4: the register keeps each card's main copy as the desk wrote it, and the building and
// floor whose doors the card is filed under (null: the card reaches beyond one building or floor),
// so that the desk can tell which cards in circulation open a door by reading only those that may.
void createVersion4(const Database& db)
{
    db.exec(u"ALTER TABLE blacklist ADD COLUMN card_image text"_s);
    db.exec(u"ALTER TABLE blacklist ADD COLUMN door_building integer"_s);
    db.exec(u"ALTER TABLE blacklist ADD COLUMN door_floor integer"_s);
    db.exec(u"CREATE INDEX blacklist_doors ON blacklist (door_building, door_floor)"_s);
}

// Version 5: what the alerts over the opening records need. AllOpenings keeps the record's card type
// code (the CardType column holds the language's name, which a rule cannot rely on) and whether the
// lock refused the card; the staff cards' daily periods and the moments lost cards were replaced are
// kept as the cards are written. The index by card number lets each rule start from the few cards
// it is about instead of from every opening of the range.
void createVersion5(const Database& db)
{
    const QString ts = timestampType(db);
    db.exec(u"ALTER TABLE AllOpenings ADD COLUMN TypeCode text"_s);
    db.exec(u"ALTER TABLE AllOpenings ADD COLUMN Refused integer NOT NULL DEFAULT 0"_s);
    db.exec(u"CREATE INDEX allopenings_card_time ON AllOpenings (CardNo, OpeningsTm)"_s);
    db.exec(u"CREATE INDEX allopenings_refused ON AllOpenings (Refused, OpeningsTm)"_s);
    db.exec(u"CREATE TABLE staff_periods (CardNO text NOT NULL, IssueCardTime %1, StartTm %1, EndTm %1, "
            u"From1 text, To1 text, From2 text, To2 text)"_s.arg(ts));
    db.exec(u"CREATE INDEX staff_periods_cardno ON staff_periods (CardNO)"_s);
    db.exec(u"CREATE TABLE card_replacements (LostCardNO text NOT NULL, ReplacedAt %1 NOT NULL)"_s.arg(ts));
    db.exec(u"CREATE INDEX card_replacements_cardno ON card_replacements (LostCardNO)"_s);
}

// Version 6: an index on the whole key of every statement run per card, per board refresh or per
// listing, so that none of them reads a table from end to end or sorts what an index holds in order.
// Plain indexes (expressions where a statement compares one) that both engines build alike.
void createVersion6(const Database& db)
{
    const QStringList statements = {
        // A building by the address a card carries, for every card read.
        u"CREATE INDEX building_addr ON building (building_addr)"_s,
        // A room by building and name: every card written, the room popup, the room states.
        u"CREATE INDEX room_building_room ON room (building_name, room_name)"_s,
        // The board's natural order within a building (a floor of it narrows that order).
        u"CREATE INDEX room_building_order ON room (building_name, length(room_name), room_name)"_s,
        u"CREATE INDEX room_floor_order ON room (building_name, floor_name, length(room_name), room_name)"_s,
        u"DROP INDEX room_building_floor"_s,
        // The release timer's occupied rooms whose stay has ended: only occupied rooms are in it, so
        // the timer never reads the many vacant rooms whose last check-out has long passed.
        u"CREATE INDEX room_occupied_checkout ON room (CheckOut) WHERE room_sta<>1"_s,
        // A card in the register by number, newest first: supersedes the index on the number alone.
        u"CREATE INDEX blacklist_cardno_time ON blacklist (Black_CardNo, Black_IssueTm)"_s,
        u"DROP INDEX blacklist_cardno"_s,
        // The listings by type, newest first, and the guest listing by room and then newest first.
        u"CREATE INDEX blacklist_type_time ON blacklist (Black_Type, Black_IssueTm DESC)"_s,
        u"CREATE INDEX blacklist_type_room_time ON blacklist (Black_Type, Black_RoomName, Black_IssueTm DESC)"_s,
        // A room's latest check-in, read for every guest card written.
        u"CREATE INDEX blacklist_room_checkin ON blacklist (Black_RoomName, building_name, Black_Type, CheckIn)"_s,
        // The window's search while the operator types: a range over the lower-cased prefix.
        u"CREATE INDEX blacklist_type_room_lower ON blacklist (Black_Type, lower(Black_RoomName))"_s,
        u"CREATE INDEX blacklist_name_lower ON blacklist (lower(Staff_name))"_s,
        // A card's newest log row by number: supersedes the index on the number alone.
        u"CREATE INDEX isscardrec_cardno_time ON IssCardRec (CardNO, IssueCardTime)"_s,
        u"DROP INDEX isscardrec_cardno"_s,
        u"CREATE INDEX isscardrec_type_time ON IssCardRec (CardType, IssueCardTime)"_s,
        // The history reads every column it lists from the index on its time range.
        u"CREATE INDEX allopenings_time_all ON AllOpenings (OpeningsTm, BuildingName, RoomNo, CardType, "
        u"CardNo, UserName)"_s,
        u"DROP INDEX allopenings_time"_s,
    };
    for (const QString& statement : statements)
        db.exec(statement);
}

// Version 7: what the alerts read of a long history. The lock's refused attempts are few among the
// openings: the index on whether a record was refused and its time holds half the table under either
// value as far as the engine knows, so that it rather read every record of a range to find them; this
// one holds the refused records alone. The records of a card are read whole by every rule that starts
// from cards: the index by card and time holds every column they read, so that a rule no longer
// fetches each record from the table, where a card's records lie scattered among every other card's.
void createVersion7(const Database& db)
{
    db.exec(u"CREATE INDEX allopenings_refused_time ON AllOpenings (OpeningsTm) WHERE Refused=1"_s);
    db.exec(u"CREATE INDEX allopenings_card_all ON AllOpenings (CardNo, OpeningsTm, TypeCode, Refused, "
            u"BuildingName, RoomNo, CardType, UserName)"_s);
    db.exec(u"DROP INDEX allopenings_card_time"_s);
    // The history's index by time holds whether a record was refused too, so that the history (which
    // leaves refused attempts out) reads every column from the index alone.
    db.exec(
        u"CREATE INDEX allopenings_time_refused ON AllOpenings (OpeningsTm, Refused, BuildingName, RoomNo, "
        u"CardType, CardNo, UserName)"_s);
    db.exec(u"DROP INDEX allopenings_time_all"_s);
}

// Version 8: the register files a guest card that holds one room under that room too, so that the
// question of who opens a room reads that room's guest cards instead of every guest card of its floor.
// Cards filed before stay under their floor alone (door_room null), which is read with every room of
// it, until they leave the register.
void createVersion8(const Database& db)
{
    db.exec(u"ALTER TABLE blacklist ADD COLUMN door_room integer"_s);
    db.exec(u"CREATE INDEX blacklist_door_rooms ON blacklist (door_building, door_floor, door_room)"_s);
    // Its first two columns served the floor's look-up before; the new index serves it now.
    db.exec(u"DROP INDEX blacklist_doors"_s);
}

// Version 9: the register's index by room and issue time serves no statement any more: the listings
// by room read the index of type, room and time, and a room's latest check-in its own. Every card
// that leaves the register (the release timer's many) had to be taken out of it all the same.
void createVersion9(const Database& db)
{
    db.exec(u"DROP INDEX blacklist_room"_s);
}

// Version 10: the refused attempts of a range by the card type code and number the records carry. Most
// refused records are staff cards turned away outside their hours; the question of which guest cards
// a lock refused now passes over them, and reaches the table only for the guest attempts whose card
// was issued then, where the index on the time alone fetched every refused record from the table.
void createVersion10(const Database& db)
{
    db.exec(u"CREATE INDEX allopenings_refused_type ON AllOpenings (TypeCode, OpeningsTm, CardNo) "
            u"WHERE Refused=1"_s);
    db.exec(u"DROP INDEX allopenings_refused_time"_s);
}

// Version 11: two indexes of the register fewer, so that every card leaving it (the release timer's
// many) is taken out of two trees fewer. The window's search of guest cards by room prefix reads the
// index of type, room and time over the range of the room name that spans both letter cases, and a
// room's latest check-in is the greatest among that room's few guest cards, read from the same index.
void createVersion11(const Database& db)
{
    db.exec(u"DROP INDEX blacklist_type_room_lower"_s);
    db.exec(u"DROP INDEX blacklist_room_checkin"_s);
}

// Version 12: the cards whose rows are committed before the card is written, until the desk confirms
// the write. A row left here (a desk stopped, a confirmation that failed) names a card that may open
// its doors or may not exist; reading that card settles it. Undo holds what recording it changed
// beyond its own rows, as JSON.
void createVersion12(const Database& db)
{
    db.exec(u"CREATE TABLE card_writes (id text NOT NULL, CardNo text NOT NULL, CardType text, Serial text, "
            u"Started %1 NOT NULL, Operator text, Undo text NOT NULL)"_s.arg(timestampType(db)));
    db.exec(u"CREATE UNIQUE INDEX card_writes_id ON card_writes (id)"_s);
    // A card read asks for the cards being written onto it, in the order they were begun.
    db.exec(u"CREATE INDEX card_writes_serial ON card_writes (Serial, Started, id)"_s);
    // The listings mark the cards among them that are being written: the few there are, read whole
    // from the index in the order they were begun.
    db.exec(
        u"CREATE INDEX card_writes_all ON card_writes (Started, id, CardNo, CardType, Serial, Operator)"_s);
}

using Step = void (*)(const Database&);
// kSteps[v] brings a schema of version v to version v + 1.
constexpr Step kSteps[] = {&createVersion1, &createVersion2,  &createVersion3,  &createVersion4,
                           &createVersion5, &createVersion6,  &createVersion7,  &createVersion8,
                           &createVersion9, &createVersion10, &createVersion11, &createVersion12};
static_assert(std::size(kSteps) == kSchemaVersion, "one step per schema version");

bool hasVersionTable(const Database& db)
{
    return db.connection().tables().contains(u"schema_version"_s, Qt::CaseInsensitive);
}
} // namespace

int schemaVersion(const Database& db)
{
    if (!hasVersionTable(db))
        return 0;
    const QVariant version = db.scalar(u"SELECT max(version) FROM schema_version"_s);
    return version.isNull() ? 0 : version.toInt();
}

void upgradeSchema(const Database& db)
{
    int version = schemaVersion(db);
    if (version > kSchemaVersion)
        throw DatabaseError(
            u"the database has schema version %1; this program knows only up to %2"_s.arg(version)
                .arg(kSchemaVersion)
                .toStdString());
    if (version == kSchemaVersion)
        return;
    if (!hasVersionTable(db))
        db.exec(u"CREATE TABLE schema_version (version integer NOT NULL)"_s);
    for (; version < kSchemaVersion; ++version)
        kSteps[version](db);
    db.exec(u"DELETE FROM schema_version"_s);
    db.exec(u"INSERT INTO schema_version (version) VALUES (?)"_s, {kSchemaVersion});
}

void createSchema(const Database& db)
{
    if (schemaVersion(db) != 0)
        throw DatabaseError("the database already holds the hotel's tables");
    upgradeSchema(db);
}

void insertBaseRows(const Database& db)
{
    for (int address = 1; address <= 16; ++address)
        db.exec(u"INSERT INTO build (building_addr) VALUES (?)"_s, {QString::number(address)});
    for (int address = 1; address <= 255; ++address)
        db.exec(u"INSERT INTO \"Group\" (group_addr) VALUES (?)"_s, {QString::number(address)});
    db.exec(u"INSERT INTO syspar (auth_code) VALUES (?)"_s, {u"ffffff"_s});
    db.exec(u"INSERT INTO LossTab (MasterLoss, EmergLoss, Enclose) VALUES (0, 0, 0)"_s);
}

QString naturalOrder(const QString& column)
{
    return u"length(%1),%1"_s.arg(column);
}
