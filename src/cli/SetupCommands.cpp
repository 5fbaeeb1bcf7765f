// The system settings: operators, their permissions, the hotel settings and the VIP access names.
#include "FrontDeskCli.h"

#include "PasswordPrompt.h"
#include "core/db/TDm.h"
#include "core/ops/hotel/HotelSettings.h"
#include "core/ops/operators/Operators.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// Both operators and permissions use this id, name and code shape, so their JSON entries match.
QJsonObject operatorJson(const OperatorRow& row)
{
    return QJsonObject{{u"id"_s, row.id}, {u"name"_s, row.name}, {u"code"_s, row.code}};
}
} // namespace

// Every argument check runs before start, so a usage error never touches the database. Then list
// prints all operators, while add, edit and delete change one operator and print it as stored.
int FrontDeskCli::operators(TDm& dm)
{
    const QString action = m_args.words.value(0);
    const QString id = m_args.words.value(1).trimmed();
    const bool list = action == u"list"_s;
    if (!list && action != u"add"_s && action != u"edit"_s && action != u"delete"_s)
        return usage(u"operators needs list, add, edit or delete"_s);
    // list must be the only word; any other action needs at least one more word, the ID.
    if (list != (m_args.words.size() == 1))
        return usage(list ? u"operators list takes no ID"_s
                          : u"operators "_s + action + u" needs the operator's ID"_s);
    // The ID is trimmed, so an ID of only spaces counts as empty.
    if (id.isEmpty() && !list)
        return usage(u"the operator's ID is empty"_s);
    if ((m_args.has(u"--name"_s) || m_args.has(u"--code"_s)) && action != u"add"_s && action != u"edit"_s)
        return usage(u"--name and --code are for add and edit"_s);
    if (m_args.has(u"--new-password"_s) && action != u"edit"_s)
        return usage(u"--new-password is for edit; add always asks for the password"_s);
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;

    if (list) {
        QJsonArray rows;
        line(QStringList{dm.text(TextKey{"label", "UserName"}), dm.text(TextKey{"label", "lb6"}),
                         dm.text(TextKey{"label", "lb12"})}
                 .join(u'\t'));
        for (const OperatorRow& row : Operators::rows(dm.db())) {
            line(QStringList{row.id, row.name, row.code}.join(u'\t'));
            rows.append(operatorJson(row));
        }
        m_document.insert(u"operators"_s, rows);
        return Success;
    }

    SetupOutcome outcome;
    if (action == u"delete"_s) {
        outcome = Operators::remove(dm.db(), id);
    } else {
        // The password field starts empty and is filled only when a new password is asked for
        // below.
        OperatorEntry entry{id, m_args.value(u"--name"_s), m_args.value(u"--code"_s), QString()};
        if (action == u"edit"_s) {
            // What is not given stays as it is.
            const std::optional<OperatorRow> row = Operators::find(dm.db(), id);
            if (!row)
                return fail(Refused, SetupOutcome{SetupOutcome::Status::NotFound, id}.text(dm));
            if (!m_args.has(u"--name"_s))
                entry.name = row->name;
            if (!m_args.has(u"--code"_s))
                entry.code = row->code;
        } else if (Operators::exists(dm.db(), id)) {
            return fail(Refused, SetupOutcome{SetupOutcome::Status::Duplicate, id}.text(dm));
        }
        // Add always asks for a password, but edit asks only when --new-password is given;
        // otherwise entry.password stays empty.
        if (action == u"add"_s || m_args.has(u"--new-password"_s)) {
            const QString label = dm.text(TextKey{"label", "Password"});
            const std::optional<QString> password =
                newOperatorPassword(u"%1 (%2): "_s.arg(label, id), u"%1 (%2), again: "_s.arg(label, id));
            if (!password)
                return usage(u"no new password: set FRONTDESK_NEW_PASSWORD, or run on a terminal and type "
                             u"it twice alike"_s);
            // Given but empty is a password refused, never one kept.
            if (password->trimmed().isEmpty())
                return fail(Refused, SetupOutcome{SetupOutcome::Status::EmptyPassword, id}.text(dm));
            entry.password = *password;
        }
        // m_passwordCost goes to both add and edit.
        outcome = action == u"add"_s ? Operators::add(dm.db(), entry, m_passwordCost)
                                     : Operators::edit(dm.db(), entry, m_passwordCost);
    }
    if (!outcome.ok())
        return fail(Refused, outcome.text(dm));
    // The operator is read back from the database rather than from entry, so the line shows what
    // was saved. If no row is found, only the exit code reports the outcome.
    if (const std::optional<OperatorRow> row = Operators::find(dm.db(), id)) {
        line(QStringList{row->id, row->name, row->code}.join(u'\t'));
        m_document.insert(u"operator"_s, operatorJson(*row));
    }
    return Success;
}

int FrontDeskCli::permissions(TDm& dm)
{
    const QString action = m_args.words.value(0);
    const QStringList& words = m_args.words;
    // show takes one or two words and set exactly three, for example "set 7 F1,F3"; any other
    // action is a usage error.
    if (action == u"show"_s ? words.size() > 2 : action == u"set"_s ? words.size() != 3 : true)
        return usage(u"permissions needs show [ID] or set ID F1,F2,..."_s);
    std::optional<PermissionFlags> flags;
    if (action == u"set"_s) {
        // A bad flag list is caught as a usage error before start opens anything.
        flags = Operators::parseFlags(words.at(2));
        if (!flags)
            return usage(u"permissions are named F1 to F14, separated by commas: "_s + words.at(2));
    }
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;

    // An empty ID, as in plain show, lists every operator.
    const QString id = words.value(1).trimmed();
    if (flags) {
        // savePermissions is given the whole dm, not only the database. For NoPermission it
        // returns Refused directly, without a second message.
        const SetupOutcome outcome = Operators::savePermissions(dm, id, *flags);
        // Without F7 the check has said so already.
        if (outcome.status == SetupOutcome::Status::NoPermission)
            return Refused;
        if (!outcome.ok())
            return fail(Refused, outcome.text(dm));
    }
    QList<OperatorRow> rows;
    if (id.isEmpty()) {
        rows = Operators::rows(dm.db());
    } else if (const std::optional<OperatorRow> row = Operators::find(dm.db(), id)) {
        rows = {*row};
    } else {
        return fail(Refused, SetupOutcome{SetupOutcome::Status::NotFound, id}.text(dm));
    }
    QJsonArray list;
    for (const OperatorRow& row : std::as_const(rows)) {
        // held is empty when the operator has no permission row. names then stays empty, and
        // hasRow records the difference.
        const std::optional<PermissionFlags> held = Operators::permissions(dm.db(), row.id);
        const QString names = held ? Operators::flagNames(*held) : QString();
        line(row.choiceText() + u'\t' + names);
        QJsonObject entry = operatorJson(row);
        // SkipEmptyParts makes an empty names string an empty array rather than [""].
        entry.insert(u"permissions"_s, QJsonArray::fromStringList(names.split(u',', Qt::SkipEmptyParts)));
        // An operator without a row is refused every gated function, as one with an empty row.
        entry.insert(u"hasRow"_s, held.has_value());
        list.append(entry);
    }
    m_document.insert(u"operators"_s, list);
    return Success;
}

int FrontDeskCli::settings(TDm& dm)
{
    const QString action = m_args.words.value(0);
    const QStringList& words = m_args.words;
    // The argument shapes follow permissions: get takes one or two words and set exactly three.
    // The key is checked against HotelSettings::keys before start runs.
    if (action == u"get"_s ? words.size() > 2 : action == u"set"_s ? words.size() != 3 : true)
        return usage(u"settings needs get [KEY] or set KEY VALUE"_s);
    const QString key = words.value(1);
    if (!key.isEmpty() && !HotelSettings::isSettingKey(key))
        return usage(u"settings are "_s + HotelSettings::keys().join(u", "_s) + u", not "_s + key);
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;

    if (action == u"set"_s) {
        // The value is checked before anything is written, and a refusal shows its text as
        // Refused.
        if (const std::optional<TextKey> refusal = HotelSettings::settingRefusal(key, words.at(2)))
            return fail(Refused, dm, *refusal);
        // The store reports a save that failed and keeps the file as it was.
        if (!HotelSettings::setSetting(dm.stores(), key, words.at(2)))
            return DatabaseFailure;
    }
    QJsonObject values;
    // The settings are listed in the order of keys(). With a key, only that one is printed, so set
    // echoes just the value it changed, as shownSetting gives it.
    for (const QString& name : HotelSettings::keys()) {
        if (!key.isEmpty() && name != key)
            continue;
        const QString value = HotelSettings::shownSetting(dm.stores(), name);
        line(name + u'\t' + value);
        values.insert(name, value);
    }
    m_document.insert(u"settings"_s, values);
    return Success;
}

int FrontDeskCli::vipNames(TDm& dm)
{
    const QString action = m_args.words.value(0);
    const QStringList& words = m_args.words;
    if (action == u"list"_s ? words.size() != 1 : action == u"set"_s ? words.size() != 3 : true)
        return usage(u"vip-names needs list or set N NAME"_s);
    bool number = true;
    // For list, n stays 0 and number stays true, so the check below applies only to set. Text like
    // "x" fails toInt and makes number false.
    const int n = action == u"set"_s ? words.at(1).toInt(&number) : 0;
    if (action == u"set"_s && (!number || !HotelSettings::vipAccessEditable(n)))
        return usage(u"only VIP access names 2 to 7 can be renamed, not "_s + words.at(1));
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;

    if (action == u"set"_s) {
        if (const std::optional<TextKey> refusal = HotelSettings::vipNameRefusal(words.at(2)))
            return fail(Refused, dm, *refusal);
        if (!HotelSettings::renameVipAccess(dm.stores(), n, words.at(2)))
            return DatabaseFailure;
    }
    QJsonArray names;
    // The names are numbered from 1 up to and including kVipAccessCount, each printed as "i. name"
    // and added to the JSON array in that order.
    for (int i = 1; i <= HotelSettings::kVipAccessCount; ++i) {
        const QString name = HotelSettings::vipAccessName(dm.stores(), i);
        line(QString::number(i) + u". "_s + name);
        names.append(name);
    }
    m_document.insert(u"vipNames"_s, names);
    return Success;
}
