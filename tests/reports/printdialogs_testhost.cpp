// Shows the notes and passwords print dialogs over a small database and the reports they build:
// printdialogs_testhost <folder> writes notesdialog.png, notesreport.png, passwordsdialog.png and
// passwordsreport.png there.
#include "../passwords_notes/recordsdb.h"
#include "../support/fakeclock.h"
#include "../support/testcontext.h"
#include "reports/ui/notesprintdialog.h"
#include "reports/ui/passwordsprintdialog.h"
#include "reports/ui/reportwindow.h"
#include "richtext/richdocument.h"
#include "richtext/storeddocument.h"
#include "shell/ui/menustyle.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

namespace {

// Makes a stored document of two paragraphs, the given text in the normal style and a fixed
// sentence in the heading style. The document is prepared before text goes in, and the bytes
// returned are what the Notes and Description blobs hold.
QByteArray body(const QString &text)
{
    QTextDocument document;
    RichText::prepareDocument(&document);
    QTextCursor cursor(&document);
    cursor.insertText(text, RichText::standardTextStyle(RichText::NormalText));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("A second paragraph in bold."), RichText::standardTextStyle(RichText::Heading));
    return RichText::saveDocument(&document);
}

// Saves a picture of the widget after 400 ms and then runs the next step. Nested calls make a
// chain: notes dialog, its report, passwords dialog, its report. Each link starts only from the
// one before, so a widget destroyed too early stops the chain and quit() is not reached.
void grabWhenShown(QWidget *widget, const QString &path, std::function<void()> then)
{
    QTimer::singleShot(400, widget, [widget, path, then] {
        widget->grab().save(path);
        then();
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    installMenuStyle();
    const QDir out(app.arguments().value(1, QDir::currentPath()));
    FakeClock clock;
    TestContext run(clock);
    RecordsDb records;
    if (!records.open())
        return 1;
    run.context.setDatabase(&records.db);
    // Rows go in as days 3, 1, 2. Sorted by date or by title the order is Book notes, Ideas,
    // Shopping list, so a sorted report can be told from one in insertion order.
    for (const auto &[title, day] : {std::pair{"Shopping list", 3}, std::pair{"Book notes", 1}, std::pair{"Ideas", 2}}) {
        RowValues v;
        v.setText("Type", "1").setText("OwnerID", "0").setText("Title", title);
        v.setMoment("Modified", Moment::fromDate(QDate(2025, 1, day)).value());
        v.setBlob("Notes", body(QStringLiteral("The text of %1.").arg(title)));
        records.db.append("Notes", v);
    }
    // The id selects this row for the passwords dialog later; it is 0 if the append gives no id.
    // The description goes through body() because it is a stored document, while the other fields
    // are plain text.
    const qint64 bank = records.db
                            .append("Passwords", RowValues()
                                                     .setText("Type", "1")
                                                     .setText("Title", "Bank")
                                                     .setText("Location", "https://bank.example")
                                                     .setText("UserNames", "me")
                                                     .setText("AccountID", "12-34")
                                                     .setText("Passwords", "s3cret")
                                                     .setBlob("Description", body("Online banking.")))
                            .value_or(0);

    // Made on the heap because it is released halfway through the event loop, once its report is
    // printed, and not at the end of main.
    auto *notes = new NotesPrintDialog(&run.context, std::nullopt, 0);
    notes->show();
    grabWhenShown(notes, out.filePath("notesdialog.png"), [&, notes] {
        // The choice must precede print(), and comes after the picture, so notesdialog.png shows
        // the dialog as it opened.
        notes->templateBox()->setCurrentIndex(notes->templateBox()->findText("Notes - titles"));
        notes->print();
        // Only scheduled here, as the running callback belongs to a timer bound to this dialog.
        notes->deleteLater();
        grabWhenShown(ReportWindow::current(), out.filePath("notesreport.png"), [&] {
            // The notes report goes before the passwords one is made, so the next picture cannot
            // show it by mistake.
            delete ReportWindow::current();
            auto *passwords = new PasswordsPrintDialog(&run.context, bank);
            passwords->show();
            // The pointer is captured by value because it is a local of the enclosing callback,
            // which has returned when this one runs. The objects of main can be taken by
            // reference, as main is still in app.exec().
            grabWhenShown(passwords, out.filePath("passwordsdialog.png"), [&, passwords] {
                passwords->templateBox()->setCurrentIndex(passwords->templateBox()->findText("Passwords - full"));
                passwords->print();
                passwords->deleteLater();
                grabWhenShown(ReportWindow::current(), out.filePath("passwordsreport.png"), [&] {
                    // The last window is deleted while the database and context it was made over
                    // still exist.
                    delete ReportWindow::current();
                    app.quit();
                });
            });
        });
    });
    return app.exec();
}
