#include "EncoderFactory.h"

#include "LibEncoder.h"
#include "PcscEncoder.h"
#include "SimEncoder.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/Installation.h"
#include "core/settings/XmlStores.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
// Stands for an encoder that cannot be reached: it never opens and every call fails.
class NoEncoder final : public Encoder
{
public:
    int init(std::int16_t, int) override { return -1; }
    std::int16_t exit(int) override { return 1; }
    std::int16_t beep(int, std::uint16_t) override { return 1; }
    std::int16_t request(int, std::uint8_t, std::uint16_t*) override { return 1; }
    std::int16_t card(int, std::uint8_t, std::uint32_t*) override { return 1; }
    std::int16_t anticoll2(int, std::uint8_t, std::uint32_t*) override { return 1; }
    std::int16_t select2(int, std::uint32_t, std::uint8_t*) override { return 1; }
    std::int16_t loadKeyHex(int, std::uint8_t, std::uint8_t, const QByteArray&) override { return 1; }
    std::int16_t authentication(int, std::uint8_t, std::uint8_t) override { return 1; }
    std::int16_t readHex(int, std::uint8_t, QByteArray*) override { return 1; }
    std::int16_t writeHex(int, std::uint8_t, const QByteArray&) override { return 1; }
};

// Paths in the configuration are taken from the installation folder, never from the working
// directory.
QString installationPath(const Installation& installation, const QString& path)
{
    return QDir(installation.home()).absoluteFilePath(path);
}
} // namespace

QString configuredCardStore(const std::function<QString(const QString&)>& config,
                            const Installation& installation)
{
    const QString store = config(ConfigKeys::SimStore).trimmed();
    return store.isEmpty() ? installation.defaultCardStore() : installationPath(installation, store);
}

std::unique_ptr<Encoder> makeEncoder(const std::function<QString(const QString&)>& config,
                                     const Installation& installation)
{
    const QString backend = config(ConfigKeys::Encoder).trimmed().toLower();
    if (backend.isEmpty() || backend == u"sim"_s) {
        auto encoder = std::make_unique<SimEncoder>(configuredCardStore(config, installation));
        encoder->setLatencyMs(config(ConfigKeys::SimLatencyMs).trimmed().toInt());
        const QString log = config(ConfigKeys::SimLog).trimmed();
        QString error;
        // The encoder still works: a log refused is not a reason to stop issuing keys.
        if (!log.isEmpty() && !encoder->logCallsTo(installationPath(installation, log), &error))
            qWarning("virtual encoder: %s; its calls are not logged", qUtf8Printable(error));
        return encoder;
    }
    if (backend == u"lib"_s) {
        const QString library = config(ConfigKeys::EncoderLib).trimmed();
        if (library.isEmpty())
            return std::make_unique<NoEncoder>();
        // A library in the installation folder is taken from there; any other name is left to the
        // system's library search, as for any shared library.
        const QString local = installationPath(installation, library);
        return std::make_unique<LibEncoder>(QFileInfo::exists(local) ? local : library);
    }
    if (backend == u"pcsc"_s)
        return std::make_unique<PcscEncoder>(config(ConfigKeys::Reader).trimmed());
    return std::make_unique<NoEncoder>();
}

std::unique_ptr<Encoder> makeEncoder(const XmlStores& stores)
{
    return makeEncoder([&stores](const QString& key) { return stores.config(key); }, stores.installation());
}
