/*
 * Validates a JSON request for one of the server's named actions and turns it into an ApiCall: the
 * command-line words to run plus the settings the server keeps for itself. Each action's shape
 * lists its command words, whether it uses an encoder, and the JSON members it takes with their
 * kind, option and whether they are required. parseApiCall finds the shape and checks that the
 * body is a JSON object. It converts every member through optionValue into an "--option=value"
 * word, then checks the encoder, the required members and, for a stay change, that exactly one of
 * nights and checkOut was given. Any failure returns nullopt with the reason in `error`.
 */
#include "ApiRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The members of one action and their JSON types.
enum class Kind
{
    Text,
    Texts,   // an array of texts, none empty and none with a comma (the command line's separator)
    Number,  // a whole number
    Numbers, // an array of whole numbers
    Flag,    // true or false: the option alone when true
};

struct Member
{
    // The JSON member's name, matched with case.
    QString name;
    Kind kind;
    // The command line's option it becomes; empty for the members the server itself takes.
    QString option;
    // Checked only for presence, after every member has been converted.
    bool required = false;
};

struct ActionShape
{
    // The action name a request gives, matched exactly.
    QString action;
    // The command line's command and words.
    QStringList command;
    // True when the action works with a card encoder: it sets needsCard, lets the body give
    // "encoder" and "waitSeconds", and makes "encoder" required.
    bool encoder;
    QList<Member> members;
    // The two actions with an empty command list run through their script rather than through
    // command words.
    ApiCall::Script script = ApiCall::Script::Command;
};

// Shared by keys/new and keys/duplicate; building, rooms, guestName and guestId are required for
// both.
const QList<Member>& guestCardMembers()
{
    static const QList<Member> members{
        {u"building"_s, Kind::Text, u"--building"_s, true},
        {u"rooms"_s, Kind::Texts, u"--rooms"_s, true},
        {u"guestName"_s, Kind::Text, u"--name"_s, true},
        {u"guestId"_s, Kind::Text, u"--id"_s, true},
        {u"nights"_s, Kind::Number, u"--nights"_s},
        {u"checkOut"_s, Kind::Text, u"--checkout"_s},
        {u"vip"_s, Kind::Numbers, u"--vip"_s},
        {u"subRooms"_s, Kind::Texts, u"--subroom"_s},
        {u"floors"_s, Kind::Numbers, u"--floors"_s},
    };
    return members;
}

const QList<ActionShape>& shapes()
{
    // Built once on first use; each action name appears once, so a lookup by name finds a single
    // shape.
    static const QList<ActionShape> list{
        {u"keys/new"_s,
         {u"guest-card"_s, u"new"_s},
         true,
         guestCardMembers() + QList<Member>{{u"replace"_s, Kind::Text, u"--replace"_s},
                                            {u"overwrite"_s, Kind::Flag, u"--overwrite"_s}}},
        {u"keys/duplicate"_s,
         {u"guest-card"_s, u"duplicate"_s},
         true,
         guestCardMembers() + QList<Member>{{u"overwrite"_s, Kind::Flag, u"--overwrite"_s}}},
        {u"cards/read"_s, {u"read-card"_s}, true, {}},
        {u"cards/erase"_s, {u"clear-card"_s}, true, {}},
        {u"rooms"_s,
         {u"rooms"_s},
         false,
         {{u"building"_s, Kind::Text, u"--building"_s}, {u"floor"_s, Kind::Text, u"--floor"_s}}},
        {u"register"_s,
         {u"blacklist"_s},
         false,
         {{u"type"_s, Kind::Text, u"--type"_s}, {u"room"_s, Kind::Text, u"--room"_s}}},
        {u"stays/modify"_s,
         {},
         true,
         {{u"nights"_s, Kind::Number, u"--nights"_s}, {u"checkOut"_s, Kind::Text, u"--checkout"_s}},
         ApiCall::Script::ModifyStay},
        {u"rooms/move"_s,
         {},
         true,
         {{u"rooms"_s, Kind::Texts, u"--rooms"_s, true}, {u"building"_s, Kind::Text, u"--building"_s}},
         ApiCall::Script::MoveRooms},
    };
    return list;
}

// JSON numbers arrive as doubles: 3 passes, while 2.5, 1e9 and NaN fail. The bound keeps the later
// casts to qint64 and int exact.
bool wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::abs(number) < 1e9 && number == std::trunc(number);
}

QString numberText(const QJsonValue& value)
{
    // Called only after wholeNumber has passed, so 3.0 becomes "3" with nothing dropped.
    return QString::number(static_cast<qint64>(value.toDouble()));
}

// The member's value as the command line's option value; nothing and the reason when it is not of
// the member's kind.
std::optional<QString> optionValue(const Member& member, const QJsonValue& value, QString* error)
{
    switch (member.kind) {
    case Kind::Text:
        if (value.isString())
            return value.toString();
        *error = u"\"%1\" is a string"_s.arg(member.name);
        return std::nullopt;
    // False gives an empty text, which parseApiCall takes as leaving the option out.
    case Kind::Flag:
        if (value.isBool())
            return value.toBool() ? u"1"_s : QString();
        *error = u"\"%1\" is true or false"_s.arg(member.name);
        return std::nullopt;
    case Kind::Number:
        if (wholeNumber(value))
            return numberText(value);
        *error = u"\"%1\" is a whole number"_s.arg(member.name);
        return std::nullopt;
    // For example rooms ["101","102"] becomes "101,102" and vip [1,2] becomes "1,2"; strings are
    // checked after trimming but kept as given.
    case Kind::Texts:
    case Kind::Numbers: {
        const bool texts = member.kind == Kind::Texts;
        if (!value.isArray() || value.toArray().isEmpty()) {
            *error = u"\"%1\" is a non-empty array of %2"_s.arg(member.name,
                                                                texts ? u"strings"_s : u"whole numbers"_s);
            return std::nullopt;
        }
        QStringList entries;
        for (const QJsonValue& entry : value.toArray()) {
            if (texts ? !entry.isString() || entry.toString().trimmed().isEmpty() ||
                            entry.toString().contains(u',')
                      : !wholeNumber(entry)) {
                *error = texts ? u"\"%1\" holds non-empty strings without commas"_s.arg(member.name)
                               : u"\"%1\" holds whole numbers"_s.arg(member.name);
                return std::nullopt;
            }
            entries.append(texts ? entry.toString() : numberText(entry));
        }
        return entries.join(u',');
    }
    }
    return std::nullopt;
}
} // namespace

// The action names in the table's order.
QStringList apiActions()
{
    QStringList actions;
    for (const ActionShape& shape : shapes())
        actions.append(shape.action);
    return actions;
}

std::optional<ApiCall> parseApiCall(const QString& action, const QByteArray& body, QString* error)
{
    const ActionShape* shape = nullptr;
    for (const ActionShape& candidate : shapes())
        if (candidate.action == action)
            shape = &candidate;
    if (!shape) {
        *error = u"unknown action "_s + action;
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = u"the body is not JSON: "_s + parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = u"the body is not a JSON object"_s;
        return std::nullopt;
    }
    const QJsonObject object = document.object();

    // The arguments start with the shape's command words; members then add their options in the
    // order the JSON object yields its keys, not the table's order.
    ApiCall call;
    call.action = action;
    call.arguments = shape->command;
    call.needsCard = shape->encoder;
    call.script = shape->script;
    call.newKey = shape->command == QStringList{u"guest-card"_s, u"new"_s};
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString& name = it.key();
        // Only encoder actions take this key and waitSeconds; for other actions "encoder" reaches
        // the member lookup and is refused as unknown.
        if (shape->encoder && name == u"encoder"_s) {
            if (!it.value().isString() || it.value().toString().trimmed().isEmpty()) {
                *error = u"\"encoder\" is an encoder's name"_s;
                return std::nullopt;
            }
            call.encoder = it.value().toString().trimmed();
            continue;
        }
        if (shape->encoder && name == u"waitSeconds"_s) {
            if (!wholeNumber(it.value()) || it.value().toDouble() < 0) {
                *error = u"\"waitSeconds\" is a whole number of seconds, 0 or more"_s;
                return std::nullopt;
            }
            // 7200 becomes 3600; 0 is accepted.
            call.waitSeconds = static_cast<int>(std::min(it.value().toDouble(), 3600.0));
            continue;
        }
        const Member* member = nullptr;
        for (const Member& candidate : shape->members)
            if (candidate.name == name)
                member = &candidate;
        // Any member outside the shape is refused, for example "rooms" on cards/read.
        if (!member) {
            *error = u"%1 takes no \"%2\""_s.arg(action, name);
            return std::nullopt;
        }
        const std::optional<QString> value = optionValue(*member, it.value(), error);
        if (!value)
            return std::nullopt;
        if (member->kind == Kind::Flag) {
            if (!value->isEmpty()) {
                call.arguments.append(member->option);
                // The only flag members are --overwrite, so this is set only when such a flag is
                // present and true.
                call.overwrite = member->option == u"--overwrite"_s;
            }
            continue;
        }
        // One word with "=": a value that begins with dashes stays a value.
        call.arguments.append(member->option + u'=' + *value);
    }
    // Checked after the loop because "encoder" may come anywhere among the object's keys.
    if (shape->encoder && call.encoder.isEmpty()) {
        *error = action + u" needs \"encoder\""_s;
        return std::nullopt;
    }
    // A required member's value was already checked in the loop, so its presence is enough here.
    for (const Member& member : shape->members) {
        if (member.required && !object.contains(member.name)) {
            *error = u"%1 needs \"%2\""_s.arg(action, member.name);
            return std::nullopt;
        }
    }
    // Equal presence means both or neither: {"nights":2} passes, while {} and a body with both
    // fail.
    if (shape->script == ApiCall::Script::ModifyStay &&
        object.contains(u"nights"_s) == object.contains(u"checkOut"_s)) {
        *error = action + u" needs either \"nights\" or \"checkOut\""_s;
        return std::nullopt;
    }
    return call;
}
