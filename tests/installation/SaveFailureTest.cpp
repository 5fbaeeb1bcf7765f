// A save that cannot be written completely, as on a full disk: the file size limit of the process
// makes every write past it fail, which needs no root and no filesystem of its own.

#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/db/TDm.h"
#include "core/settings/ConfigKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files written while it lives can grow to `bytes` at most; writes beyond fail with EFBIG.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};
} // namespace

TEST(SaveFailureTest, AConfigurationThatCannotBeWrittenKeepsTheOldFileAndTheNextStartWorks)
{
    TestInstallation installation;
    ASSERT_TRUE(installation.ok()) << installation.error().toStdString();
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random(1);
    {
        TDm dm(Installation(installation.home()), messages, clock, random);
        ASSERT_TRUE(dm.DataModuleCreate());
        const QByteArray before = readFile(installation.path(u"config.xml"_s));
        ASSERT_FALSE(before.isEmpty());
        messages.clear();

        // Cut at every size, from nothing written to all but the last byte.
        const QString longName = QString(2000, u'H');
        for (rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(before.size() / 2), rlim_t(before.size() + 100)}) {
            SCOPED_TRACE(limit);
            bool saved = true;
            {
                FileSizeLimit full(limit);
                ASSERT_TRUE(full.ok());
                saved = dm.stores().setConfig(ConfigKeys::HotelNm, longName);
            }
            EXPECT_FALSE(saved);
            EXPECT_EQ(readFile(installation.path(u"config.xml"_s)), before);
            ASSERT_EQ(messages.entries().size(), 1);
            EXPECT_TRUE(messages.entries()[0].text.contains(u"config.xml"_s))
                << messages.entries()[0].text.toStdString();
            messages.clear();
        }
        // Nothing half-written is left beside it.
        EXPECT_EQ(QDir(installation.home()).entryList({u"config.xml*"_s}, QDir::Files | QDir::Hidden),
                  QStringList{u"config.xml"_s});
    }
    TDm next(Installation(installation.home()), messages, clock, random);
    EXPECT_TRUE(next.DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
}

TEST(SaveFailureTest, ALanguageFileThatCannotBeWrittenKeepsItsTexts)
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/English.xml"_s;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<R><CheckBox><CheckBox1>Breakfast</CheckBox1></CheckBox></R>");
    file.close();
    const QByteArray before = readFile(path);
    auto store = TMyXml::Create(path, true);
    ASSERT_TRUE(store);
    {
        FileSizeLimit full(10);
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(store->SetXmlText(u"CheckBox"_s, u"CheckBox1"_s, u"Breakfast and dinner"_s));
    }
    EXPECT_FALSE(store->errorString().isEmpty());
    EXPECT_EQ(readFile(path), before);
}
