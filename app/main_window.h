#pragma once
// The main window: the header strip with the column headings and switches, the rows
// container with one row per location, and the footer with the command buttons and the
// busy animation. It owns the in-memory settings the checks use.

#include <array>
#include <functional>
#include <memory>

#include <QWidget>

#include "app/busy_gate.h"
#include "app/cell_look.h"
#include "app/check_run_loop.h"
#include "app/environment.h"
#include "check/column_switches.h"
#include "check/row_check.h"

class QDialog;
class QPushButton;

namespace tavrel {

class BandContainer;
class InputHold;
class BusyAnimation;
class GlyphCheckBox;
class Label3D;
class LocationRow;
class PaintedPanel;
class TransparentButton;

class TForm1 final : public QWidget,
                     private CheckAllView,
                     private ColumnSwitchView,
                     private BusyGate::Host {
    Q_OBJECT
public:
    explicit TForm1(Environment& env, QWidget* parent = nullptr);
    ~TForm1() override;

    // Start-up: the bookkeeping, then the settings applied. Runs once, on the window's
    // first activation.
    void FormActivate();
    // Reads every setting and applies it to the window.
    void InitVariables();

    void CheckAllBtnClick();
    void rowClick(int slot);
    void FileNameCBoxClick(int fileSlot);
    void AboutBtnClick();
    void BasicsBtnClick();
    void PrefsBtnClick();
    void HemisphereButton1Click();

    // How the launchers show a dialog modally; tests put a failing one in its place.
    using ModalShower = std::function<void(QDialog&)>;
    void setModalShower(ModalShower shower) { m_showModal = std::move(shower); }
    static void showModal(QDialog& dialog);

    const CheckSettings& checkSettings() const { return m_settings; }
    const CellColors& cellColors() const { return m_cellColors; }
    LocationRow* row(int slot) const { return m_rows.at(std::size_t(slot - 1)); }
    BandContainer* rowsContainer() const { return m_rowsContainer; }
    Label3D* heading(int index) const { return m_headings.at(std::size_t(index - 1)); }  // 1..5
    GlyphCheckBox* columnBox(int fileSlot) const {
        return m_columnBoxes.at(std::size_t(fileSlot - 1));
    }
    BusyAnimation* busyAnimation() const { return m_animation; }
    bool isChecking() const { return m_gate.isBusy(); }
    // Actions and input held back until the check in progress has ended.
    std::size_t heldCount() const { return m_gate.heldCount(); }

    bool hasActivated() const { return m_activated; }
    // The window's client height for a rows container of the given height.
    static int clientHeightFor(int rowsHeight);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class SettingsApplier;

    // CheckAllView
    RowView& rowOfSlot(int slot) override;
    bool isBandVisible(int band) const override;
    void showBusyAnimation(bool visible) override;
    void startBusyAnimation() override;
    void stopBusyAnimation() override;
    // ColumnSwitchView
    void setColumnBoxChecked(int fileSlot, bool checked) override;
    void setDateCellsEnabled(int fileSlot, bool enabled) override;
    // BusyGate::Host
    void holdInput(bool holding) override;
    bool isModalLoopOpen() const override;
    void post(std::function<void()> step) override;
    void runReporting(const std::function<void()>& action) override;

    void buildHeader();
    void buildRows();
    void buildFooter();
    void layoutStrips();
    void setRowsHeight(int height);

    // Runs the check in the window's event loop, with the window busy meanwhile.
    void runCheck(RowCheck check);

    template <typename Dialog, typename Make>
    void launch(const char* firstLine, Make make);

    Environment& m_env;
    CheckSettings m_settings;
    // The window's own state from the settings, besides what the checks use.
    ColorValue m_defaultColor = 0;
    ColorValue m_headingColor = 0;
    CellColors m_cellColors;  // the location rows show their cells in these
    std::int32_t m_windowSize = 0;
    ModalShower m_showModal = &TForm1::showModal;

    PaintedPanel* m_header = nullptr;
    PaintedPanel* m_headerPanel = nullptr;
    std::array<Label3D*, 5> m_headings{};
    std::array<GlyphCheckBox*, kFileSlotCount> m_columnBoxes{};
    BandContainer* m_rowsContainer = nullptr;
    std::array<LocationRow*, kLocationSlotCount> m_rows{};  // index = slot - 1
    PaintedPanel* m_footer = nullptr;
    PaintedPanel* m_footerPanel = nullptr;
    QPushButton* m_checkAllButton = nullptr;
    BusyAnimation* m_animation = nullptr;
    int m_rowsHeight;

    bool m_activated = false;
    bool m_shown = false;
    // Clicks made during a check are handled afterwards, in order; after the window has
    // closed nothing runs any more.
    BusyGate m_gate{*this};
    std::unique_ptr<InputHold> m_inputHold;
    CheckRunLoop m_checkLoop;
};

}  // namespace tavrel
