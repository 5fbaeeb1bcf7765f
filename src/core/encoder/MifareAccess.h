#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The access conditions of a Mifare Classic sector trailer and the sector layout of 1K and 4K cards,
// exactly as the card enforces them.
namespace MifareAccess {

// Which keys a right is granted to.
enum Keys : std::uint8_t
{
    Never = 0,
    KeyA = 1,
    KeyB = 2,
    KeyAB = 3
};

enum class KeyType
{
    A,
    B
};

// Rights on a data block for its C1C2C3 (value counts C1 as 4, C2 as 2, C3 as 1).
struct DataRights
{
    Keys read;
    Keys write;
    Keys increment;
    Keys decrementTransferRestore;
};

// Rights on the parts of the sector trailer for its C1C2C3. Key A is never readable.
struct TrailerRights
{
    Keys keyAWrite;
    Keys accessRead;
    Keys accessWrite;
    Keys keyBRead;
    Keys keyBWrite;
};

DataRights dataRights(int condition);
TrailerRights trailerRights(int condition);
// Key B readable means key B is data and cannot authenticate.
bool keyBReadable(int trailerCondition);
bool allows(Keys keys, KeyType key);

// C1C2C3 of the four groups: 0..2 the data groups, 3 the trailer.
using Conditions = std::array<int, 4>;

// Bytes 6, 7, 8 of a trailer (at least three bytes). Empty when an inverted copy does not match: the
// card then treats the sector as blocked for good.
std::optional<Conditions> decode(const QByteArray& accessBytes);
// The three access bytes of the conditions.
QByteArray encode(const Conditions& conditions);

// Sector layout: sectors 0-31 have 4 blocks, sectors 32-39 (4K) have 16.
int sectorOfBlock(int block);
int firstBlock(int sector);
int blocksInSector(int sector);
int trailerBlock(int sector);
// The access group (0..3) that covers block n of its sector: in 16-block sectors one group covers
// blocks 0-4, 5-9 and 10-14.
int groupOfBlock(int block);

// Rights in words, as a technician reads them: "read A|B, write never".
QString describeData(int condition);
QString describeTrailer(int condition);
QString describeKeys(Keys keys);

} // namespace MifareAccess
