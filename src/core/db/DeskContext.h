#pragma once

#include "core/ReplacementFlow.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/settings/XmlStores.h"

#include <QStringList>

#include <memory>
#include <span>

class Clock;
class Messages;
class Random;

// What the desk holds for the whole run: the configuration and language stores, the one database
// connection, the operator session, the replacement flow and the seams. It knows no table but the
// two it checks when connecting; the queries live in the data module (TDm) and the operations.
class DeskContext
{
public:
    DeskContext(Installation installation, Messages& messages, Clock& clock, Random& random);
    ~DeskContext();
    DeskContext(const DeskContext&) = delete;
    DeskContext& operator=(const DeskContext&) = delete;

    // Opens config.xml, rebuilds the language list, opens the current language and connects the
    // database. Every failure is shown to the operator; false means the program must end.
    bool DataModuleCreate();

    XmlStores& stores() { return m_stores; }
    const XmlStores& stores() const { return m_stores; }
    QString text(TextKey key) const { return m_stores.text(key); }
    // The texts of `keys` in their order, as a table's column headings.
    QStringList texts(std::span<const TextKey> keys) const;
    QString config(const QString& key) const { return m_stores.config(key); }
    Database& db() { return *m_db; }
    bool connected() const { return m_db != nullptr; }
    Session& session() { return m_session; }
    const Session& session() const { return m_session; }
    // The program-wide replacement-flow values.
    ReplacementFlow& replacement() { return m_replacement; }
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
    ReplacementFlow m_replacement;
};
