#include "server/ServerConfig.h"
#include "server/ApiRequest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ServerConfigTest, DefaultsAndAFullConfiguration)
{
    QString error;
    const std::optional<ServerConfig> empty = parseServerConfig("{}", &error);
    ASSERT_TRUE(empty) << error.toStdString();
    EXPECT_EQ(empty->addresses, QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)});
    ASSERT_EQ(empty->encoders.size(), 1);
    EXPECT_EQ(empty->encoders.first().name, u"desk1"_s);
    EXPECT_FALSE(empty->tls());

    const std::optional<ServerConfig> full = parseServerConfig(
        R"({"listen": ["0.0.0.0", "::1"], "port": 9000, "certificate": "c.pem", "key": "k.pem",
            "maxBodyBytes": 2048, "cardWaitSeconds": 10,
            "encoders": [{"name": "desk1"}, {"name": "desk2", "Encoder": "sim", "SimLatencyMs": 5}]})",
        &error);
    ASSERT_TRUE(full) << error.toStdString();
    EXPECT_EQ(full->addresses.size(), 2);
    EXPECT_EQ(full->port, 9000);
    EXPECT_TRUE(full->tls());
    EXPECT_EQ(full->maxBodyBytes, 2048);
    ASSERT_EQ(full->encoders.size(), 2);
    EXPECT_EQ(full->encoders.at(1).settings.value(u"SimLatencyMs"_s), u"5"_s);
}

TEST(ServerConfigTest, MistakesAreRefusedWithTheReason)
{
    const QList<QByteArray> wrong{
        "not json",
        R"({"listen": ["example.org"]})",
        R"({"port": 70000})",
        R"({"certificate": "c.pem"})",
        R"({"encoders": []})",
        R"({"encoders": [{"name": "a"}, {"name": "a"}]})",
        R"({"encoders": [{"Encoder": "sim"}]})",
        R"({"maxBodyBytes": 1.5})",
        R"({"colour": "red"})",
    };
    for (const QByteArray& json : wrong) {
        QString error;
        EXPECT_FALSE(parseServerConfig(json, &error)) << json.toStdString();
        EXPECT_FALSE(error.isEmpty()) << json.toStdString();
    }
}

TEST(ApiRequestTest, AKeyRequestBecomesTheCommandLinesWords)
{
    QString error;
    const std::optional<ApiCall> call =
        parseApiCall(u"keys/new"_s,
                     R"({"encoder": "desk2", "building": "Main", "rooms": ["101", "102"], "guestName": "A",
            "guestId": "1", "checkOut": "2024-05-12 11:00", "vip": [1, 3], "subRooms": ["A"],
            "floors": [2], "replace": "00ABCD", "waitSeconds": 3})",
                     &error);
    ASSERT_TRUE(call) << error.toStdString();
    EXPECT_EQ(call->encoder, u"desk2"_s);
    EXPECT_TRUE(call->needsCard);
    EXPECT_EQ(call->waitSeconds, 3);
    EXPECT_EQ(call->arguments,
              QStringList({u"guest-card"_s, u"new"_s, u"--building=Main"_s, u"--checkout=2024-05-12 11:00"_s,
                           u"--floors=2"_s, u"--id=1"_s, u"--name=A"_s, u"--replace=00ABCD"_s,
                           u"--rooms=101,102"_s, u"--subroom=A"_s, u"--vip=1,3"_s}));
    // A duplicate replaces nothing; the listings take no encoder.
    EXPECT_FALSE(
        parseApiCall(u"keys/duplicate"_s,
                     R"({"encoder": "d", "building": "M", "rooms": ["1"], "guestName": "A", "guestId": "1",
                                  "replace": "00ABCD"})",
                     &error));
    EXPECT_FALSE(parseApiCall(u"rooms"_s, R"({"encoder": "desk1"})", &error));
    EXPECT_FALSE(parseApiCall(u"keys/new"_s, R"({"encoder": "d", "building": "M", "rooms": ["1"],
                                                 "guestName": "A", "guestId": "1", "nights": 1.5})",
                              &error));
}
