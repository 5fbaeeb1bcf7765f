// The tokens of the key server: made, listed and revoked by an operator who may change the settings.
#include "FrontDeskCli.h"

#include "core/db/TDm.h"
#include "core/ops/operators/ApiTokens.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

int FrontDeskCli::apiTokens(TDm& dm)
{
    // value() gives an empty string for a missing word. The action comes from the first word and
    // the token's name from the second.
    const QString action = m_args.words.value(0);
    const QString name = m_args.words.value(1).trimmed();
    const bool list = action == u"list"_s;
    if (!list && action != u"add"_s && action != u"revoke"_s)
        return usage(u"api-tokens needs list, add or revoke"_s);
    // list must be the only word, while add and revoke need at least one more word for the name.
    if (list != (m_args.words.size() == 1))
        return usage(list ? u"api-tokens list takes no name"_s
                          : u"api-tokens "_s + action + u" needs the token's name"_s);
    if (!list && name.isEmpty())
        return usage(u"the token's name is empty"_s);
    // --for is required by add and refused by list and revoke.
    if (m_args.has(u"--for"_s) != (action == u"add"_s))
        return usage(
            u"api-tokens add needs --for ID, the operator the token acts for; nothing else takes it"_s);
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;

    if (action == u"add"_s) {
        const QString operatorId = m_args.value(u"--for"_s).trimmed();
        const ApiTokens::Added added = ApiTokens::add(dm.db(), name, operatorId, m_clock, m_secrets);
        using Status = ApiTokens::Added::Status;
        // Each status of the add maps to its own exit. An empty name is a usage error; a duplicate
        // name or an unknown operator is a refusal.
        switch (added.status) {
        case Status::Added:
            break;
        case Status::EmptyName:
            return usage(u"the token's name is empty"_s);
        case Status::DuplicateName:
            return fail(Refused, u"frontdesk-cli: a token named %1 exists already"_s.arg(name));
        case Status::NoOperator:
            return fail(Refused, u"frontdesk-cli: there is no operator %1"_s.arg(operatorId));
        }
        // Shown this once: only its hash is kept.
        line(added.token);
        m_document.insert(u"name"_s, name);
        m_document.insert(u"operator"_s, operatorId);
        m_document.insert(u"token"_s, added.token);
        return Success;
    }
    if (action == u"revoke"_s) {
        // Fails when no token of that name is in force, whether it never existed or was already
        // revoked.
        if (!ApiTokens::revoke(dm.db(), name, m_clock))
            return fail(Refused, u"frontdesk-cli: no token named %1 is in force"_s.arg(name));
        line(u"revoked: "_s + name);
        m_document.insert(u"name"_s, name);
        m_document.insert(u"revoked"_s, true);
        return Success;
    }

    QJsonArray rows;
    for (const ApiTokens::TokenRow& row : ApiTokens::rows(dm.db())) {
        const QString created = row.createdAt.toString(Qt::ISODate);
        // An invalid revocation time means the token is in force. It is printed as "in force" and
        // written to the JSON as null.
        const QString revoked = row.revokedAt.isValid() ? row.revokedAt.toString(Qt::ISODate) : QString();
        line(QStringList{row.name, row.operatorId, created,
                         revoked.isEmpty() ? u"in force"_s : u"revoked "_s + revoked}
                 .join(u'\t'));
        rows.append(QJsonObject{{u"name"_s, row.name},
                                {u"operator"_s, row.operatorId},
                                {u"created"_s, created},
                                {u"revoked"_s, revoked.isEmpty() ? QJsonValue() : QJsonValue(revoked)}});
    }
    m_document.insert(u"tokens"_s, rows);
    return Success;
}
