#pragma once

#include <array>

// Where each staff card keeps its values: card image positions, shared by the writer and the tests
// that read the cards back. Every position not named holds 00; 44 to 47 keep the format tag.
namespace StaffCardLayout {

// Positions every staff card has.
inline constexpr int HotelCode = 0; // 0 to 2
inline constexpr int TypeCode = 3;  // "0C" or "0E"
inline constexpr int Vip = 15;      // VIP access boxes 1 to 8, box 1 in bit 0
inline constexpr int Options = 29;  // option boxes 16 to 18, box 16 in bit 0
inline constexpr int ChecksumLow = 42;
inline constexpr int ChecksumHigh = 43;

// Master, emergency and check-out cards (type 0C).
namespace Hotelwide {
inline constexpr int NumberFirst = 4; // card number, 4 to 6
inline constexpr int NumberLast = 6;
inline constexpr int Subtype = 7;     // 04 master, 01 emergency, 88 check-out
inline constexpr int LossCounter = 8; // the kind's loss counter
inline constexpr int KeepOpen = 31;   // master card: ChkCK
inline constexpr int NoDeadbolt = 40; // master card: ChkFS
} // namespace Hotelwide

// Building, floor, group and room staff cards (type 0E).
namespace Partial {
inline constexpr int Replacement = 4; // 01 when the card replaces a lost one
inline constexpr int Subtype = 5;     // 01 building, 02 floor, 04 group, 08 room
inline constexpr int NumberFirst = 9; // card number, 9 to 11
inline constexpr int NumberLast = 11;
inline constexpr int LostNumber = 12;      // the lost card's number, 12 to 14
inline constexpr int BuildingAddress = 28; // floor and group cards

// Building card: buildings 1-8, 9-16, 17-24 in three bytes; the validity as two date-time groups.
inline constexpr std::array<int, 3> BuildingMask{6, 7, 8};
inline constexpr int StartGroup = 16; // start minus 100 days, 16 to 21
inline constexpr int EndGroup = 22;   // 22 to 27

// Floor card: floors 1-24 in 6 to 8, floors 25-96 in 32 to 40, eight floors a byte; floor 0 at 43.
inline constexpr std::array<int, 12> FloorMask{6, 7, 8, 32, 33, 34, 35, 36, 37, 38, 39, 40};
inline constexpr int FloorZero = 43;
// Floor and group cards: two daily periods, minutes then hours (BCD) of start and end of each.
inline constexpr std::array<int, 4> Periods{16, 18, 20, 22};

// Group card: up to eight group addresses.
inline constexpr int FirstGroup = 32;
inline constexpr int MaxGroups = 8;

// Room staff card: building, floor, room address, and the count.
inline constexpr std::array<int, 3> RoomAddress{6, 7, 8};
inline constexpr int Count = 28;
} // namespace Partial

// The card checksum's span: the standard one, and the room staff card's, where the count at 28
// takes the place of 32.
inline constexpr std::array<int, 12> StandardSpan{3, 5, 6, 7, 32, 33, 34, 35, 36, 37, 38, 39};
inline constexpr std::array<int, 12> RoomSpan{3, 5, 6, 7, 28, 33, 34, 35, 36, 37, 38, 39};

} // namespace StaffCardLayout
