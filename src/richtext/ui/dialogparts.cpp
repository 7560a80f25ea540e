/*
 * Supplies the picture, the rule and the base class shared by the editor's small dialogs. A
 * derived dialog adds its number fields and calls makeButtons(), before which the button pointers
 * are null; showEvent() then asks it for its texts. The message box flag is held from the first
 * showing until done().
 */
#include "richtext/ui/dialogparts.h"

#include "controls/dialogbutton.h"
#include "controls/dialogglyphs.h"
#include "controls/numericedit.h"
#include "controls/plainlabel.h"
#include "richtext/ui/editorpictures.h"
#include "shell/optionsrules.h"
#include "shell/ui/numbercheck.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int HelpContext = 19;
} // namespace

QLabel *dialogPicture(int menuPicture, QWidget *parent)
{
    auto *label = plainLabel(new QLabel(parent));
    label->setPixmap(EditorMenuPictures::largePicture(menuPicture, 32));
    label->setFixedSize(32, 32);
    return label;
}

QWidget *blueRule(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette blue = line->palette();
    blue.setColor(QPalette::Window, QColor(55, 155, 205));
    line->setPalette(blue);
    line->setFixedHeight(1);
    return line;
}

EditorDialog::EditorDialog(const HelpService *help, bool refocus, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_help(help), m_refocus(refocus)
{
    setWindowBackground(this);
    setModal(true);
}

NumericEdit *EditorDialog::addNumberField(int minimum, int maximum)
{
    auto *field = new NumericEdit(this);
    field->setRange(minimum, maximum);
    field->setPosition(minimum);
    field->writePosition();
    // Connected after the minimum is written, so this first filling does not set off the check.
    connect(field->edit(), &QLineEdit::textChanged, this, [this, field] { checkNumber(field); });
    return field;
}

void EditorDialog::makeButtons()
{
    m_ok = new DialogButton(this);
    m_ok->setDefault(true);
    m_ok->setGlyph(DialogGlyphs::ok());
    m_ok->setModalResult(QDialog::Accepted);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    m_cancel->setGlyph(DialogGlyphs::cancel());
    m_cancel->setModalResult(QDialog::Rejected);
}

void EditorDialog::checkNumber(NumericEdit *field)
{
    if (!checkNumberField(this, field) && m_refocus)
        field->edit()->setFocus(Qt::OtherFocusReason);
}

void EditorDialog::showEvent(QShowEvent *e)
{
    // A dialog hidden and shown again without done() still holds the guard, so it is not taken a
    // second time.
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    // Texts are set here and not in the constructor, where the pure virtual translateTexts() could
    // not yet reach the derived class.
    translateTexts();
    QDialog::showEvent(e);
}

void EditorDialog::done(int result)
{
    // Released before QDialog::done() hides the dialog and emits finished(), so code run from
    // there no longer meets this guard.
    m_messageBoxUp.reset();
    QDialog::done(result);
}

void EditorDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        // Accepted even without a help service, so F1 does not go on to the parent.
        e->accept();
        if (m_help)
            showHelpTopic(this, *m_help, HelpContext);
        return;
    }
    QDialog::keyPressEvent(e);
}
