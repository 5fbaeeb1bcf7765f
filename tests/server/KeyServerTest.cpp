#include "server/KeyServer.h"
#include "CliFixture.h"
#include "FixedClock.h"
#include "core/Random.h"
#include "core/ops/operators/ApiTokens.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {
struct Answer
{
    int status = 0;
    QJsonObject json;
    QByteArray raw;
};

inline void PrintTo(const Answer& answer, std::ostream* os)
{
    *os << "HTTP " << answer.status << ' ' << answer.raw.toStdString();
}

// Runs the event loop until `done` holds; false when it has not within `capMs`, a cap that only ends
// a test that would otherwise hang, however slow a loaded machine is.
bool eventually(const std::function<bool()>& done, int capMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > capMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

bool closed(const QTcpSocket& socket)
{
    return socket.state() == QAbstractSocket::UnconnectedState;
}

// The status of a raw HTTP answer, 0 for none.
int statusOf(const QByteArray& answer)
{
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

// The demo hotel served by a key server started in this process on a loopback port: encoder "desk1"
// on the installation's virtual cards (a hotel-ready card lies there), "desk2" on a card store of
// its own. The base fixture runs frontdesk-cli on a twin installation, for comparing.
class KeyServerTest : public CliFixture
{
protected:
    static constexpr const char* kSecondSerial = "0A0B0C0D";

    void SetUp() override
    {
        config.port = 0;
        config.cardWaitSeconds = 5;
        CliFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(served.ok()) << served.error().toStdString();
        ASSERT_EQ(servedStore.newCard(CardKind::Classic1K, false, {}, QString::fromLatin1(kSerial)),
                  QString::fromLatin1(kSerial));
        ASSERT_TRUE(servedStore.place(QString::fromLatin1(kSerial)));
        ASSERT_EQ(secondStore.newCard(CardKind::Classic1K, false, {}, QString::fromLatin1(kSecondSerial)),
                  QString::fromLatin1(kSecondSerial));
        ASSERT_TRUE(secondStore.place(QString::fromLatin1(kSecondSerial)));
        // The token's operator, and the same operator for the command line's runs.
        served.addOperator(u"7"_s, u"Pms"_s, u"pms-password-7"_s, {u"F2"_s, u"F5"_s});
        installation.addOperator(u"7"_s, u"Pms"_s, u"pms-password-7"_s, {u"F2"_s, u"F5"_s});
        served.addOperator(u"8"_s, u"Viewer"_s, u"pms-password-8"_s, {u"F6"_s});
        SeededRandom secrets(99);
        token = ApiTokens::add(served.db(), u"pms"_s, u"7"_s, clock, secrets).token;
        viewerToken = ApiTokens::add(served.db(), u"viewer"_s, u"8"_s, clock, secrets).token;
        ASSERT_FALSE(token.isEmpty());
    }
    void TearDown() override { server.reset(); }

    // The command line run as the token's operator.
    CliRun cliAsPms(const QStringList& arguments) { return cli(arguments, u"7"_s, u"pms-password-7"_s); }

    // Starts the server on the fixture's configuration (loopback, any free port, five seconds' wait
    // for a card unless a test says otherwise); the reason when it does not start.
    QString startError(int latencyMs = 0)
    {
        config.encoders = {EncoderConfig{u"desk1"_s, {{u"SimLatencyMs"_s, QString::number(latencyMs)}}},
                           EncoderConfig{u"desk2"_s,
                                         {{u"SimStore"_s, secondCards.path()},
                                          {u"SimLatencyMs"_s, QString::number(latencyMs)}}}};
        ServerSeams seams;
        seams.clock = &clock;
        // As frontdesk-cli-test: seed 7 for the card numbers and for the secrets, fresh per worker.
        seams.random = [] {
            return std::make_unique<SeededRandom>(7);
        };
        seams.secrets = [] {
            return std::make_unique<SeededRandom>(7);
        };
        seams.responderReleased = [this] {
            if (onResponderReleased)
                onResponderReleased();
        };
        seams.commandDone = [this](const QStringList& command) {
            if (onCommandDone)
                onCommandDone(command);
        };
        server = std::make_unique<KeyServer>(Installation(served.home()), config, seams,
                                             [this](const RequestLog& entry) {
                                                 const std::lock_guard<std::mutex> lock(logMutex);
                                                 log.append(entry);
                                             });
        QString error;
        if (!server->start(&error))
            return error.isEmpty() ? u"not started"_s : error;
        return {};
    }
    void startServer(int latencyMs = 0)
    {
        const QString error = startError(latencyMs);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_EQ(server->ports().size(), 1);
        port = server->ports().first();
    }

    // A connection of the test's own, made without the server's event loop (the kernel accepts it).
    std::unique_ptr<QTcpSocket> connectRaw()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        EXPECT_TRUE(socket->waitForConnected(10000));
        return socket;
    }
    static QByteArray rawRequest(const QByteArray& method, const QByteArray& path, const QByteArray& body,
                                 const QString& bearer)
    {
        return method + ' ' + path + " HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
               bearer.toLatin1() +
               "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }
    // What the server sends on the connection until a whole answer is there or the connection ends.
    static QByteArray rawAnswer(QTcpSocket& socket)
    {
        QByteArray received;
        eventually([&socket, &received] {
            received += socket.readAll();
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray headers = received.left(end).toLower();
                const qsizetype at = headers.indexOf("\r\ncontent-length:");
                const qsizetype length = at < 0
                                             ? 0
                                             : headers.mid(at + 17, headers.indexOf('\r', at + 2) - at - 17)
                                                   .trimmed()
                                                   .toLongLong();
                if (received.size() >= end + 4 + length)
                    return true;
            }
            return closed(socket);
        });
        return received;
    }

    QNetworkReply* send(const QString& action, const QByteArray& body, const QString& bearer)
    {
        QNetworkRequest request(QUrl(u"http://127.0.0.1:%1/api/v1/%2"_s.arg(port).arg(action)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toLatin1());
        return network.post(request, body);
    }
    static Answer wait(QNetworkReply* reply)
    {
        if (!reply->isFinished()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.raw = reply->readAll();
        answer.json = QJsonDocument::fromJson(answer.raw).object();
        reply->deleteLater();
        return answer;
    }
    Answer post(const QString& action, const QJsonObject& body, const QString& bearer)
    {
        return wait(send(action, QJsonDocument(body).toJson(), bearer));
    }
    Answer post(const QString& action, const QJsonObject& body) { return post(action, body, token); }

    QJsonObject newKey(const QString& room = u"101"_s) const
    {
        return QJsonObject{{u"encoder"_s, u"desk1"_s},     {u"building"_s, u"Main"_s},
                           {u"rooms"_s, QJsonArray{room}}, {u"guestName"_s, u"Ann O'Hara"_s},
                           {u"guestId"_s, u"P-100%"_s},    {u"nights"_s, 2}};
    }
    QStringList newKeyArguments() const
    {
        return {u"--json"_s,  u"guest-card"_s, u"new"_s,    u"--building"_s, u"Main"_s,
                u"--rooms"_s, u"101"_s,        u"--name"_s, u"Ann O'Hara"_s, u"--id"_s,
                u"P-100%"_s,  u"--nights"_s,   u"2"_s};
    }

    // The served card, and the rows a card request may change.
    QByteArray servedCard() { return servedStore.raw(QString::fromLatin1(kSerial)); }
    // Without the hotel code, which every card command generates when unset, as the command line does.
    QString servedState()
    {
        return QString::fromLatin1(servedCard().toHex()) + u'\n' + guestRows(served.db(), false);
    }
    // The command line's document as the server answers it: the same, with the action and encoder.
    static QJsonObject withoutServerFields(QJsonObject json)
    {
        json.remove(u"action"_s);
        json.remove(u"encoder"_s);
        return json;
    }
    QList<RequestLog> entries()
    {
        const std::lock_guard<std::mutex> lock(logMutex);
        return log;
    }

    FixedClock clock;
    TestInstallation served{true};
    VirtualCardStore servedStore{served.path(u"cards"_s)};
    QTemporaryDir secondCards;
    VirtualCardStore secondStore{secondCards.path()};
    ServerConfig config;
    std::unique_ptr<KeyServer> server;
    quint16 port = 0;
    QString token;
    QString viewerToken;
    QNetworkAccessManager network;
    std::mutex logMutex;
    QList<RequestLog> log;
    std::function<void()> onResponderReleased;
    std::function<void(const QStringList&)> onCommandDone;
};
} // namespace

TEST_P(KeyServerTest, ANewKeyIsTheCommandLinesCardAndTheRoomIsOccupied)
{
    startServer();
    const Answer answer = post(u"keys/new"_s, newKey());
    ASSERT_EQ(answer.status, 200) << ::testing::PrintToString(answer);

    const CliRun run = cliAsPms(newKeyArguments());
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_EQ(withoutServerFields(answer.json), run.json());
    EXPECT_EQ(answer.json.value(u"action"_s).toString(), u"keys/new"_s);
    EXPECT_EQ(servedCard().toHex(' ').toStdString(), card().toHex(' ').toStdString());
    EXPECT_EQ(guestRows(served.db()), guestRows(db()));
    // The operator of the token is the one recorded.
    EXPECT_EQ(served.db().scalar(u"SELECT Operator FROM IssCardRec"_s).toString(), u"Pms"_s);

    // The board shows the room occupied, as the command line lists it.
    const Answer rooms = post(u"rooms"_s, QJsonObject{{u"building"_s, u"Main"_s}, {u"floor"_s, u"1"_s}});
    ASSERT_EQ(rooms.status, 200) << ::testing::PrintToString(rooms);
    const CliRun listed =
        cliAsPms({u"--json"_s, u"rooms"_s, u"--building"_s, u"Main"_s, u"--floor"_s, u"1"_s});
    EXPECT_EQ(withoutServerFields(rooms.json), listed.json());
    EXPECT_EQ(scalar(u"SELECT room_sta FROM room WHERE building_name = 'Main' AND room_name = '101'"_s),
              served.db().scalar(
                  u"SELECT room_sta FROM room WHERE building_name = 'Main' AND room_name = '101'"_s));

    const Answer registered = post(u"register"_s, QJsonObject{{u"room"_s, u"101"_s}});
    ASSERT_EQ(registered.status, 200) << ::testing::PrintToString(registered);
    EXPECT_EQ(withoutServerFields(registered.json),
              cliAsPms({u"--json"_s, u"blacklist"_s, u"--room"_s, u"101"_s}).json());

    const QList<RequestLog> lines = entries();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.first().tokenName, u"pms"_s);
    EXPECT_EQ(lines.first().encoder, u"desk1"_s);
    for (const RequestLog& line : lines)
        EXPECT_FALSE(line.text().contains(token)) << line.text().toStdString();
}

TEST_P(KeyServerTest, ReadAndEraseAnswerAsTheCommandLineAndFreeTheRoom)
{
    startServer();
    ASSERT_EQ(post(u"keys/new"_s, newKey()).status, 200);
    ASSERT_EQ(cliAsPms(newKeyArguments()).exitCode, 0);

    const Answer read = post(u"cards/read"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}});
    ASSERT_EQ(read.status, 200) << ::testing::PrintToString(read);
    EXPECT_EQ(withoutServerFields(read.json), cliAsPms({u"--json"_s, u"read-card"_s}).json());

    const Answer erased = post(u"cards/erase"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}});
    ASSERT_EQ(erased.status, 200) << ::testing::PrintToString(erased);
    const CliRun cleared = cliAsPms({u"--json"_s, u"clear-card"_s});
    EXPECT_EQ(withoutServerFields(erased.json), cleared.json());
    EXPECT_EQ(servedCard(), card());
    EXPECT_EQ(guestRows(served.db()), guestRows(db()));
    EXPECT_EQ(served.db().scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 0);
}

// New keys queued on one encoder take one card each: the next waits for another card than the one
// the last went on; without one it is refused rather than written over the first guest's key.
TEST_P(KeyServerTest, KeysQueuedOnOneEncoderTakeOneCardEach)
{
    startServer();
    QJsonObject impatient = newKey(u"102"_s);
    impatient.insert(u"waitSeconds"_s, 1);
    QNetworkReply* firstReply = send(u"keys/new"_s, QJsonDocument(newKey(u"101"_s)).toJson(), token);
    QNetworkReply* secondReply = send(u"keys/new"_s, QJsonDocument(impatient).toJson(), token);
    const Answer first = wait(firstReply);
    const Answer second = wait(secondReply);
    ASSERT_EQ(first.status, 200) << ::testing::PrintToString(first);
    EXPECT_EQ(first.json.value(u"serial"_s).toString(), QString::fromLatin1(kSerial));
    EXPECT_EQ(second.status, 409) << ::testing::PrintToString(second);
    EXPECT_TRUE(second.json.value(u"keyInForce"_s).toBool()) << ::testing::PrintToString(second);
    const QString firstNumber = first.json.value(u"cardNumber"_s).toString();
    EXPECT_EQ(
        post(u"cards/read"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}}).json.value(u"cardNumber"_s).toString(),
        firstNumber);

    // The next guest's card is laid while the request waits: the key goes on it.
    const QString next = u"0E0E0E0E"_s;
    QNetworkReply* thirdReply = send(u"keys/new"_s, QJsonDocument(newKey(u"103"_s)).toJson(), token);
    QTimer::singleShot(300, [this, next] {
        servedStore.newCard(CardKind::Classic1K, false, {}, next);
        servedStore.place(next);
    });
    const Answer third = wait(thirdReply);
    ASSERT_EQ(third.status, 200) << ::testing::PrintToString(third);
    EXPECT_EQ(third.json.value(u"serial"_s).toString(), next);
    EXPECT_EQ(served.db().scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 2);
    EXPECT_EQ(
        served.db().scalar(u"SELECT count(*) FROM blacklist WHERE Black_CardNo=?"_s, {firstNumber}).toInt(),
        1);
}

// Another guest's card laid on the encoder after any step of a two-step action is never written: the
// action ends 409 at the next step, and the other guest's card and rows are as they were.
TEST_P(KeyServerTest, ACardSwappedBetweenTheStepsOfAnActionIsNotWrittenOver)
{
    startServer();
    const QString other = u"0F0F0F0F"_s;
    // The other guest's key, on a card of their own.
    ASSERT_EQ(servedStore.newCard(CardKind::Classic1K, false, {}, other), other);
    ASSERT_TRUE(servedStore.place(other));
    QJsonObject theirs = newKey(u"102"_s);
    theirs.insert(u"guestName"_s, u"Other Guest"_s);
    ASSERT_EQ(post(u"keys/new"_s, theirs).status, 200);
    const QByteArray theirCard = servedStore.raw(other);
    ASSERT_TRUE(servedStore.place(QString::fromLatin1(kSerial)));
    const Answer ours = post(u"keys/new"_s, newKey(u"101"_s));
    ASSERT_EQ(ours.status, 200) << ::testing::PrintToString(ours);
    const QString rows = guestRows(served.db(), false);

    struct Case
    {
        const char* action;
        QJsonObject body;
        const char* swapAfter; // the command after which the other card is laid
    };
    const Case cases[] = {
        {"stays/modify", {{u"encoder"_s, u"desk1"_s}, {u"nights"_s, 3}}, "read-card"},
        {"rooms/move", {{u"encoder"_s, u"desk1"_s}, {u"rooms"_s, QJsonArray{u"103"_s}}}, "read-card"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        ASSERT_TRUE(servedStore.place(QString::fromLatin1(kSerial)));
        onCommandDone = [this, &c, other](const QStringList& command) {
            if (command.value(0) == QLatin1String(c.swapAfter))
                servedStore.place(other);
        };
        const Answer answer = post(QString::fromLatin1(c.action), c.body);
        onCommandDone = {};
        EXPECT_EQ(answer.status, 409) << ::testing::PrintToString(answer);
        EXPECT_TRUE(servedStore.raw(other) == theirCard) << "the other guest's card was written";
        EXPECT_EQ(guestRows(served.db(), false), rows);
    }
}

TEST_P(KeyServerTest, AStayIsExtendedOnTheCardTheGuestHolds)
{
    startServer();
    const Answer issued = post(u"keys/new"_s, newKey());
    ASSERT_EQ(issued.status, 200) << ::testing::PrintToString(issued);
    clock.advanceSeconds(3600);

    const Answer modified = post(
        u"stays/modify"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}, {u"checkOut"_s, u"2024-05-15 11:00"_s}});
    ASSERT_EQ(modified.status, 200) << ::testing::PrintToString(modified);
    const QString number = modified.json.value(u"cardNumber"_s).toString();
    EXPECT_EQ(modified.json.value(u"replacedCardNumber"_s).toString(),
              issued.json.value(u"cardNumber"_s).toString());
    // The stay keeps its check-in; the card, the room and the register hold the new check-out.
    EXPECT_EQ(modified.json.value(u"checkIn"_s).toString(), u"2024-05-10T14:30:15"_s);
    EXPECT_EQ(modified.json.value(u"checkOut"_s).toString(), u"2024-05-15T11:00:00"_s);
    Database& db = served.db();
    // Text on SQLite, a timestamp on the server: compared as the time it names.
    EXPECT_EQ(db.scalar(u"SELECT CheckOut FROM room WHERE building_name = 'Main' AND room_name = '101'"_s)
                  .toString()
                  .replace(u'T', u' ')
                  .left(19),
              u"2024-05-15 11:00:00"_s);
    EXPECT_EQ(db.scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 1);
    EXPECT_EQ(db.scalar(u"SELECT Black_CardNo FROM blacklist"_s).toString(), number);
    const Answer read = post(u"cards/read"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}});
    EXPECT_EQ(read.json.value(u"cardNumber"_s).toString(), number);

    // A blank card holds no stay to change: refused, and the card stays blank.
    ASSERT_EQ(post(u"cards/erase"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}}).status, 200);
    const QString blank = servedState();
    const Answer noStay = post(u"stays/modify"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}, {u"nights"_s, 3}});
    EXPECT_EQ(noStay.status, 422) << ::testing::PrintToString(noStay);
    EXPECT_EQ(servedState(), blank);
}

TEST_P(KeyServerTest, AGuestMovesToAnotherRoomWithTheSameCard)
{
    startServer();
    ASSERT_EQ(post(u"keys/new"_s, newKey()).status, 200);
    // A room the hotel does not have is refused before the guest's card is touched.
    const QString before = servedState();
    const Answer nowhere =
        post(u"rooms/move"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}, {u"rooms"_s, QJsonArray{u"999"_s}}});
    EXPECT_EQ(nowhere.status, 422) << ::testing::PrintToString(nowhere);
    EXPECT_EQ(servedState(), before);

    const Answer moved =
        post(u"rooms/move"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}, {u"rooms"_s, QJsonArray{u"102"_s}}});
    ASSERT_EQ(moved.status, 200) << ::testing::PrintToString(moved);
    EXPECT_EQ(moved.json.value(u"rooms"_s).toString(), u"102"_s);
    EXPECT_EQ(moved.json.value(u"movedFrom"_s).toObject().value(u"rooms"_s).toArray(), QJsonArray{u"101"_s});
    EXPECT_EQ(moved.json.value(u"checkOut"_s).toString(), u"2024-05-12T12:00:00"_s);
    Database& db = served.db();
    EXPECT_EQ(
        db.scalar(u"SELECT room_sta FROM room WHERE building_name = 'Main' AND room_name = '101'"_s).toInt(),
        1);
    EXPECT_EQ(
        db.scalar(u"SELECT room_sta FROM room WHERE building_name = 'Main' AND room_name = '102'"_s).toInt(),
        2);
    EXPECT_EQ(db.scalar(u"SELECT UserName FROM room WHERE building_name = 'Main' AND room_name = '102'"_s)
                  .toString(),
              u"Ann O'Hara"_s);
    EXPECT_EQ(db.scalar(u"SELECT Black_RoomName FROM blacklist"_s).toString(), u"102"_s);
    EXPECT_EQ(db.scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 1);
    const Answer read = post(u"cards/read"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}});
    EXPECT_EQ(read.json.value(u"rooms"_s).toString(), u"102"_s);
}

TEST_P(KeyServerTest, RefusalsAnswerAsTheCommandLine)
{
    startServer();
    // No card on the encoder, after a short wait: the command line's no-card failure.
    ASSERT_TRUE(servedStore.remove());
    QJsonObject noWait = newKey();
    noWait.insert(u"waitSeconds"_s, 0);
    const QString before = servedState();
    const Answer noCard = post(u"keys/new"_s, noWait);
    EXPECT_EQ(noCard.status, 409) << ::testing::PrintToString(noCard);
    EXPECT_EQ(noCard.json.value(u"exitCode"_s).toInt(), 4);
    ASSERT_TRUE(store.remove());
    const CliRun cliNoCard = cliAsPms(newKeyArguments());
    EXPECT_EQ(withoutServerFields(noCard.json), cliNoCard.json());
    EXPECT_EQ(servedState(), before);

    // A room the hotel does not have: refused by the same check, with the same text.
    QJsonObject noRoom = newKey(u"999"_s);
    const Answer unknown = post(u"keys/new"_s, noRoom);
    EXPECT_EQ(unknown.status, 422) << ::testing::PrintToString(unknown);
    QStringList arguments = newKeyArguments();
    arguments[6] = u"999"_s;
    EXPECT_EQ(withoutServerFields(unknown.json), cliAsPms(arguments).json());

    // An operator without the right: 403 with the windows' text.
    const Answer forbidden = post(u"keys/new"_s, newKey(), viewerToken);
    EXPECT_EQ(forbidden.status, 403) << ::testing::PrintToString(forbidden);
    EXPECT_EQ(forbidden.json.value(u"messages"_s).toArray().last().toString(),
              text(TextKey{"Message", "Msg34"}));
    EXPECT_EQ(servedState(), before);
}

TEST_P(KeyServerTest, AKeyRequestWaitsForTheCard)
{
    startServer();
    ASSERT_TRUE(servedStore.remove());
    QNetworkReply* pending = send(u"keys/new"_s, QJsonDocument(newKey()).toJson(), token);
    // The guest's card comes a moment after the request.
    QTimer::singleShot(400, [this] { servedStore.place(QString::fromLatin1(kSerial)); });
    const Answer answer = wait(pending);
    ASSERT_EQ(answer.status, 200) << ::testing::PrintToString(answer);
    EXPECT_TRUE(answer.json.value(u"cardWritten"_s).toBool());
    EXPECT_EQ(served.db()
                  .scalar(u"SELECT room_sta FROM room WHERE building_name = 'Main' AND room_name = '101'"_s)
                  .toInt(),
              2);
}

TEST_P(KeyServerTest, MalformedOrUnauthorisedRequestsAreRefusedWithoutEffect)
{
    config.maxBodyBytes = 4096;
    startServer();
    const QByteArray good = QJsonDocument(newKey()).toJson();
    QJsonObject unknownField = newKey();
    unknownField.insert(u"colour"_s, u"red"_s);
    QJsonObject wrongType = newKey();
    wrongType.insert(u"nights"_s, u"two"_s);
    QJsonObject missing = newKey();
    missing.remove(u"guestName"_s);
    QJsonObject commaRoom = newKey();
    commaRoom.insert(u"rooms"_s, QJsonArray{u"101,102"_s});
    QJsonObject dashes = newKey();
    dashes.insert(u"guestName"_s, u"--nights=9"_s);
    dashes.insert(u"building"_s, u"--building=Main"_s);
    QJsonObject noEncoder = newKey();
    noEncoder.insert(u"encoder"_s, u"desk9"_s);
    struct Case
    {
        const char* what;
        QString action;
        QByteArray body;
        QString bearer;
        int status;
    };
    const QString revokedToken = token;
    const QList<Case> cases{
        {"no token", u"keys/new"_s, good, QString(), 401},
        {"a wrong token", u"keys/new"_s, good, token + u"x"_s, 401},
        {"a token of another form", u"keys/new"_s, good, u"Basic abc"_s, 401},
        {"bad JSON", u"keys/new"_s, "{\"encoder\": \"desk1\",", token, 400},
        {"not an object", u"keys/new"_s, "[1, 2]", token, 400},
        {"an unknown field", u"keys/new"_s, QJsonDocument(unknownField).toJson(), token, 400},
        {"a wrong type", u"keys/new"_s, QJsonDocument(wrongType).toJson(), token, 400},
        {"a missing field", u"keys/new"_s, QJsonDocument(missing).toJson(), token, 400},
        {"a room with a comma", u"keys/new"_s, QJsonDocument(commaRoom).toJson(), token, 400},
        {"values that look like options", u"keys/new"_s, QJsonDocument(dashes).toJson(), token, 422},
        {"an unknown encoder", u"keys/new"_s, QJsonDocument(noEncoder).toJson(), token, 404},
        {"an unknown action", u"keys/forge"_s, good, token, 404},
        {"a body over the limit", u"keys/new"_s, QByteArray(5000, ' ') + good, token, 413},
    };
    const QString before = servedState();
    for (const Case& c : cases) {
        const Answer answer = wait(send(c.action, c.body, c.bearer));
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << ::testing::PrintToString(answer);
        EXPECT_FALSE(answer.json.value(u"ok"_s).toBool(true)) << c.what;
    }
    EXPECT_EQ(servedState(), before);
    for (const RequestLog& entry : entries())
        EXPECT_FALSE(entry.text().contains(token)) << entry.text().toStdString();
}

TEST_P(KeyServerTest, AnOversizedBodyIsCutOffBeforeItIsGathered)
{
    config.maxBodyBytes = 1024;
    startServer();
    // A client that announces and sends far more than the limit, without waiting for an answer.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    ASSERT_TRUE(socket.waitForConnected(5000));
    const QByteArray body(4 * 1024 * 1024, 'x');
    socket.write("POST /api/v1/rooms HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                 token.toLatin1() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
    socket.write(body);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
        QCoreApplication::processEvents();
    }
    answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(200).toStdString();
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
}

TEST_P(KeyServerTest, TokensMadeAndRevokedByTheCommandLine)
{
    home = served.home();
    const CliRun added = cli({u"--json"_s, u"api-tokens"_s, u"add"_s, u"front office"_s, u"--for"_s, u"7"_s});
    ASSERT_EQ(added.exitCode, 0) << ::testing::PrintToString(added);
    const QString issued = added.json().value(u"token"_s).toString();
    ASSERT_TRUE(issued.startsWith(u"fdk_"_s));
    // Only its hash is kept.
    EXPECT_EQ(served.db().scalar(u"SELECT count(*) FROM api_tokens WHERE token_hash = ?"_s, {issued}).toInt(),
              0);
    EXPECT_EQ(served.db()
                  .scalar(u"SELECT token_hash FROM api_tokens WHERE token_name = 'front office'"_s)
                  .toString(),
              ApiTokens::tokenHash(issued));
    EXPECT_EQ(cli({u"api-tokens"_s, u"add"_s, u"front office"_s, u"--for"_s, u"7"_s}).exitCode, 3);
    EXPECT_EQ(cli({u"api-tokens"_s, u"add"_s, u"ghost"_s, u"--for"_s, u"99"_s}).exitCode, 3);
    // Only an operator who may change the settings makes tokens.
    EXPECT_EQ(cli({u"api-tokens"_s, u"list"_s}, u"7"_s, u"pms-password-7"_s).exitCode, 3);

    startServer();
    EXPECT_EQ(post(u"rooms"_s, {}, issued).status, 200);
    const CliRun revoked = cli({u"api-tokens"_s, u"revoke"_s, u"front office"_s});
    ASSERT_EQ(revoked.exitCode, 0) << ::testing::PrintToString(revoked);
    EXPECT_EQ(post(u"rooms"_s, {}, issued).status, 401);
    EXPECT_EQ(cli({u"api-tokens"_s, u"revoke"_s, u"front office"_s}).exitCode, 3);
    const QJsonArray listed =
        cli({u"--json"_s, u"api-tokens"_s, u"list"_s}).json().value(u"tokens"_s).toArray();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed.at(0).toObject().value(u"name"_s).toString(), u"front office"_s);
    EXPECT_FALSE(listed.at(0).toObject().value(u"revoked"_s).isNull());
    EXPECT_TRUE(listed.at(1).toObject().value(u"revoked"_s).isNull());
}

TEST_P(KeyServerTest, EncodersRunInParallelAndEachOneInTurn)
{
    // Slow encoders, so that a request takes long enough to be seen overlapping.
    startServer(15);
    QList<QNetworkReply*> replies{
        send(u"cards/read"_s, R"({"encoder": "desk1"})", token),
        send(u"cards/read"_s, R"({"encoder": "desk1"})", token),
        send(u"cards/read"_s, R"({"encoder": "desk2"})", token),
    };
    for (QNetworkReply* reply : replies) {
        const Answer answer = wait(reply);
        // Blank cards: read, listed as blank.
        EXPECT_EQ(answer.status, 200) << ::testing::PrintToString(answer);
    }
    QList<RequestLog> desk1;
    QList<RequestLog> desk2;
    for (const RequestLog& entry : entries())
        (entry.encoder == u"desk1"_s ? desk1 : desk2).append(entry);
    ASSERT_EQ(desk1.size(), 2);
    ASSERT_EQ(desk2.size(), 1);
    std::sort(desk1.begin(), desk1.end(),
              [](const RequestLog& a, const RequestLog& b) { return a.started < b.started; });
    // One encoder: the second request began after the first had ended.
    EXPECT_GE(desk1.at(1).started, desk1.at(0).finished - std::chrono::milliseconds(50));
    // Two encoders: desk2's request ran while one of desk1's did.
    const auto overlaps = [](const RequestLog& a, const RequestLog& b) {
        return a.started < b.finished && b.started < a.finished;
    };
    EXPECT_TRUE(overlaps(desk2.first(), desk1.at(0)) || overlaps(desk2.first(), desk1.at(1)));
}

// Qt's responder must be let go on its socket's thread: a request answered by the desk's worker or an
// encoder's is let go on this thread (the event loop's), before its log line is written, never with
// the worker's task on the worker's thread.
TEST_P(KeyServerTest, AWorkersAnswerIsLetGoOnTheSocketsThread)
{
    struct Release
    {
        QThread* thread;
        qsizetype logged; // log lines written before it
    };
    // Shared with the watch, which a responder kept elsewhere would call after this test.
    const auto releases = std::make_shared<QList<Release>>();
    onResponderReleased = [this, releases] {
        const std::lock_guard<std::mutex> lock(logMutex);
        releases->append({QThread::currentThread(), log.size()});
    };
    startServer();
    const Answer rooms = post(u"rooms"_s, {});
    ASSERT_EQ(rooms.status, 200) << ::testing::PrintToString(rooms);
    const Answer read = post(u"cards/read"_s, QJsonObject{{u"encoder"_s, u"desk1"_s}});
    ASSERT_EQ(read.status, 200) << ::testing::PrintToString(read);

    const std::lock_guard<std::mutex> lock(logMutex);
    ASSERT_EQ(log.size(), 2);
    ASSERT_EQ(releases->size(), 2);
    for (qsizetype i = 0; i < releases->size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(releases->at(i).thread, QThread::currentThread());
        EXPECT_EQ(releases->at(i).logged, i);
    }
}

TEST_P(KeyServerTest, WithACertificateTheServerSpeaksOnlyHttps)
{
    // A certificate for 127.0.0.1 made for this test.
    QProcess openssl;
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"2"_s,
                   u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                   u"-keyout"_s, served.path(u"server.key"_s), u"-out"_s, served.path(u"server.pem"_s)});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    config.certificate = u"server.pem"_s;
    config.privateKey = served.path(u"server.key"_s);
    // A key its group may read is refused, with what to do about it.
    const QByteArray keyFile = QFile::encodeName(served.path(u"server.key"_s));
    ASSERT_EQ(::chmod(keyFile.constData(), 0640), 0);
    const QString refused = startError();
    EXPECT_TRUE(refused.contains(u"server.key"_s) && refused.contains(u"0600"_s)) << refused.toStdString();
    ASSERT_EQ(::chmod(keyFile.constData(), 0600), 0);
    startServer();

    const QList<QSslCertificate> trusted = QSslCertificate::fromPath(served.path(u"server.pem"_s));
    ASSERT_EQ(trusted.size(), 1);
    QNetworkRequest request(QUrl(u"https://127.0.0.1:%1/api/v1/rooms"_s.arg(port)));
    request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(trusted);
    request.setSslConfiguration(tls);
    const Answer secure = wait(network.post(request, "{}"));
    EXPECT_EQ(secure.status, 200) << ::testing::PrintToString(secure);
    EXPECT_EQ(secure.json.value(u"command"_s).toString(), u"rooms"_s);

    // Plain HTTP on the same port gets no answer.
    const Answer plain = post(u"rooms"_s, {});
    EXPECT_EQ(plain.status, 0) << ::testing::PrintToString(plain);
}

// Beyond loopback without TLS, the server and the program refuse to start and say why.
TEST_P(KeyServerTest, AServerThatWouldBeExposedDoesNotStart)
{
    config.addresses = {QHostAddress(u"0.0.0.0"_s)};
    const QString error = startError();
    EXPECT_TRUE(error.contains(u"0.0.0.0 is not a loopback address"_s)) << error.toStdString();
    EXPECT_TRUE(server->ports().isEmpty());

    const QString configFile = served.path(u"server.json"_s);
    QFile file(configFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"listen": ["0.0.0.0"], "port": 0})");
    file.close();
    QProcess program;
    program.start(QStringLiteral(FRONTDESK_SERVER_EXE),
                  {u"--home"_s, served.home(), u"--config"_s, configFile});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().contains("0.0.0.0 is not a loopback address"));
}

TEST_P(KeyServerTest, AnIdleConnectionIsClosedAfterTheIdleTime)
{
    config.idleSeconds = 1;
    startServer();
    struct Case
    {
        const char* what;
        QByteArray sent;
    };
    const QList<Case> cases{
        {"nothing sent", {}},
        {"a request cut short",
         "POST /api/v1/rooms HTTP/1.1\r\nHost: localhost\r\nContent-Length: 40\r\n\r\n{\"bu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QTcpSocket> socket = connectRaw();
        QElapsedTimer timer;
        timer.start();
        socket->write(c.sent);
        ASSERT_TRUE(eventually([&socket] { return closed(*socket); }));
        // Not before its time (a coarse timer may fire a little early).
        EXPECT_GE(timer.elapsed(), 900);
        EXPECT_TRUE(socket->readAll().isEmpty());
    }
}

// A key request may wait for its card far longer than the idle time: its connection is kept until
// the answer is written, and closed once it has been idle after it.
TEST_P(KeyServerTest, AKeyRequestWaitingForItsCardIsNotIdle)
{
    config.idleSeconds = 1;
    config.cardWaitSeconds = 30;
    startServer();
    ASSERT_TRUE(servedStore.remove());
    const std::unique_ptr<QTcpSocket> socket = connectRaw();
    QElapsedTimer timer;
    timer.start();
    socket->write(rawRequest("POST", "/api/v1/keys/new", QJsonDocument(newKey()).toJson(), token));
    bool placed = false;
    QTimer::singleShot(2500, [this, &placed] { placed = servedStore.place(QString::fromLatin1(kSerial)); });
    const QByteArray answer = rawAnswer(*socket);
    EXPECT_TRUE(placed);
    ASSERT_EQ(statusOf(answer), 200) << answer.toStdString();
    EXPECT_GE(timer.elapsed(), 2000);

    ASSERT_TRUE(eventually([&socket] { return closed(*socket); }));
}

// Sockets that never show a token take at most the bound's places, the oldest giving way to the
// newest; a connection whose token was accepted is not among them.
TEST_P(KeyServerTest, IdleSocketsWithoutATokenCannotKeepThePmsOut)
{
    config.maxPendingConnections = 4;
    startServer();
    const std::unique_ptr<QTcpSocket> pms = connectRaw();
    pms->write(rawRequest("POST", "/api/v1/rooms", "{}", token));
    ASSERT_EQ(statusOf(rawAnswer(*pms)), 200);

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 20; ++i)
        idle.push_back(connectRaw());
    const auto open = [&idle] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& socket) { return !closed(*socket); });
    };
    EXPECT_TRUE(eventually([&open] { return open() == 4; }, 10000)) << open() << " idle sockets open";
    EXPECT_FALSE(closed(*idle.back()));

    const Answer fresh = post(u"rooms"_s, {});
    EXPECT_EQ(fresh.status, 200) << ::testing::PrintToString(fresh);
    ASSERT_FALSE(closed(*pms));
    pms->write(rawRequest("POST", "/api/v1/rooms", "{}", token));
    EXPECT_EQ(statusOf(rawAnswer(*pms)), 200);
}

TEST_P(KeyServerTest, AMethodAnActionDoesNotTakeIsAnsweredWithTheOneItTakes)
{
    startServer();
    struct Case
    {
        const char* what;
        QByteArray method;
        QByteArray path;
        int status;
    };
    const QList<Case> cases{
        {"GET on an action", "GET", "/api/v1/rooms", 405},
        {"PUT on a key request", "PUT", "/api/v1/keys/new", 405},
        {"a method Qt's router does not know, on an action", "PROPFIND", "/api/v1/cards/read", 405},
        {"a made-up method, on an action", "FROB", "/api/v1/rooms", 405},
        {"GET on no action", "GET", "/api/v1/keys/forge", 404},
        {"a method Qt's router does not know, on no action", "PROPFIND", "/index.html", 404},
    };
    const QString before = servedState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QTcpSocket> socket = connectRaw();
        socket->write(rawRequest(c.method, c.path, R"({"encoder": "desk1"})", token));
        const QByteArray answer = rawAnswer(*socket);
        EXPECT_EQ(statusOf(answer), c.status) << answer.toStdString();
        const QByteArray headers = answer.left(answer.indexOf("\r\n\r\n") + 2).toLower();
        EXPECT_EQ(headers.contains("\r\nallow: post\r\n"), c.status == 405) << answer.toStdString();
    }
    EXPECT_EQ(servedState(), before);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

FRONTDESK_ON_BOTH_BACKENDS(KeyServerTest);
