#pragma once
// The About window: the product title and its version. It reads and writes no setting.

#include "dialogs/info_window.h"

namespace tavrel {

class TransparentButton;

class TAbout final : public InfoWindow {
    Q_OBJECT

public:
    explicit TAbout(QWidget* parent = nullptr);

    void CloseBtnClick();

private:
    TransparentButton* m_closeBtn = nullptr;
};

}  // namespace tavrel
