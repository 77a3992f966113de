#pragma once
// One row of the rows container: the row panel with its server and path captions, three
// date and size cells, the column separators, and the hit area that covers the row.

#include <array>

#include <QWidget>

#include "app/cell_look.h"
#include "check/row_check.h"

namespace tavrel {

class PaintedPanel;
class Label3D;
class TransparentButton;

class LocationRow final : public QWidget, public RowView {
    Q_OBJECT
public:
    // The row shows its cells' status in the colours, which the window keeps current.
    LocationRow(int slot, const CellColors& colors, const QString& hitAreaName,
                const QString& serverPlaceholder, QWidget* parent = nullptr);

    int slot() const { return m_slot; }
    Label3D* serverCaption() const { return m_serverCaption; }
    Label3D* pathCaption() const { return m_pathCaption; }
    Label3D* dateCell(int fileSlot) const { return m_dateCells.at(std::size_t(fileSlot - 1)); }
    Label3D* sizeCell(int fileSlot) const { return m_sizeCells.at(std::size_t(fileSlot - 1)); }
    TransparentButton* hitArea() const { return m_hitArea; }
    // The top row's hit area stands higher than the others' (its bottom line left out).
    void setHitAreaTop(int top);

    // RowView
    void setPathCaption(const std::string& text) override;
    void setDateText(int fileSlot, const std::string& text) override;
    void setSizeText(int fileSlot, const std::string& text) override;
    void showDateTextNormal(int fileSlot) override;
    void showCellStatus(int fileSlot, CellStatus status) override;
    void repaintPathCaption() override;
    void repaintDateCells() override;
    void repaintDateCell(int fileSlot) override;

signals:
    // A click on the row panel or its hit area.
    void clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The row's accessible name is its server and path captions; the hit area's follows.
    void nameAfterLocation();

    int m_slot;
    const CellColors& m_colors;
    PaintedPanel* m_panel;
    Label3D* m_serverCaption;
    Label3D* m_pathCaption;
    std::array<Label3D*, kFileSlotCount> m_dateCells{};
    std::array<Label3D*, kFileSlotCount> m_sizeCells{};
    TransparentButton* m_hitArea;
};

}  // namespace tavrel
