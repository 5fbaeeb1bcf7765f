#pragma once

#include "core/Session.h"
#include "core/db/Database.h"
#include "core/settings/XmlStores.h"

#include <memory>

class Clock;
class Messages;
class Random;

// The data module: owns the configuration and language stores, the one database connection and the
// operator session for the whole run, and the shared look-ups the windows use.
class TDm
{
public:
    TDm(Installation installation, Messages& messages, Clock& clock, Random& random);
    ~TDm();

    // Opens config.xml, rebuilds the language list, opens the current language and connects the
    // database. Every failure is shown to the operator; false means the program must end.
    bool DataModuleCreate();

    // The permission column "F1" to "F14" of the logged-in operator. Get_permission tells the operator
    // when it is missing; Get_permissionFS is silent.
    bool Get_permission(const QString& column);
    bool Get_permissionFS(const QString& column);

    XmlStores& stores() { return m_stores; }
    const XmlStores& stores() const { return m_stores; }
    QString text(TextKey key) const { return m_stores.text(key); }
    QString config(const QString& key) const { return m_stores.config(key); }
    Database& db() { return *m_db; }
    bool connected() const { return m_db != nullptr; }
    Session& session() { return m_session; }
    const Session& session() const { return m_session; }
    Messages& messages() { return m_messages; }
    Clock& clock() { return m_clock; }
    Random& random() { return m_random; }
    const Installation& installation() const { return m_stores.installation(); }

private:
    bool ConnectDatabase(const QString& location);

    XmlStores m_stores;
    Messages& m_messages;
    Clock& m_clock;
    Random& m_random;
    Session m_session;
    std::unique_ptr<Database> m_db;
};
