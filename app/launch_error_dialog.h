#pragma once
// The modal message window that reports a dialog which could not be shown: "Error",
// a stop icon, the text word-wrapped to half the screen width, and one OK button that is
// both the default and the cancel button.

#include <QDialog>

class QLabel;

namespace tavrel {

class LaunchErrorDialog final : public QDialog {
    Q_OBJECT
public:
    explicit LaunchErrorDialog(const QString& text, QWidget* parent = nullptr);

    QString text() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Fixed in size for the user; a size of its own once shown keeps it centred.
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_text = nullptr;
};

}  // namespace tavrel
