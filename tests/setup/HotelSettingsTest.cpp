#include "core/ops/hotel/HotelSettings.h"
#include "DeskFixture.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/TMyXml.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
class HotelSettingsTest : public DeskFixture
{
protected:
    HotelSettingsTest() : DeskFixture(false, 1) {}
    // The file as the next start reads it.
    QString onDisk(const QString& file, const QString& section, const QString& key)
    {
        auto store = TMyXml::Create(installation.path(file), file.startsWith(u"Lang/"_s));
        return store ? store->GetXmlText(section, key) : u"<unreadable>"_s;
    }
};
} // namespace

TEST_P(HotelSettingsTest, EachSettingIsWrittenToTheFileAtOnceAndOnlyTheFourAreTaken)
{
    const QList<std::pair<QString, QString>> values = {
        {ConfigKeys::HotelNm, u" Hotel \"Sea & Sun\" "_s},
        {ConfigKeys::DateFormat, u"dd.mm.yyyy"_s},
        {ConfigKeys::CheckOutTime, u"11:30"_s},
        {ConfigKeys::DbasePth, u"postgresql://desk@db.example/hotel"_s},
    };
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_TRUE(HotelSettings::setSetting(dm->stores(), key, value));
        EXPECT_EQ(onDisk(u"config.xml"_s, {}, key), value.trimmed());
    }
    // The open database and the date pattern read at start stay as they were until the next start.
    EXPECT_NE(dm->session().databasePath, u"postgresql://desk@db.example/hotel"_s);
    EXPECT_NE(dm->session().datePattern, u"dd.mm.yyyy"_s);

    const QString mainKey = onDisk(u"config.xml"_s, {}, ConfigKeys::MainKey);
    EXPECT_FALSE(HotelSettings::setSetting(dm->stores(), ConfigKeys::MainKey, u"000000000000"_s));
    EXPECT_EQ(onDisk(u"config.xml"_s, {}, ConfigKeys::MainKey), mainKey);
}

TEST_P(HotelSettingsTest, OnlyNamesTwoToSevenAreRenamedAndOnlyInTheCurrentLanguage)
{
    const QStringList before = HotelSettings::vipAccessEntries(dm->stores());
    ASSERT_EQ(before.size(), 8);
    EXPECT_TRUE(before.first().startsWith(u"1. "_s));
    const QString chinese3 = onDisk(u"Lang/Chinese.xml"_s, u"CheckBox"_s, u"CheckBox3"_s);

    struct Case
    {
        int n;
        bool renamed;
    };
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}, Case{7, true}, Case{8, false},
                         Case{0, false}, Case{9, false}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(HotelSettings::vipAccessEditable(c.n), c.renamed);
        EXPECT_EQ(HotelSettings::renameVipAccess(dm->stores(), c.n, u"Room "_s + QString::number(c.n)),
                  c.renamed);
    }
    ASSERT_TRUE(HotelSettings::renameVipAccess(dm->stores(), 3, u" Gym "_s));
    const QStringList after = HotelSettings::vipAccessEntries(dm->stores());
    EXPECT_EQ(after.at(2), u"3. Gym"_s);
    EXPECT_EQ(after.first(), before.first());
    EXPECT_EQ(after.last(), before.last());
    EXPECT_EQ(onDisk(u"Lang/English.xml"_s, u"CheckBox"_s, u"CheckBox3"_s), u"Gym"_s);

    // The other language keeps its own name; switching to it shows that one.
    EXPECT_EQ(onDisk(u"Lang/Chinese.xml"_s, u"CheckBox"_s, u"CheckBox3"_s), chinese3);
    ASSERT_TRUE(dm->stores().SwitchLanguage(u"Chinese"_s));
    EXPECT_EQ(HotelSettings::vipAccessEntries(dm->stores()).at(2), u"3. "_s + chinese3);
}

// A save killed at any moment leaves a file that reads, with either the old or the new value: the
// next start never meets half a configuration.
TEST_P(HotelSettingsTest, ASaveKilledAtAnyMomentLeavesAWholeFile)
{
    const QString file = installation.path(u"config.xml"_s);
    const QString longName = QString(4000, u'x');
    const QString initial = onDisk(u"config.xml"_s, {}, ConfigKeys::HotelNm);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto store = TMyXml::Create(file, false);
            for (int i = 0;; ++i)
                store->SetXmlText({}, ConfigKeys::HotelNm, i % 2 ? longName : u"short"_s);
        }
        // Kill it at a different moment of its saves each round.
        ::usleep(static_cast<useconds_t>(3000 + round * 1700));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const QString name = onDisk(u"config.xml"_s, {}, ConfigKeys::HotelNm);
        EXPECT_TRUE(name == longName || name == u"short"_s || name == initial) << name.left(40).toStdString();
        EXPECT_FALSE(onDisk(u"config.xml"_s, {}, ConfigKeys::MainKey).isEmpty());
    }
}

FRONTDESK_ON_BOTH_BACKENDS(HotelSettingsTest);
