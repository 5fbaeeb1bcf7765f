#include "core/ops/hotel/HotelSettings.h"
#include "DeskFixture.h"
#include "ForgingTexts.h"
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

// An empty VIP access name, or one that would forge or turn the staff window's boxes and listings, is
// refused and the language file keeps the name it had.
TEST_P(HotelSettingsTest, AnEmptyVipNameOrOneThatCouldForgeAListingIsRefused)
{
    const QString stored = onDisk(u"Lang/English.xml"_s, u"CheckBox"_s, u"CheckBox4"_s);
    QList<std::pair<QString, const char*>> names{{QString(), "Msg17"}, {u"   "_s, "Msg17"}};
    for (const ForgingText& forging : forgingTexts())
        names.append({u"Spa "_s + forging.text, "MsgControlChars"});
    for (const auto& [name, key] : names) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<TextKey> refusal = HotelSettings::vipNameRefusal(name);
        ASSERT_TRUE(refusal);
        EXPECT_STREQ(refusal->key, key);
        EXPECT_FALSE(HotelSettings::renameVipAccess(dm->stores(), 4, name));
        EXPECT_EQ(onDisk(u"Lang/English.xml"_s, u"CheckBox"_s, u"CheckBox4"_s), stored);
    }
    EXPECT_FALSE(HotelSettings::vipNameRefusal(u"Spa & Pool \\ "_s + QChar(0x200D)));
}

// The date pattern is stored only when the program can print dates in it; a refused one leaves the
// pattern the next start reads as it was.
TEST_P(HotelSettingsTest, ADatePatternTheProgramCannotPrintIsRefused)
{
    struct Case
    {
        const char* pattern;
        bool taken;
    };
    const Case cases[] = {
        {"yyyy-mm-dd", true},
        {"dd.mm.yyyy", true},
        {"DD/MM/YY", true},
        {"d mmmm yyyy", true},
        {"dddd d mmm yyyy", true},
        {"", true},
        {"yyyy-mm", false},
        {"mm-dd", false},
        {"yyy-mm-dd", false},
        {"yyyyy-mm-dd", false},
        {"yyyy-mm-dd-dd", false},
        {"yyyy-mmmmm-dd", false},
        {"hh:nn", false},
        {"yyyy-mm-dd ss", false},
        {"yyyy'mm'dd", false},
        {"dd\tmm yyyy", false},
        {"dd.mm.yyyy\u202E", false},
    };
    ASSERT_TRUE(HotelSettings::setSetting(dm->stores(), ConfigKeys::DateFormat, u"dd.mm.yyyy"_s));
    for (const Case& c : cases) {
        const QString pattern = QString::fromUtf8(c.pattern);
        SCOPED_TRACE(pattern.toStdString());
        EXPECT_EQ(!HotelSettings::settingRefusal(ConfigKeys::DateFormat, pattern), c.taken);
        const QString before = onDisk(u"config.xml"_s, {}, ConfigKeys::DateFormat);
        EXPECT_EQ(HotelSettings::setSetting(dm->stores(), ConfigKeys::DateFormat, pattern), c.taken);
        EXPECT_EQ(onDisk(u"config.xml"_s, {}, ConfigKeys::DateFormat), c.taken ? pattern : before);
    }
    // The hotel's name heads every report.
    EXPECT_FALSE(HotelSettings::setSetting(dm->stores(), ConfigKeys::HotelNm, u"Sea\nForged"_s));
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
