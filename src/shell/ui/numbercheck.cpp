/*
 * Turns the text of a number field into its position, or tells the user the permitted range and
 * puts the last position back into the field.
 */
#include "shell/ui/numbercheck.h"

#include "controls/numericedit.h"
#include "shell/optionsrules.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"

#include <QLineEdit>

QString numberRangeMessage(int minimum, int maximum)
{
    return fillPlaceholders(uiText("Invalid input value error",
                                   "Invalid input value. Please enter a value between <%v1> and <%v2>."),
                            {{QStringLiteral("<%v1>"), QString::number(minimum)},
                             {QStringLiteral("<%v2>"), QString::number(maximum)}});
}

bool checkNumberField(QWidget *parent, NumericEdit *field)
{
    const std::optional<int> value = parseOptionsNumber(field->edit()->text());
    if (value) {
        field->setPosition(*value);
        // The field clamps what it is given. With a range of 1 to 60 and 75 typed, the position
        // becomes 60, differs from 75, and the text is rewritten as 60.
        if (field->position() != *value)
            field->writePosition();
        return true;
    }
    showMessage(parent, MessageKind::Warning, numberRangeMessage(field->minimum(), field->maximum()));
    field->writePosition();
    return false;
}
