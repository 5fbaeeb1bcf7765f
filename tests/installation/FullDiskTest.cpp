// An installation on a filesystem of its own, 600 KiB small, filled up to every level of free space
// while the desk saves its settings, a language text and database rows. Mounting needs the right to
// mount (root in the test machine); without it the test is skipped and says why.

#include "FixedClock.h"
#include "RecordingMessages.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/desk/InstallationMaker.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/TMyXml.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
constexpr qint64 Page = 4096;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool parses(const QString& path)
{
    QDomDocument document;
    return static_cast<bool>(document.setContent(readFile(path)));
}

class FullDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                    "size=600k,mode=0700") != 0)
            GTEST_SKIP() << "a 600 KiB filesystem of its own cannot be mounted here: "
                         << std::strerror(errno);
        m_mounted = true;
        home = m_dir.path() + u"/home"_s;
        InstallationRequest request;
        request.home = home;
        request.adminPassword = u"full-disk-test"_s;
        const InstallationReport report = makeInstallation(request, clock, random);
        ASSERT_TRUE(report.ok) << report.error.toStdString();
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }

    // Fills the filesystem but for about `freeBytes`.
    void fill(qint64 freeBytes)
    {
        const QByteArray path = QFile::encodeName(m_dir.path() + u"/filler"_s);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray chunk(static_cast<qsizetype>(Page), 'x');
        qint64 written = 0;
        for (;;) {
            const ssize_t n = ::write(fd, chunk.constData(), static_cast<size_t>(chunk.size()));
            if (n <= 0)
                break;
            written += n;
        }
        ASSERT_EQ(::ftruncate(fd, std::max<qint64>(0, written - freeBytes)), 0);
        ::close(fd);
    }
    void unfill() { QFile::remove(m_dir.path() + u"/filler"_s); }

    QString home;
    FixedClock clock;
    SeededRandom random{5};
    RecordingMessages messages;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
} // namespace

// At every level of free space from none to more than the database's log needs: a settings save, a
// language save and a transaction of database rows either go through whole or leave what was there,
// and with the disk freed again the installation starts, its files whole, its database sound and
// every row committed before still in it.
TEST_F(FullDiskTest, AtEveryLevelOfFreeSpaceTheInstallationStartsAgainWithNothingLost)
{
    const QString configPath = home + u"/config.xml"_s;
    const QString languagePath = home + u"/Lang/English.xml"_s;
    int committed = 0;
    int refused = 0;
    for (qint64 level = 0; level <= 64 * Page; level += Page) {
        SCOPED_TRACE("free bytes: " + std::to_string(level));
        {
            TDm dm(Installation(home), messages, clock, random);
            ASSERT_TRUE(dm.DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
            const QString mainKey = dm.stores().config(ConfigKeys::MainKey);
            const QByteArray configBefore = readFile(configPath);
            const QByteArray languageBefore = readFile(languagePath);
            ASSERT_NO_FATAL_FAILURE(fill(level));

            // A value of its own at each level, so that every save writes the file.
            const QString hotelName = QString(1000 + static_cast<int>(level / Page), u'H');
            const bool configSaved = dm.stores().setConfig(ConfigKeys::HotelNm, hotelName);
            const QByteArray configAfter = readFile(configPath);
            EXPECT_TRUE(configSaved ? configAfter != configBefore : configAfter == configBefore);
            EXPECT_TRUE(parses(configPath));

            TMyXml* language = dm.stores().LanguageStore();
            ASSERT_TRUE(language);
            const bool languageSaved = language->SetXmlText(u"Message"_s, u"Msg5"_s, hotelName);
            const QByteArray languageAfter = readFile(languagePath);
            EXPECT_TRUE(languageSaved ? languageAfter != languageBefore : languageAfter == languageBefore);
            EXPECT_TRUE(parses(languagePath));

            // Fifty log rows in one transaction: all of them or none.
            try {
                Transaction transaction(dm.db());
                for (int i = 0; i < 50; ++i)
                    dm.InsertIssCardRec(u"Full"_s, hotelName, u"%1"_s.arg(i, 6, 10, QChar(u'0')), clock.now(),
                                        {}, {}, {}, {}, u"Desk"_s);
                transaction.commit();
                committed += 50;
            } catch (const DatabaseError&) {
                ++refused;
            }
            EXPECT_EQ(dm.db().scalar(u"SELECT count(*) FROM IssCardRec WHERE CardType='Full'"_s).toInt(),
                      committed);
            EXPECT_EQ(dm.stores().config(ConfigKeys::MainKey), mainKey);
        }
        unfill();

        TDm next(Installation(home), messages, clock, random);
        ASSERT_TRUE(next.DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
        EXPECT_TRUE(parses(configPath));
        EXPECT_TRUE(parses(languagePath));
        EXPECT_FALSE(next.stores().config(ConfigKeys::DbasePth).isEmpty());
        EXPECT_EQ(next.db().scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        EXPECT_EQ(next.db().scalar(u"SELECT count(*) FROM IssCardRec WHERE CardType='Full'"_s).toInt(),
                  committed);
        // Nothing half-written is left beside the files.
        EXPECT_EQ(QDir(home).entryList({u"config.xml*"_s}, QDir::Files | QDir::Hidden),
                  QStringList{u"config.xml"_s});
        messages.clear();
    }
    // The disk was too full for some transactions and roomy enough for others.
    EXPECT_GT(committed, 0);
    EXPECT_GT(refused, 0);
}
