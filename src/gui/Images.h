#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures: drawn at run time, except the tool bar's, which are compiled in from
// resources/icons.
namespace Images {
// Status bar, 20 x 20: 1 encoder connected, 2 not connected, 4 card written, 5 write failed; any other
// index is no picture.
QPixmap statusImage(int index);
// Room board: 0 vacant, 1 occupied, 2 any other state.
QPixmap roomImage(int index);
// The tool bar picture of a main menu item (m1 to m13); none for another name.
QIcon menuIcon(const QString& itemName);
// The program's picture, whole and centred on a white place of the given size.
QPixmap logo(const QSize& size);
} // namespace Images
