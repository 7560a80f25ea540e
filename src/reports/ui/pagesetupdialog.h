#pragma once

#include "reports/printsettings.h"
#include "shell/messageboxflag.h"

#include <QDialog>

#include <optional>

class DialogButton;
class HelpService;
class ImageButton;
class NumericEdit;
class OptionsDialogs;
class QCheckBox;
class QLabel;
class QLineEdit;
class ReportWindow;
class TabButton;

// The report window's page setup: margins, page header and footer with their fonts and
// alignment, and the printer's paper. OK writes into the report window's page settings (stored
// when that window closes); Cancel writes nothing. Keeps nothing itself.
class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    enum Margin { Top, Bottom, Left, Right };
    enum class Band { Header, Footer };
    enum Alignment { AlignLeft, AlignCenter, AlignRight };

    // `dialogs` answers the font dialog (null: the Options window's); both outlive the dialog.
    PageSetupDialog(ReportWindow &report, const HelpService *help, OptionsDialogs *dialogs, QWidget *parent);
    ~PageSetupDialog() override;

    // Shows the dialog modally, centred over `over`.
    static void open(ReportWindow &report, const HelpService *help, OptionsDialogs *dialogs, QWidget *over);

    NumericEdit *marginField(Margin margin) const { return m_margins[margin]; }
    QLineEdit *textField(Band band) const { return m_text[int(band)]; }
    QCheckBox *firstPageBox(Band band) const { return m_firstPage[int(band)]; }
    ImageButton *fontButton(Band band) const { return m_font[int(band)]; }
    ImageButton *alignmentButton(Band band, Alignment alignment) const { return m_align[int(band)][alignment]; }
    DialogButton *paperButton() const { return m_paper; }
    DialogButton *okButton() const { return m_ok; }
    DialogButton *cancelButton() const { return m_cancel; }
    QString alignment(Band band) const { return m_alignment[int(band)]; }
    FontSetting chosenFont(Band band) const { return m_fonts[int(band)]; }

    void chooseAlignment(Band band, int alignment);
    void chooseFont(Band band);
    void choosePaper();
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void fill();
    void showFont(Band band);

    ReportWindow &m_report;
    const HelpService *m_help;
    OptionsDialogs *m_dialogs;
    NumericEdit *m_margins[4];
    QLineEdit *m_text[2];
    QCheckBox *m_firstPage[2];
    ImageButton *m_font[2];
    ImageButton *m_align[2][3];
    QString m_alignment[2];
    FontSetting m_fonts[2];
    TabButton *m_tab;
    DialogButton *m_paper;
    DialogButton *m_ok;
    DialogButton *m_cancel;
    std::optional<MessageBoxUpGuard> m_up;
};
