#pragma once
// A container of bands stacked top to bottom, one line each. Every band shows a grip in a
// margin at its left end and holds one child widget in the rest of its line; hidden bands
// are taken out and the visible ones close up. The container keeps the height its owner
// gives it. Bands stay in the order they were added: they cannot be dragged.

#include <QList>
#include <QWidget>

namespace tavrel {

class BandContainer final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kGripMargin = 9;
    static constexpr int kDefaultBandHeight = 32;
    static constexpr int kDefaultBandBorder = 2;
    static constexpr int kEdgeWidth = 2;

    explicit BandContainer(QWidget* parent = nullptr);

    // Adds a band at the bottom holding child, which the container adopts; gives its number.
    int addBand(QWidget* child);
    int bandCount() const { return static_cast<int>(m_bands.size()); }
    QWidget* bandWidget(int band) const;

    void setBandVisible(int band, bool visible);
    bool isBandVisible(int band) const;

    // The band's line in container coordinates (grip margin included); empty when hidden.
    QRect bandGeometry(int band) const;

    // Height of each band's line and the border between lines (pitch = height + border).
    void setBandHeight(int height);
    void setBandBorder(int border);

    // Pixels left free at the right end of each band's line, after its child (0 as built).
    void setBandEndMargin(int margin);

    // Grips on (the default): each child starts kGripMargin in. Off: bands of fixed place.
    void setGripsShown(bool shown);

    // The etched edge (raised inner, lowered outer) takes kEdgeWidth from every side.
    void setEtchedEdge(bool etched);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Band {
        QWidget* frame = nullptr;  // clips the child to the band's line
        QWidget* child = nullptr;
        bool visible = true;
    };

    QRect contentRect() const;
    void relayout();

    QList<Band> m_bands;
    int m_bandHeight = kDefaultBandHeight;
    int m_bandBorder = kDefaultBandBorder;
    int m_bandEndMargin = 0;
    bool m_gripsShown = true;
    bool m_etchedEdge = false;
};

}  // namespace tavrel
