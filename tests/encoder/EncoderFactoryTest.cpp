/*
 * Checks that makeEncoder turns configuration text into the right encoder backend and its
 * settings. The local helper wraps a QHash as the lookup function makeEncoder takes, and each test
 * builds an Installation over a temporary home folder. The cases cover the simulated backend as
 * the default and its card store, a relative store path, the library and PC/SC backends, the
 * simulator's latency and call log settings, and unusable backends. An unusable backend still
 * yields an encoder; only its init fails.
 */
#include "core/encoder/EncoderFactory.h"
#include "core/encoder/LibEncoder.h"
#include "core/encoder/PcscEncoder.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/Installation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
std::unique_ptr<Encoder> make(const QHash<QString, QString>& config, const Installation& installation)
{
    // QHash::value returns an empty QString for an absent key, so an empty map stands for a
    // configuration where nothing is set.
    return makeEncoder([&config](const QString& key) { return config.value(key); }, installation);
}
} // namespace

TEST(EncoderFactoryTest, ChoosesTheBackendFromTheConfiguration)
{
    QTemporaryDir home;
    const Installation installation(home.path());

    // With no Encoder key the factory falls back to the simulator, whose store sits at the
    // installation's default card store.
    auto byDefault = make({}, installation);
    auto* sim = dynamic_cast<SimEncoder*>(byDefault.get());
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(sim->store().folder(), installation.defaultCardStore());

    auto relative =
        make({{ConfigKeys::Encoder, u"SIM"_s}, {ConfigKeys::SimStore, u"other/cards"_s}}, installation);
    sim = dynamic_cast<SimEncoder*>(relative.get());
    ASSERT_NE(sim, nullptr);
    // A relative SimStore is resolved against the installation's home folder, not the working
    // directory.
    EXPECT_EQ(sim->store().folder(), QDir(home.path()).absoluteFilePath(u"other/cards"_s));

    auto lib =
        make({{ConfigKeys::Encoder, u"lib"_s}, {ConfigKeys::EncoderLib, QStringLiteral(VIRTUAL_ENCODER_LIB)}},
             installation);
    EXPECT_NE(dynamic_cast<LibEncoder*>(lib.get()), nullptr);

    // Surrounding spaces in both values are trimmed: " PCSC " still selects PC/SC, and the reader
    // name reaches deviceName with a "pcsc:" prefix and no padding.
    auto pcsc = make({{ConfigKeys::Encoder, u" PCSC "_s}, {ConfigKeys::Reader, u" ACME Reader 00 00 "_s}},
                     installation);
    ASSERT_NE(dynamic_cast<PcscEncoder*>(pcsc.get()), nullptr);
    EXPECT_EQ(pcsc->deviceName(), u"pcsc:ACME Reader 00 00"_s);

    // A backend that cannot be had is an encoder that does not open.
    for (const QHash<QString, QString>& config : {QHash<QString, QString>{{ConfigKeys::Encoder, u"usb"_s}},
                                                  QHash<QString, QString>{{ConfigKeys::Encoder, u"lib"_s}}}) {
        // "usb" names no backend, and "lib" without an EncoderLib path has nothing to load. Both
        // still give a non-null encoder, so callers see a negative init rather than a null
        // pointer.
        auto none = make(config, installation);
        ASSERT_NE(none, nullptr);
        EXPECT_LT(none->init(100, 115200), 0);
    }
}

TEST(EncoderFactoryTest, TheSimBackendTakesItsLatency)
{
    QTemporaryDir home;
    auto encoder = make({{ConfigKeys::SimLatencyMs, u"30"_s}}, Installation(home.path()));
    QElapsedTimer timer;
    timer.start();
    encoder->init(100, 115200);
    // Only a lower bound is checked: the 30 ms from SimLatencyMs must be spent inside init, and
    // scheduling may add more.
    EXPECT_GE(timer.elapsed(), 30);
}

// SimLog is taken from the installation folder; a log that cannot be had leaves the encoder working.
TEST(EncoderFactoryTest, TheSimBackendLogsWhereSimLogSays)
{
    QTemporaryDir home;
    auto logged = make({{ConfigKeys::SimLog, u" calls.log "_s}}, Installation(home.path()));
    EXPECT_GT(logged->init(100, 115200), 0);
    QFile log(home.filePath(u"calls.log"_s));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // One line per call: the call name, its arguments, then the result after an arrow, here handle
    // 1 from init.
    EXPECT_EQ(log.readAll(), "dc_init 100 115200 -> 1\n");

    // linked.log names "elsewhere", which does not exist; finding it still absent after init shows
    // the link was not followed.
    ASSERT_TRUE(QFile::link(home.filePath(u"elsewhere"_s), home.filePath(u"linked.log"_s)));
    auto unlogged = make({{ConfigKeys::SimLog, u"linked.log"_s}}, Installation(home.path()));
    EXPECT_GT(unlogged->init(100, 115200), 0);
    EXPECT_FALSE(QFile::exists(home.filePath(u"elsewhere"_s)));
}
