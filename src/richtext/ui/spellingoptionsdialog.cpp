/*
 * Lets the user pick the dictionary and four word rules. The constructor fills the widgets from
 * the service, and save() passes their state back to it in one call. Closing with OK stores
 * nothing by itself: the caller has to call save() after exec() returns Accepted, which also
 * leaves it to the caller to report a failed write.
 */
#include "richtext/ui/spellingoptionsdialog.h"

#include "controls/plainlabel.h"
#include "richtext/ui/spellingservice.h"
#include "shell/texts.h"
#include "shell/ui/windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SpellingOptionsDialog::SpellingOptionsDialog(SpellingService &service, QWidget *parent)
    : QDialog(parent), m_service(service)
{
    setObjectName(QStringLiteral("spellingOptionsDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(uiText("Spelling Options Caption", "Spelling Options"));
    m_dictionary = new QComboBox(this);
    QStringList names = service.availableDictionaries();
    const QString current = service.dictionaryName();
    // The chosen dictionary may not be among those found. It is added at the front because
    // setCurrentText() on a combo box that is not editable ignores a text it does not hold; the
    // first entry would then stay selected and save() would store that one instead.
    if (!names.contains(current))
        names.prepend(current);
    m_dictionary->addItems(names);
    m_dictionary->setCurrentText(current);
    m_capitals = new QCheckBox(uiText("Ignore Words In Capitals", "Ignore words in &UPPERCASE"), this);
    m_digits = new QCheckBox(uiText("Ignore Words With Numbers", "Ignore words with num&bers"), this);
    m_repeated = new QCheckBox(uiText("Report Repeated Words", "Report &repeated words"), this);
    m_twoCapitals = new QCheckBox(uiText("Correct Two Initial Capitals", "Correct &TWo INitial CApitals"), this);
    // checker() may load the dictionary at this point, as it does so on first use. It gives null
    // when none is loaded, and the boxes then show the defaults of SpellingOptions.
    const SpellingOptions options = service.checker() ? service.checker()->options() : SpellingOptions{};
    m_capitals->setChecked(options.ignoreCapitals);
    m_digits->setChecked(options.ignoreDigits);
    m_repeated->setChecked(options.reportRepeated);
    m_twoCapitals->setChecked(options.correctTwoCapitals);

    auto *form = new QFormLayout;
    auto *label = plainLabel(new QLabel(uiText("Dictionary Label", "&Dictionary:"), this));
    label->setBuddy(m_dictionary);
    form->addRow(label, m_dictionary);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(uiText("OK Button", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(uiText("Cancel", "Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *box = new QVBoxLayout(this);
    box->addLayout(form);
    for (QCheckBox *check : {m_capitals, m_digits, m_repeated, m_twoCapitals})
        box->addWidget(check);
    box->addStretch();
    box->addWidget(buttons);
    setMinimumWidth(320);
    centreWindow(this, parent);
}

// Reads the widgets as they stand, so the dialog must still exist, though it may already be
// closed. The result is that of saveChoices().
bool SpellingOptionsDialog::save()
{
    SpellingOptions options;
    options.ignoreCapitals = m_capitals->isChecked();
    options.ignoreDigits = m_digits->isChecked();
    options.reportRepeated = m_repeated->isChecked();
    options.correctTwoCapitals = m_twoCapitals->isChecked();
    return m_service.saveChoices(m_dictionary->currentText(), options);
}
