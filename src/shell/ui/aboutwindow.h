#pragma once

#include "shell/messageboxflag.h"
#include "shell/translatable.h"

#include <QDialog>

#include <optional>

class DialogButton;
class ProductPanel;
class QLabel;
class Shell;
struct MakerAddresses;

// Help > About Ambrell: the product panel, a legal notice and OK (which Esc presses).
// `MessageBoxUp` stays raised from the window's creation until it closes.
class AboutWindow : public QDialog, public Translatable
{
    Q_OBJECT

public:
    AboutWindow(Shell &shell, const MakerAddresses &addresses, QWidget *parent = nullptr);

    void translateTexts() override;
    void done(int result) override;

    ProductPanel *panel() const { return m_panel; }
    DialogButton *okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    ProductPanel *m_panel;
    QLabel *m_warning;
    QLabel *m_notice;
    DialogButton *m_ok;
};
