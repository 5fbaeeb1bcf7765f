#pragma once

#include "FixedClock.h"
#include "QtPrinters.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/operators/ApiTokens.h"
#include "core/settings/TMyXml.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// What one run of the real frontdesk-cli gave.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;

    QStringList outLines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
    QStringList errLines() const { return err.split(u'\n', Qt::SkipEmptyParts); }
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

inline void PrintTo(const CliRun& run, std::ostream* os)
{
    *os << "exit " << run.exitCode << "\nstdout:\n"
        << run.out.toStdString() << "stderr:\n"
        << run.err.toStdString();
}

// A run streamed into an assertion's message.
inline std::ostream& operator<<(std::ostream& os, const CliRun& run)
{
    PrintTo(run, &os);
    return os;
}

// The demo hotel (building Main: floors 1 to 4, rooms 101 to 410, suites 309, 310, 409, 410) with a
// hotel-ready card on the virtual encoder, and the command line run on it as a separate process.
class CliFixtureBase : public ::testing::Test
{
protected:
    static constexpr const char* kSerial = "A1B2C3D4";
    static constexpr const char* kNow = "2024-05-10T14:30:15";

    void SetUp() override
    {
        FRONTDESK_SKIP_WITHOUT_SERVER();
        ASSERT_TRUE(installation.ok()) << installation.error().toStdString();
        ASSERT_EQ(store.newCard(CardKind::Classic1K, false, {}, QString::fromLatin1(kSerial)),
                  QString::fromLatin1(kSerial));
        ASSERT_TRUE(store.place(QString::fromLatin1(kSerial)));
    }

    // Runs frontdesk-cli on the installation as operator 1, with the clock at 2024-05-10 14:30:15 and
    // the seed 7. It logs in with the fixture's key-server token, which checks no password hash: the
    // tests about logging in pass a password. A command no token may run (api-tokens, operators),
    // another installation (`home`) or a token of the test's own (`token`) takes operator 1's password.
    CliRun cli(const QStringList& arguments)
    {
        QProcess process;
        start(process, arguments);
        return finish(process);
    }
    // The same run, logged in as `operatorId` (none when empty) with its password (none when null), and
    // with the clock at `now`.
    CliRun cli(const QStringList& arguments, const QString& operatorId, const QString& password,
               const QString& now = QString::fromLatin1(kNow))
    {
        QProcess process;
        start(process, arguments, operatorId, password, now);
        return finish(process);
    }
    // The same runs, started and left running; finish() waits for them.
    void start(QProcess& process, const QStringList& arguments)
    {
        if (home.isEmpty() && token.isNull() && takesToken(arguments))
            launch(process, arguments, QStringLiteral("1"), QString(), fixtureToken(),
                   QString::fromLatin1(kNow));
        else
            start(process, arguments, QStringLiteral("1"),
                  QString::fromLatin1(TestInstallation::kAdminPassword));
    }
    void start(QProcess& process, const QStringList& arguments, const QString& operatorId,
               const QString& password, const QString& now = QString::fromLatin1(kNow))
    {
        launch(process, arguments, operatorId, password, token, now);
    }
    CliRun finish(QProcess& process)
    {
        CliRun run;
        if (!process.waitForFinished(30000)) {
            ADD_FAILURE() << "frontdesk-cli did not end: " << process.arguments().join(u' ').toStdString();
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // A text of the installation's language, English.
    QString text(TextKey key)
    {
        if (!language)
            language = TMyXml::Create(installation.path(QStringLiteral("Lang/English.xml")), true);
        return language->text(key);
    }
    Database& db() { return installation.db(); }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) { return db().scalar(sql, values); }
    QByteArray card() { return store.raw(QString::fromLatin1(kSerial)); }

    // FRONTDESK_NEW_PASSWORD of the next runs; unset when null.
    QString newPassword;
    // FRONTDESK_TOKEN of the next runs; unset when null.
    QString token;
    // More variables of the next runs' environment.
    QMap<QString, QString> extraEnvironment;
    // Another installation the next runs work on, when set.
    QString home;
    // The command line on the still clock and the seed; a test may run the shipped one instead.
    QString executable = QStringLiteral(FRONTDESK_CLI_EXE);
    TestInstallation installation{true};
    VirtualCardStore store{installation.path(QStringLiteral("cards"))};
    QTemporaryDir runtime;
    std::unique_ptr<TMyXml> language;

    // Whether frontdesk-cli lets a token log in for the command: not for those that change who may
    // log in.
    static bool takesToken(const QStringList& arguments)
    {
        return !arguments.contains(QStringLiteral("api-tokens")) &&
               !arguments.contains(QStringLiteral("operators"));
    }
    // Operator 1's token on the installation, made at its first use, so that a test that never runs
    // the command line by it keeps no token it did not make.
    QString fixtureToken()
    {
        if (m_fixtureToken.isEmpty()) {
            FixedClock clock;
            // Not the seeded source: frontdesk-cli-test's would make the same token a test makes.
            const ApiTokens::Added added = ApiTokens::add(db(), QStringLiteral("process tests"),
                                                          QStringLiteral("1"), clock, systemRandom());
            if (added.status != ApiTokens::Added::Status::Added)
                ADD_FAILURE() << "the fixture's token could not be made";
            m_fixtureToken = added.token;
        }
        return m_fixtureToken;
    }

private:
    void launch(QProcess& process, const QStringList& arguments, const QString& operatorId,
                const QString& password, const QString& scriptToken, const QString& now)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("FRONTDESK_PASSWORD"));
        if (!password.isNull())
            env.insert(QStringLiteral("FRONTDESK_PASSWORD"), password);
        env.remove(QStringLiteral("FRONTDESK_NEW_PASSWORD"));
        if (!newPassword.isNull())
            env.insert(QStringLiteral("FRONTDESK_NEW_PASSWORD"), newPassword);
        env.remove(QStringLiteral("FRONTDESK_TOKEN"));
        if (!scriptToken.isNull())
            env.insert(QStringLiteral("FRONTDESK_TOKEN"), scriptToken);
        env.insert(QStringLiteral("FRONTDESK_TEST_NOW"), now);
        env.insert(QStringLiteral("FRONTDESK_TEST_SEED"), QStringLiteral("7"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
            env.insert(it.key(), it.value());
        QStringList all{QStringLiteral("--home"), home.isEmpty() ? installation.home() : home};
        if (!operatorId.isEmpty())
            all << QStringLiteral("--operator") << operatorId;
        all += arguments;

        process.setProcessEnvironment(env);
        // Standard input is no terminal, so the command line never waits for a typed password.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(executable, all);
    }

    QString m_fixtureToken;
};

// Instantiated with FRONTDESK_ON_BOTH_BACKENDS, its TEST_P tests run on SQLite and on the test server.
class CliFixture : public CliFixtureBase, public ::testing::WithParamInterface<Backend>
{
};

// Every row of the tables a guest card writes to, one line per row, to compare two databases; with
// `withCode` also the hotel's authorization code, which every card command generates when unset.
inline QString guestRows(Database& db, bool withCode = true)
{
    QString text;
    QList<const char*> statements{"SELECT * FROM room ORDER BY building_name, room_name",
                                  "SELECT * FROM blacklist ORDER BY Black_CardNo, Black_IssueTm",
                                  "SELECT * FROM IssCardRec ORDER BY CardNO, IssueCardTime"};
    if (withCode)
        statements.append("SELECT * FROM syspar");
    for (const char* sql : statements) {
        QSqlQuery query = db.exec(QString::fromLatin1(sql));
        while (query.next()) {
            for (int c = 0; c < query.record().count(); ++c)
                text += query.record().fieldName(c) + u'=' + query.value(c).toString() + u' ';
            text += u'\n';
        }
        text += u"--\n";
    }
    return text;
}
