#pragma once

#include "core/card/CardCodecs.h"

// Where the function cards keep their values: card image positions and the blocks written directly,
// shared by the writers and the tests that read the cards back. Every image position not named holds
// 00; 44 to 47 keep the format tag.
namespace FunctionCardLayout {

inline constexpr int HotelCode = 0; // 0 to 2
inline constexpr int TypeCode = 3;

// Lock setting card (0A).
namespace LockSetting {
inline constexpr int Target = 4;   // 01 room, 02 public door, 04 VIP access, 08 group
inline constexpr int Building = 5; // the building address, or the VIP option code
inline constexpr int Floor = 6;
inline constexpr int Room = 7;
inline constexpr int Kind = 15; // room lock kind, public door scope, or group address
inline constexpr CardCodecs::DateTimePositions Now{8, 9, 10, 14, 13, 12, 11};
inline constexpr int NumberFirst = 16;
inline constexpr int NumberLast = 18;
} // namespace LockSetting

// Clock card (0B).
namespace Clock {
inline constexpr CardCodecs::DateTimePositions Set{4, 5, 6, 10, 9, 8, 7};
inline constexpr int NumberFirst = 12;
inline constexpr int NumberLast = 14;
} // namespace Clock

// The 0C function card, the test, version and power-only cards.
namespace Plain {
inline constexpr int NumberFirst = 4;
inline constexpr int NumberLast = 6;
inline constexpr int Subtype = 7; // 02 on the 0C function card
} // namespace Plain

// Time-block card (77): minutes then hours (BCD) of the block's start and end.
namespace TimeBlock {
inline constexpr int From = 8;
inline constexpr int To = 10;
inline constexpr int NumberFirst = 16;
inline constexpr int NumberLast = 18;
} // namespace TimeBlock

// Record card (0F), written block by block.
namespace Record {
inline constexpr int MainSector = 13;
inline constexpr int BackupSector = 12;
inline constexpr int StatusSector = 39;
inline constexpr int MainHeader = 52;
inline constexpr int MainClear = 53;
inline constexpr int BackupHeader = 48;
inline constexpr int BackupClear = 49;
inline constexpr int Status = 254; // the lock's record status block
inline constexpr int MaxDataNumber = 15;
} // namespace Record

// Authorization card: AA, the hotel code, BB, eleven bytes 00 in blocks 52 and 48.
namespace Authorization {
inline constexpr int MainBlock = 52;
inline constexpr int BackupBlock = 48;
} // namespace Authorization

// Channel card (84) of an elevator controller.
namespace Channel {
inline constexpr int Building = 5;
inline constexpr CardCodecs::DateTimePositions Now{8, 9, 10, 14, 13, 12, 11};
inline constexpr int Scope = 15; // 03
inline constexpr int NumberFirst = 16;
inline constexpr int NumberLast = 18;
inline constexpr int Sector = 32;
inline constexpr int FirstBlock = 128; // channels 1-16, then 17-32, 33-48, 49-64
inline constexpr int Count = 64;
inline constexpr int PerBlock = 16;
} // namespace Channel

} // namespace FunctionCardLayout
