#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class SpellingService;

// The spell checker's options: the dictionary among those found, and the word rules the user may
// change. Web and e-mail addresses and abbreviations are always passed over.
class SpellingOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    SpellingOptionsDialog(SpellingService &service, QWidget *parent);

    QComboBox *dictionaryBox() const { return m_dictionary; }
    QCheckBox *ignoreCapitalsBox() const { return m_capitals; }
    QCheckBox *ignoreDigitsBox() const { return m_digits; }
    QCheckBox *reportRepeatedBox() const { return m_repeated; }
    QCheckBox *twoCapitalsBox() const { return m_twoCapitals; }

    // Stores the choices; false when the settings could not be written.
    bool save();

private:
    SpellingService &m_service;
    QComboBox *m_dictionary = nullptr;
    QCheckBox *m_capitals = nullptr;
    QCheckBox *m_digits = nullptr;
    QCheckBox *m_repeated = nullptr;
    QCheckBox *m_twoCapitals = nullptr;
};
