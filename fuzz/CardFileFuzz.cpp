// Feeds any bytes as a virtual card file lying on the virtual encoder: the store lists it or
// refuses it, and the encoder selects it, opens sectors with the hotel's and the factory keys,
// reads and writes blocks, as the card layer would. Byte 0 picks the card's file name (kind and
// serial), byte 1 the sectors tried; the rest is the file's content.

#include "FuzzSupport.h"
#include "core/encoder/SimEncoder.h"
#include "core/encoder/VirtualCardStore.h"

#include <QFile>

#include <array>

using namespace Qt::StringLiterals;

namespace {
const std::array<QString, 4> FileNames = {u"11223344.mfd"_s, u"04A1B2C3D4E5F6.mfu"_s, u"11223344.mfu"_s,
                                          u"zz.mfd"_s};
const std::array<QByteArray, 3> Keys = {"A3C5E7092B4D", "C71B24D8E05F", "FFFFFFFFFFFF"};

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        fuzzFail("cannot write the input file", path);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString folder = fuzzFolder();
    FuzzInput input(data, size);
    const std::uint8_t pick = input.byte();
    const std::uint8_t sectors = input.byte();
    const QString& name = FileNames[pick % FileNames.size()];
    const QString serial = name.left(name.indexOf(u'.'));

    for (const QString& old : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + u'/' + old);
    const QByteArray content = input.rest();
    writeFile(folder + u'/' + name, content);
    // Now and then the placed file names the card with junk around it.
    writeFile(folder + u"/placed"_s, (pick & 0x80) ? content.left(24) : serial.toLatin1());

    SimEncoder encoder(folder);
    VirtualCardStore& store = encoder.store();
    (void)store.serials();
    const std::optional<CardKind> kind = store.kind(serial);
    if (kind && store.raw(serial).size() != VirtualCardStore::dumpSize(*kind))
        fuzzFail("a card listed with a dump of the wrong size");

    const int handle = encoder.init(100, 115200);
    if (handle <= 0)
        return 0;
    std::uint16_t tagType = 0;
    std::uint32_t uid = 0;
    std::uint8_t sak = 0;
    if (encoder.request(handle, 1, &tagType) != 0 || encoder.card(handle, 1, &uid) != 0) {
        encoder.exit(handle);
        return 0;
    }
    encoder.anticoll2(handle, 0, &uid);
    encoder.select2(handle, uid, &sak);
    for (std::uint8_t sector :
         {std::uint8_t(12), std::uint8_t(13), std::uint8_t(14), std::uint8_t(sectors % 40)}) {
        const QByteArray& key = Keys[(sectors >> 6) % Keys.size()];
        encoder.loadKeyHex(handle, 0, sector, key);
        if (encoder.authentication(handle, 0, sector) != 0)
            continue;
        const int first = sector < 32 ? sector * 4 : 128 + (sector - 32) * 16;
        QByteArray hex;
        for (int block = first; block < first + 4 && block < 256; ++block) {
            if (encoder.readHex(handle, static_cast<std::uint8_t>(block), &hex) == 0 && hex.size() != 32)
                fuzzFail("a block read with other than 32 digits", QString::fromLatin1(hex));
        }
        // A write of the data block it has just read: taken or refused as the access bits say.
        if (encoder.readHex(handle, static_cast<std::uint8_t>(first), &hex) == 0)
            encoder.writeHex(handle, static_cast<std::uint8_t>(first), hex);
    }
    // A page card answers pages.
    QByteArray pages;
    encoder.readHex(handle, static_cast<std::uint8_t>(sectors), &pages);
    encoder.exit(handle);
    return 0;
}
