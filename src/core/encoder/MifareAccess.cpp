/*
 * Models Mifare Classic access conditions and the sector layout. Each of a sector's four access
 * groups has a three-bit condition C1C2C3. decode() takes these from trailer bytes 6 to 8 after
 * checking their inverted copies, and encode() builds the bytes back. Two eight-row tables turn a
 * condition into rights, while the layout helpers map block numbers to sectors, trailers and
 * groups.
 */
#include "MifareAccess.h"

using namespace Qt::StringLiterals;

namespace MifareAccess {

namespace {
// Indexed by C1C2C3 read as a binary number (C1 most significant).
constexpr std::array<DataRights, 8> DataTable{{
    {KeyAB, KeyAB, KeyAB, KeyAB}, // 000 transport
    {KeyAB, Never, Never, KeyAB}, // 001 value block, decrement only
    {KeyAB, Never, Never, Never}, // 010 read-only
    {KeyB, KeyB, Never, Never},   // 011
    {KeyAB, KeyB, Never, Never},  // 100
    {KeyB, Never, Never, Never},  // 101
    {KeyAB, KeyB, KeyB, KeyAB},   // 110 value block
    {Never, Never, Never, Never}, // 111
}};

constexpr std::array<TrailerRights, 8> TrailerTable{{
    // key A write, access read, access write, key B read, key B write
    {KeyA, KeyA, Never, KeyA, KeyA},     // 000
    {KeyA, KeyA, KeyA, KeyA, KeyA},      // 001 transport
    {Never, KeyA, Never, KeyA, Never},   // 010
    {KeyB, KeyAB, KeyB, Never, KeyB},    // 011
    {KeyB, KeyAB, Never, Never, KeyB},   // 100
    {Never, KeyAB, KeyB, Never, Never},  // 101
    {Never, KeyAB, Never, Never, Never}, // 110
    {Never, KeyAB, Never, Never, Never}, // 111
}};

// Bit `group` of a C1, C2 or C3 nibble, which holds that bit for all four groups.
int bit(int nibble, int group)
{
    return (nibble >> group) & 1;
}
} // namespace

DataRights dataRights(int condition)
{
    // Masking with 7 keeps any int inside the table, so at() cannot throw; 9 reads row 1.
    return DataTable.at(static_cast<std::size_t>(condition & 7));
}

TrailerRights trailerRights(int condition)
{
    return TrailerTable.at(static_cast<std::size_t>(condition & 7));
}

bool keyBReadable(int trailerCondition)
{
    return trailerRights(trailerCondition).keyBRead != Never;
}

bool allows(Keys keys, KeyType key)
{
    // KeyAB has both bits and allows either key; Never allows neither.
    return (keys & (key == KeyType::A ? KeyA : KeyB)) != 0;
}

std::optional<Conditions> decode(const QByteArray& accessBytes)
{
    if (accessBytes.size() < 3)
        return std::nullopt;
    // Bytes FF 07 80 give C1 = 0, C2 = 0, C3 = 8. Their inverted copies (0, 0, 8) match, and the
    // loop yields {0, 0, 0, 1}, since only group 3 has C3 set.
    const int b6 = static_cast<std::uint8_t>(accessBytes.at(0));
    const int b7 = static_cast<std::uint8_t>(accessBytes.at(1));
    const int b8 = static_cast<std::uint8_t>(accessBytes.at(2));
    const int c1 = b7 >> 4;
    const int c2 = b8 & 0x0F;
    const int c3 = b8 >> 4;
    if ((~b6 & 0x0F) != c1 || ((~b6 >> 4) & 0x0F) != c2 || (~b7 & 0x0F) != c3)
        return std::nullopt;
    Conditions conditions{};
    for (int group = 0; group < 4; ++group)
        conditions.at(static_cast<std::size_t>(group)) =
            bit(c1, group) << 2 | bit(c2, group) << 1 | bit(c3, group);
    return conditions;
}

QByteArray encode(const Conditions& conditions)
{
    int c1 = 0;
    int c2 = 0;
    int c3 = 0;
    for (int group = 0; group < 4; ++group) {
        const int c = conditions.at(static_cast<std::size_t>(group));
        c1 |= ((c >> 2) & 1) << group;
        c2 |= ((c >> 1) & 1) << group;
        c3 |= (c & 1) << group;
    }
    QByteArray bytes(3, '\0');
    // Byte 6 holds inverted C2 high and inverted C1 low, byte 7 holds C1 high and inverted C3 low,
    // and byte 8 holds C3 high and C2 low, as decode() reads them.
    bytes[0] = static_cast<char>((~c2 & 0x0F) << 4 | (~c1 & 0x0F));
    bytes[1] = static_cast<char>(c1 << 4 | (~c3 & 0x0F));
    bytes[2] = static_cast<char>(c3 << 4 | c2);
    return bytes;
}

int sectorOfBlock(int block)
{
    // Block 130 lies past the 128 blocks of sectors 0-31, so it is in sector 32 + 2/16 = 32.
    return block < 128 ? block / 4 : 32 + (block - 128) / 16;
}

int firstBlock(int sector)
{
    return sector < 32 ? 4 * sector : 128 + 16 * (sector - 32);
}

int blocksInSector(int sector)
{
    return sector < 32 ? 4 : 16;
}

int trailerBlock(int sector)
{
    return firstBlock(sector) + blocksInSector(sector) - 1;
}

int groupOfBlock(int block)
{
    const int sector = sectorOfBlock(block);
    const int n = block - firstBlock(sector);
    if (blocksInSector(sector) == 4)
        return n;
    // Block 150 is in sector 33, which starts at block 144, so n = 6 and the group is 6/5 = 1. n =
    // 15 is the trailer, group 3.
    return n == 15 ? 3 : n / 5;
}

QString describeKeys(Keys keys)
{
    switch (keys) {
    case KeyA:
        return u"A"_s;
    case KeyB:
        return u"B"_s;
    case KeyAB:
        return u"A|B"_s;
    case Never:
        break;
    }
    return u"never"_s;
}

QString describeData(int condition)
{
    const DataRights r = dataRights(condition);
    QString text = u"read "_s + describeKeys(r.read) + u", write "_s + describeKeys(r.write);
    // Increment and decrement appear only when some key holds them.
    if (r.increment != Never || r.decrementTransferRestore != Never)
        text += u", increment "_s + describeKeys(r.increment) + u", decrement "_s +
                describeKeys(r.decrementTransferRestore);
    return text;
}

QString describeTrailer(int condition)
{
    const TrailerRights r = trailerRights(condition);
    QString text = u"key A write "_s + describeKeys(r.keyAWrite) + u"; access bits read "_s +
                   describeKeys(r.accessRead) + u", write "_s + describeKeys(r.accessWrite) +
                   u"; key B read "_s + describeKeys(r.keyBRead) + u", write "_s + describeKeys(r.keyBWrite);
    if (keyBReadable(condition))
        text += u" (key B is data, it cannot authenticate)"_s;
    return text;
}

} // namespace MifareAccess
