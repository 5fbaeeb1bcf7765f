#pragma once

// Where a guest card keeps its fields (card positions, each one byte), for the code that writes it
// and the code that reads it back. Positions 44 to 47 hold the format tag of every card.
namespace GuestCardLayout {
inline constexpr int HotelCode = 0;   // 0 to 2
inline constexpr int CardType = 3;    // "0D"
inline constexpr int NewCard = 4;     // "01" a new card, "00" a duplicate
inline constexpr int Building = 5;    // building address of the first room
inline constexpr int Floor = 6;       // floor address of the rooms
inline constexpr int SubRoom = 8;     // 1 + 2A + 4B + 8C + 16D, or "00"
inline constexpr int CardNumber = 9;  // 9 to 11
inline constexpr int LostCard = 12;   // 12 to 14: the number of the card this one replaces
inline constexpr int Vip = 15;        // VIP options, bit 0 = option 1
inline constexpr int CheckIn = 16;    // date-time group (16 to 21) of the check-in less 100 days
inline constexpr int CheckOut = 22;   // date-time group (22 to 27)
inline constexpr int SpanSum = 28;    // span byte sum
inline constexpr int Options = 29;    // the three further options
inline constexpr int AlwaysOpen = 31; // "01" always open
inline constexpr int Rooms = 32;      // 32 to 39: room addresses, "00" where there is no room
inline constexpr int RoomCount = 8;
inline constexpr int Deadbolt = 40; // "01" opens a deadbolted door ("not against the deadbolt")
inline constexpr int Marker = 41;   // "53"
inline constexpr int Checksum = 42; // 42 low byte, 43 high byte
} // namespace GuestCardLayout
