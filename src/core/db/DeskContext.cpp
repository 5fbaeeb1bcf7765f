#include "DeskContext.h"

#include "core/Messages.h"
#include "core/db/Schema.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/SettingChecks.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
// SQLite's quick check of the file, once per process: it reads every page (over a second for a
// history of a million cards), and the key server opens a data module per encoder on the same file.
QString damageOf(const Database& db, const QString& location)
{
    static QMutex mutex;
    static QSet<QString> sound;
    const QString file = QFileInfo(location).canonicalFilePath();
    // Held through the check, so that the workers starting together wait for one check.
    const QMutexLocker lock(&mutex);
    if (sound.contains(file))
        return {};
    const QString damage = db.quickCheck();
    if (damage.isEmpty())
        sound.insert(file);
    return damage;
}
} // namespace

DeskContext::DeskContext(Installation installation, Messages& messages, Clock& clock, Random& random)
    : m_stores(std::move(installation), messages), m_messages(messages), m_clock(clock), m_random(random)
{}

DeskContext::~DeskContext() = default;

bool DeskContext::DataModuleCreate()
{
    m_session = Session{};
    if (!m_stores.OpenConfig() || !m_stores.RefreshLangList())
        return false;
    m_session.languageName = m_stores.config(ConfigKeys::DefaultLang);
    m_session.datePattern = m_stores.config(ConfigKeys::DateFormat);
    if (!m_stores.OpenLanguage(m_session.languageName))
        return false;

    if (const std::optional<SettingProblem> problem = checkCardSettings(m_stores)) {
        m_messages.show(u"Hint"_s, MessageIcon::Error, problem->text(m_stores));
        return false;
    }

    const QString setting = m_stores.config(ConfigKeys::DbasePth);
    const bool defaultTaken = setting.isEmpty();
    const QString location =
        installation().databaseLocation(defaultTaken ? Installation::defaultDatabaseSetting() : setting);
    if (!ConnectDatabase(location))
        return false;
    if (defaultTaken)
        m_stores.setConfig(ConfigKeys::DbasePth, Installation::defaultDatabaseSetting());
    m_session.databasePath = location;
    return true;
}

bool DeskContext::ConnectDatabase(const QString& location)
{
    QString error;
    m_db = Database::open(location, &error, installation().passwordFile());
    if (m_db) {
        // A file that opens but does not hold the hotel's tables is as unusable as a missing one.
        try {
            // A damaged file answers some statements and not others, and a write may spread the
            // damage: it is refused whole. The setting keeps naming it, for the repair.
            if (const QString damage = damageOf(*m_db, location); !damage.isEmpty()) {
                m_db.reset();
                qWarning("database: %s fails its quick check: %s", qUtf8Printable(location),
                         qUtf8Printable(damage));
                m_messages.show(u"Hint"_s, MessageIcon::Error,
                                text(TextKey{"Message", "MsgDbDamaged"}).arg(location, damage));
                return false;
            }
            m_db->exec(u"SELECT count(*) FROM staff"_s);
            m_db->exec(u"SELECT count(*) FROM permission"_s);
            // A newer program's tables may mean other things; the data is fine, the program is old.
            const int version = schemaVersion(*m_db);
            if (version > kSchemaVersion) {
                m_db.reset();
                const QString text = this->text(TextKey{"Message", "MsgSchemaNewer"});
                m_messages.show(u"Hint"_s, MessageIcon::Error,
                                text.contains(u"%1"_s) ? text.arg(version).arg(kSchemaVersion) : text);
                return false;
            }
            if (version < kSchemaVersion) {
                Transaction upgrade(*m_db, Transaction::Lock::Now);
                m_db->lockSchema();
                // Another desk may have upgraded it while this one waited.
                upgradeSchema(*m_db);
                upgrade.commit();
            }
            m_db->checkpointInBackground();
        } catch (const DatabaseError& e) {
            error = QString::fromUtf8(e.what());
            m_db.reset();
        }
    }
    if (m_db)
        return true;

    qWarning("database: %s", qUtf8Printable(error));
    // A server URL is kept: a desk whose server is down for a moment must not forget where it is.
    if (!Database::isPostgresUrl(location))
        m_stores.setConfig(ConfigKeys::DbasePth, Installation::defaultDatabaseSetting());
    m_messages.show(u"Hint"_s, MessageIcon::Warning, text(TextKey{"Message", "Msg1"}));
    return false;
}

QStringList DeskContext::texts(std::span<const TextKey> keys) const
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(keys.size()));
    for (const TextKey& key : keys)
        list.append(text(key));
    return list;
}
