#pragma once

#include "DeskFixture.h"
#include "RegisterRows.h"
#include "TestCards.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/read/ReadCard.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

// The demo hotel (buildings Main, address 1, floors 1-4, and Garden, address 2, floors 1-2; rooms
// 101 to 110 on each floor with room addresses 01 to 10; suites 309, 310, 409, 410; the group
// "Poolside(1)", address 1, in Garden), its data module with the administrator logged in (every
// permission), and the virtual encoder with the program's card layer on it.
class ReadFixture : public DeskFixture
{
public:
    ReadFixture() : DeskFixture(true, 3) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DeskFixture::SetUp());
        if (IsSkipped())
            return;
        logInAs(QStringLiteral("1"), QStringLiteral("Administrator"));
        ASSERT_NO_FATAL_FAILURE(openCardLayer());
    }

    CardImage card(std::initializer_list<std::pair<int, const char*>> positions) const
    {
        return TestCards::compose(hotel, positions);
    }
    QString place(const CardImage& image, CardKind kind = CardKind::Classic4K)
    {
        serial = TestCards::place(store, cards, image, kind);
        return serial;
    }
    void setBlock(int block, const QString& hex) { TestCards::setBlock(store, serial, block, hex); }

    // Reads the card on the encoder as the read-card window does.
    CardListing readListing()
    {
        ReadCard reader(*dm, cards);
        outcome = reader.read();
        return reader.listing();
    }

    void addRegisterRow(const QString& cardNo, const QString& staffId, const QString& staffName,
                        const QString& type, const QString& room = {}, const QString& building = {})
    {
        ::addRegisterRow(db(), {cardNo, staffId, staffName, clock.now(), type, room, building, {}, {}});
    }
    int registerRows(const QString& cardNo)
    {
        return dm->db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM blacklist WHERE Black_CardNo=?"), {cardNo})
            .toInt();
    }
    int roomState(const QString& building, const QString& room)
    {
        return dm->db()
            .scalar(QStringLiteral("SELECT room_sta FROM room WHERE building_name=? AND room_name=?"),
                    {building, room})
            .toInt();
    }
    VirtualCardStore store{installation.path(QStringLiteral("cards"))};
    QString serial;
    ReadOutcome outcome;
};

// Listings compared with the files in golden/: one line per listing line, and blanks that end a line
// shown as "␣" so that they survive editors. FRONTDESK_UPDATE_GOLDEN=1 writes the files instead.
inline QString goldenText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1) == u' ')
            --end;
        text += line.left(end) + QString(line.size() - end, QChar(0x2423)) + u'\n';
    }
    return text;
}

inline void expectGolden(const QString& name, const QStringList& lines)
{
    const QString path = QStringLiteral(FRONTDESK_READ_GOLDEN_DIR) + u'/' + name + QStringLiteral(".txt");
    const QString actual = goldenText(lines);
    QFile file(path);
    if (qEnvironmentVariableIsSet("FRONTDESK_UPDATE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly))
        << path.toStdString() << " is missing; run with FRONTDESK_UPDATE_GOLDEN=1";
    EXPECT_EQ(QString::fromUtf8(file.readAll()), actual) << "listing " << name.toStdString();
}
