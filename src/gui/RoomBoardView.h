#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPixmap>
#include <QRect>

// The room board: room tiles in rows, a new row for every group (floor). It draws only the tiles in
// view, so a building of thousands of rooms refreshes and scrolls at once. The arrow keys move the
// current tile (left and right through the rooms in order, up and down to the nearest tile of the
// row above or below), Home and End go to the first and last room.
class RoomBoardView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    struct Tile
    {
        QString caption;  // first line: the room name
        QString subtitle; // second line: the room type
        int imageIndex = 0;
        int group = 0;
    };

    explicit RoomBoardView(QWidget* parent = nullptr);

    void setTiles(QList<Tile> tiles);
    const QList<Tile>& tiles() const { return m_tiles; }
    int count() const { return static_cast<int>(m_tiles.size()); }
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);
    // The rectangle of a tile in viewport coordinates, for tests and tooltips.
    QRect tileRect(int index) const;
    int indexAt(const QPoint& viewportPos) const;

Q_SIGNALS:
    void currentChanged(int index);
    void tileClicked(int index);
    // A double click on a tile, or Enter on the current one: the room is taken.
    void tileDoubleClicked(int index);
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void relayout();
    QRect contentRect(int index) const;
    // The tile an arrow key leads to from the current one; the current one at an edge.
    int neighbour(int key) const;

    QList<Tile> m_tiles;
    QList<QRect> m_rects; // content coordinates
    int m_contentHeight = 0;
    int m_current = -1;
};
