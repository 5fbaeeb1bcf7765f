#pragma once

#include "core/card/FunctionCardLayout.h"

// A record card as a lock leaves it: the header the lock fills, the lock kind block, the record
// status block and the ring of opening records in sectors 32 to 39. Shared by the lock that fills
// the card and the collection that reads it. The card as the desk writes it is FunctionCardLayout.
namespace RecordCardLayout {

namespace Written = FunctionCardLayout::Record;

// Block 254: the low half of its last byte is 1 when the lock put the header in sector 12.
inline constexpr int StatusSector = Written::StatusSector;
inline constexpr int StatusBlock = Written::Status;
inline constexpr int StatusByte = 15;
inline constexpr int HeaderInBackup = 1;

// The header block (52, or 48) and the block after it, which carries the lock kind in byte 0.
inline constexpr int MainSector = Written::MainSector;
inline constexpr int BackupSector = Written::BackupSector;
inline constexpr int MainHeader = Written::MainHeader;
inline constexpr int MainKind = Written::MainClear;
inline constexpr int BackupHeader = Written::BackupHeader;
inline constexpr int BackupKind = Written::BackupClear;

// Header bytes. Byte 4 is 00 on a card straight from the desk and 02 once a lock filled it.
inline constexpr int Filled = 4;
inline constexpr int FilledMark = 0x02;
inline constexpr int Floor = 5;
inline constexpr int Room = 6;
inline constexpr int Building = 7;
inline constexpr int RingStart = 8; // the slot of the newest record, 1 to 210
inline constexpr int KindByte = 0;  // of the lock kind block

// The record area: the 15 data blocks of each sector 32 to 39, in sector order; its first 1890
// bytes are 210 slots of 9 bytes.
inline constexpr int FirstSector = 32;
inline constexpr int LastSector = 39;
inline constexpr int BlocksPerSector = 15;
inline constexpr int Blocks = BlocksPerSector * (LastSector - FirstSector + 1);
constexpr int firstBlock(int sector)
{
    return 128 + 16 * (sector - FirstSector);
}

inline constexpr int Slots = 210;
inline constexpr int SlotBytes = 9;

// Bytes of a slot. Times are BCD; a slot of nine bytes 00 is empty.
namespace Slot {
inline constexpr int CardType = 0;
inline constexpr int CardNumber = 1; // 1 to 3
inline constexpr int Minute = 4;
inline constexpr int Hour = 5;
inline constexpr int Day = 6;
inline constexpr int Month = 7;
inline constexpr int Year = 8;
// Set in the month byte of an attempt the lock refused.
inline constexpr int RefusedMark = 0x80;
} // namespace Slot

// Lock kind codes, byte 0 of the lock kind block.
namespace Kind {
inline constexpr int StandardRoom = 0x00;
inline constexpr int HotelDoor = 0x01;    // a public door of the whole hotel
inline constexpr int BuildingDoor = 0x02; // a public door of one building
inline constexpr int FloorDoor = 0x03;    // a public door of one floor
inline constexpr int FirstVip = 0x04;     // VIP access doors 1 (04) to 7 (0A)
inline constexpr int LastVip = 0x0A;
inline constexpr int SuiteDoor = 0x0D;
inline constexpr int FirstSubRoom = 0x0E; // sub-rooms A (0E) to D (11)
inline constexpr int LastSubRoom = 0x11;
} // namespace Kind

} // namespace RecordCardLayout
