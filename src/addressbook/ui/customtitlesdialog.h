#pragma once

#include "addressbook/customtitlerule.h"
#include "shell/translatable.h"

#include <QDialog>

class HelpService;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

// "Build custom titles": the user picks and orders the field names custom titles are made of,
// the separator and the fall-back, and rebuilds every record's custom title. Closes with
// Accepted after a completed Build; Cancel stores nothing.
class CustomTitlesDialog : public QDialog, public Translatable
{
    Q_OBJECT

public:
    // Reads the settings and the field names of `db` (which outlives the dialog).
    CustomTitlesDialog(Database &db, const HelpService *help, QWidget *parent = nullptr);

    void translateTexts() override;

    // Build: stores the choices and rebuilds the titles; false (window open) when nothing is
    // chosen or the database refused.
    bool build();

    QListWidget *availableList() const { return m_available; }
    QListWidget *chosenList() const { return m_chosen; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QComboBox *separatorBox() const { return m_separator; }
    QCheckBox *fallBackBox() const { return m_fallBack; }
    QCheckBox *replaceBox() const { return m_replace; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *buildButton() const { return m_build; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();
    void updateAvailableButtons();
    void updateChosenButtons();
    void addChosen();
    void removeChosen();
    void transferCurrent(QListWidget *from, QListWidget *to);
    void move(int delta);

    Database &m_db;
    CustomTitleSettings m_settings;
    bool m_loaded = false;

    QLabel *m_info = nullptr;
    QLabel *m_availableLabel = nullptr;
    QLabel *m_chosenLabel = nullptr;
    QLabel *m_separatorLabel = nullptr;
    QLabel *m_progressLabel = nullptr;
    QListWidget *m_available = nullptr;
    QListWidget *m_chosen = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QComboBox *m_separator = nullptr;
    QCheckBox *m_fallBack = nullptr;
    QCheckBox *m_replace = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_build = nullptr;
    QPushButton *m_cancel = nullptr;
};
