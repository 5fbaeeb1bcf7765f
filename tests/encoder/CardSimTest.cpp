#include "core/encoder/VirtualCardStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

class CardSimTest : public ::testing::Test
{
protected:
    Outcome cardsim(QStringList arguments, bool bareStore = true)
    {
        if (bareStore)
            arguments = QStringList{u"--store"_s, store()} + arguments;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(u"FRONTDESK_SIM_STORE"_s);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CARDSIM_EXECUTABLE), arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString store() const { return dir.path() + u"/cards"_s; }

    QTemporaryDir dir;
};
} // namespace

TEST_F(CardSimTest, NewPlaceListAndDump)
{
    const Outcome made = cardsim({u"new"_s});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QString serial = made.out.trimmed();
    ASSERT_EQ(serial.size(), 8);
    VirtualCardStore cards(store());
    EXPECT_EQ(cards.kind(serial), CardKind::Classic1K);
    EXPECT_EQ(cards.block(serial, 54), QByteArray::fromHex("00000000000000000000000001010205"));

    const Outcome page = cardsim({u"new"_s, u"--kind"_s, u"ntag"_s, u"--serial"_s, u"04a1a2a3a4a5a6"_s});
    ASSERT_EQ(page.exitCode, 0) << page.err.toStdString();
    EXPECT_EQ(page.out.trimmed(), u"04A1A2A3A4A5A6"_s);
    EXPECT_EQ(cards.kind(u"04A1A2A3A4A5A6"_s), CardKind::Ntag);

    EXPECT_EQ(cardsim({u"place"_s, serial}).exitCode, 0);
    EXPECT_EQ(cards.placed(), serial);
    const Outcome listed = cardsim({u"list"_s});
    EXPECT_EQ(listed.out, u"04A1A2A3A4A5A6 ntag\n"_s + serial + u" 1k on-encoder\n"_s);

    const Outcome dump = cardsim({u"dump"_s});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_TRUE(dump.out.contains(u"block  54  00000000000000000000000001010205"_s))
        << dump.out.toStdString();
    EXPECT_TRUE(dump.out.contains(u"block  55  A3C5E7092B4DFF078069FFFFFFFFFFFF\n"
                                  "    blocks 52-54: read A|B, write A|B"_s));

    EXPECT_EQ(cardsim({u"remove"_s}).exitCode, 0);
    EXPECT_EQ(cards.placed(), QString());
    EXPECT_EQ(cardsim({u"dump"_s}).exitCode, 1) << "no card on the encoder";
}

TEST_F(CardSimTest, SetBlockAndTheDecodedTrailers)
{
    const QString serial = cardsim({u"new"_s, u"--factory"_s, u"--serial"_s, u"0A0B0C0D"_s}).out.trimmed();
    ASSERT_EQ(serial, u"0A0B0C0D"_s);
    VirtualCardStore cards(store());
    EXPECT_EQ(cards.block(serial, 55), QByteArray::fromHex("FFFFFFFFFFFFFF078069FFFFFFFFFFFF"));

    ASSERT_EQ(cardsim({u"set-block"_s, serial, u"51"_s, u"c71b24d8e05f8f078792ffffffffffff"_s}).exitCode, 0);
    ASSERT_EQ(cardsim({u"set-block"_s, serial, u"55"_s, u"A3C5E7092B4D3E162292FFFFFFFFFFFF"_s}).exitCode, 0);
    EXPECT_EQ(cards.block(serial, 51), QByteArray::fromHex("C71B24D8E05F8F078792FFFFFFFFFFFF"));

    const Outcome dump = cardsim({u"dump"_s, serial});
    EXPECT_TRUE(
        dump.out.contains(u"    blocks 48-50: read A|B, write never\n"
                          "    trailer: key A write A; access bits read A, write A; key B read A, write A"_s))
        << dump.out.toStdString();
    EXPECT_TRUE(dump.out.contains(u"access bytes 3E1622 are inconsistent: the sector is blocked for good"_s));

    const Outcome json = cardsim({u"dump"_s, serial, u"--json"_s});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonObject card = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(card.value(u"serial"_s).toString(), serial);
    const QJsonObject sector12 = card.value(u"sectors"_s).toArray().at(12).toObject();
    EXPECT_EQ(sector12.value(u"keyA"_s).toString(), u"C71B24D8E05F"_s);
    EXPECT_EQ(sector12.value(u"accessBytes"_s).toString(), u"8F078792"_s);
    EXPECT_EQ(sector12.value(u"dataBlocks"_s).toArray().at(0).toObject().value(u"conditions"_s).toString(),
              u"010"_s);
    EXPECT_EQ(sector12.value(u"trailer"_s).toObject().value(u"conditions"_s).toString(), u"001"_s);
    EXPECT_FALSE(card.value(u"sectors"_s).toArray().at(13).toObject().value(u"consistent"_s).toBool());
}

TEST_F(CardSimTest, TheInstallationsSettingsChooseFolderAndKeys)
{
    const QString home = dir.path() + u"/home"_s;
    QDir().mkpath(home);
    QFile config(home + u"/config.xml"_s);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config><SimStore>vcards</SimStore>"
                 "<MainKey>0102030405AA</MainKey></Config>\n");
    config.close();

    const Outcome made = cardsim({u"--home"_s, home, u"new"_s, u"--kind"_s, u"4k"_s}, false);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    VirtualCardStore cards(home + u"/vcards"_s);
    const QString serial = made.out.trimmed();
    EXPECT_EQ(cards.kind(serial), CardKind::Classic4K);
    EXPECT_EQ(cards.block(serial, 55)->left(6), QByteArray::fromHex("0102030405AA"));
    EXPECT_EQ(cards.block(serial, 255)->left(6), QByteArray::fromHex("0102030405AA"));
    EXPECT_EQ(cards.block(serial, 51)->left(6), QByteArray::fromHex("C71B24D8E05F")) << "default backup key";
}

TEST_F(CardSimTest, WrongUsageAndFailuresHaveTheirExitCodes)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    const QString serial = cardsim({u"new"_s}).out.trimmed();
    const Case cases[] = {
        {{}, 2},
        {{u"fly"_s}, 2},
        {{u"new"_s, u"--kind"_s, u"8k"_s}, 2},
        {{u"new"_s, u"--serial"_s, u"1234"_s}, 2},
        {{u"new"_s, u"--serial"_s, serial}, 1},
        {{u"list"_s, u"--json"_s}, 2},
        {{u"place"_s}, 2},
        {{u"place"_s, u"DEADBEEF"_s}, 1},
        {{u"set-block"_s, serial, u"x"_s, u"00"_s}, 2},
        {{u"set-block"_s, serial, u"4"_s, u"0G"_s}, 2},
        {{u"set-block"_s, serial, u"4"_s, u"0011"_s}, 1},
        {{u"set-block"_s, serial, u"64"_s, QString(32, u'0')}, 1},
        {{u"set-block"_s, u"DEADBEEF"_s, u"4"_s, QString(32, u'0')}, 1},
        {{u"dump"_s, u"DEADBEEF"_s}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome run = cardsim(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(cardsim({u"--help"_s}).exitCode, 0);
}
