#pragma once

#include "platform/thesaurus.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The thesaurus: the meanings of the looked-up word and the synonyms of the chosen meaning; Look
// Up (also a double click on a synonym) looks up the "Replace with" word, Previous goes back,
// Replace ends the dialog with the word to put in place of the one at the caret.
class ThesaurusDialog : public QDialog
{
    Q_OBJECT

public:
    ThesaurusDialog(const Thesaurus &thesaurus, const QString &word, QWidget *parent);

    QString lookedUp() const { return m_history.isEmpty() ? QString() : m_history.last(); }
    QString replacement() const { return m_replacement; }
    QListWidget *meaningList() const { return m_meanings; }
    QListWidget *synonymList() const { return m_synonyms; }
    QLineEdit *replaceField() const { return m_replaceWith; }

    void lookUp(const QString &word);
    void previous();
    void replace();

private:
    void showWord(const QString &word);
    void showSynonyms(int meaning);

    const Thesaurus &m_thesaurus;
    QList<ThesaurusMeaning> m_found;
    QStringList m_history;
    QString m_replacement;
    QLabel *m_lookedUp = nullptr;
    QListWidget *m_meanings = nullptr;
    QListWidget *m_synonyms = nullptr;
    QLineEdit *m_replaceWith = nullptr;
    QPushButton *m_lookUp = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_replace = nullptr;
    QPushButton *m_close = nullptr;
};
