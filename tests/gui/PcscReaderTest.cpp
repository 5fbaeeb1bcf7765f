#include "VirtualPcscReader.h"
#include "WindowFixture.h"
#include "core/encoder/EncoderFactory.h"
#include "core/ops/guest/GuestCard.h"
#include "core/ops/read/ReadCard.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/ConfigKeys.h"
#include "gui/MainWindow.h"
#include "gui/StatusPanel.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// The service's socket as the environment names it, and the link to it through which this process
// reaches it from its first PC/SC call on (pcsc-lite keeps the socket's name for the whole run).
struct ServiceLink
{
    ServiceLink()
        : service(qEnvironmentVariableIsEmpty("PCSCLITE_CSOCK_NAME")
                      ? u"/run/pcscd/pcscd.comm"_s
                      : qEnvironmentVariable("PCSCLITE_CSOCK_NAME")),
          link(dir.filePath(u"pcscd.comm"_s))
    {
        qputenv("PCSCLITE_CSOCK_NAME", QFile::encodeName(link));
    }
    QTemporaryDir dir;
    QString service;
    QString link;
};

ServiceLink& serviceLink()
{
    static ServiceLink shared;
    return shared;
}

// The desk with Encoder = pcsc: a reader of the PC/SC service with the installation's virtual cards
// on it. Taking the link to the service away is the service (and with it the reader) gone for this
// desk alone.
class PcscReaderTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        QString whyNot;
        bool missing = qEnvironmentVariableIsEmpty("FRONTDESK_TEST_PCSC");
        if (missing)
            GTEST_SKIP() << "FRONTDESK_TEST_PCSC names no PC/SC test readers (scripts/test sets them up)";
        service = serviceLink().service;
        link = serviceLink().link;
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(service, link));
        reader = VirtualPcscReader::start(installation.path(u"cards"_s), &whyNot, &missing);
        ASSERT_TRUE(reader) << whyNot.toStdString();

        const QHash<QString, QString> config = {{ConfigKeys::Encoder, u"pcsc"_s},
                                                {ConfigKeys::Reader, reader->readerName()}};
        encoder = makeEncoder([&config](const QString& key) { return config.value(key); },
                              Installation(installation.home()));
        pcscCards = std::make_unique<CardTransactions>(*encoder, QString());
    }

    // Room 305 of the Tower, the hotel code set and the encoder open.
    void prepareRoom()
    {
        addBuilding(u"Tower"_s, u"1"_s);
        addFloor(u"Tower"_s, u"3"_s, u"3"_s);
        addRoom(u"Tower"_s, u"3"_s, u"305"_s, u"5"_s);
        pcscCards->setHotelCode(prepareHotelCode(*dm));
        ASSERT_TRUE(pcscCards->OpenEncoder());
    }
    GuestCardOutcome issueGuestCard()
    {
        GuestCardRequest request;
        request.building = u"Tower"_s;
        request.rooms = u"305"_s;
        request.guestName = u"Ann O'Hara"_s;
        request.guestId = u"X-123"_s;
        request.checkOut = QDateTime(QDate(2024, 5, 12), QTime(12, 0));
        request.operatorName = u"Desk One"_s;
        GuestCard guest(*dm, *pcscCards, CardTypeNames::read(*dm->stores().LanguageStore()));
        return guest.issue(request);
    }

    QString service;
    QString link;
    std::unique_ptr<VirtualPcscReader> reader;
    std::unique_ptr<Encoder> encoder;
    std::unique_ptr<CardTransactions> pcscCards;
};
} // namespace

TEST_F(PcscReaderTest, TheReaderIsTheConnectedEncoderUntilTheServiceReportsItGone)
{
    using State = MainWindow::EncoderState;
    MainWindow window(*dm, *pcscCards);
    window.show();
    EXPECT_EQ(window.encoderState(), State::Connected);
    EXPECT_EQ(window.encoderPanel()->text(), text(TextKey{"Message", "Msg2"}));
    EXPECT_EQ(encoder->deviceName(), u"pcsc:"_s + reader->readerName());

    ASSERT_TRUE(QFile::remove(link));
    window.findChild<QAction*>(u"m13"_s)->trigger();
    EXPECT_EQ(window.encoderState(), State::NotConnected);
    EXPECT_EQ(window.encoderPanel()->text(), text(TextKey{"Message", "Msg3"}));
    EXPECT_EQ(window.encoderPanel()->imageIndex(), 2);

    // The service back: reconnecting finds the reader again.
    ASSERT_TRUE(QFile::link(service, link));
    window.findChild<QAction*>(u"m13"_s)->trigger();
    EXPECT_EQ(window.encoderState(), State::Connected);
}

TEST_F(PcscReaderTest, AGuestCardIsWrittenAndReadBackThroughTheReader)
{
    ASSERT_NO_FATAL_FAILURE(prepareRoom());
    const QString serial = cardStore.newCard(CardKind::Classic1K, false);
    ASSERT_TRUE(cardStore.place(serial));
    ASSERT_TRUE(reader->waitForCard(serial));

    const GuestCardOutcome written = issueGuestCard();
    ASSERT_EQ(written.status, GuestCardOutcome::Status::Written) << written.text(*dm).toStdString();
    EXPECT_EQ(written.WriteStatus, 4);

    // The card file holds the guest card, main copy and backup copy alike.
    const QByteArray main = cardStore.block(serial, 52).value_or(QByteArray());
    EXPECT_EQ(main.left(4), QByteArray::fromHex(pcscCards->hotelCode().toLatin1()) + '\x0D');
    EXPECT_EQ(cardStore.block(serial, 48), main);

    ReadCard read(*dm, *pcscCards);
    const ReadOutcome outcome = read.read();
    ASSERT_FALSE(outcome.refusal);
    EXPECT_TRUE(outcome.result.succeeded);
    EXPECT_TRUE(read.listing().guestCard);
    EXPECT_EQ(read.listing().oldCardNumber, written.cardNumber);
    EXPECT_FALSE(read.listing().failed) << read.listing().failure.toStdString();
}

// A reader that hangs (its card process stopped: the service waits on it for good) costs the desk a
// bounded wait: the guest card is refused as no card, nothing is written, and once the reader answers
// again the desk reconnects to it and writes the card.
TEST_F(PcscReaderTest, AReaderThatHangsRefusesTheCardInBoundedTimeAndIsFoundAgainAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(prepareRoom());
    MainWindow window(*dm, *pcscCards);
    window.show();
    const QString serial = cardStore.newCard(CardKind::Classic1K, false);
    ASSERT_TRUE(cardStore.place(serial));
    ASSERT_TRUE(reader->waitForCard(serial));
    const QByteArray before = cardStore.raw(serial);

    reader->freezeCard(true);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(issueGuestCard().status, GuestCardOutcome::Status::Refused);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(cardStore.raw(serial), before);

    reader->freezeCard(false);
    ASSERT_TRUE(reader->waitForCard(serial));
    window.findChild<QAction*>(u"m13"_s)->trigger();
    EXPECT_EQ(window.encoderState(), MainWindow::EncoderState::Connected);
    const GuestCardOutcome written = issueGuestCard();
    EXPECT_EQ(written.status, GuestCardOutcome::Status::Written) << written.text(*dm).toStdString();
}
