// Shows the address-book print dialog over a small database and the reports it builds:
// addressprint_testhost <folder> writes addressdialog.png, addresscard.png and addresslist.png there.
#include "../passwords_notes/recordsdb.h"
#include "../support/fakeclock.h"
#include "../support/testcontext.h"
#include "reports/ui/addressbookprintdialog.h"
#include "reports/ui/reportwindow.h"
#include "shell/ui/menustyle.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>

namespace {

// The widget is the timer's context object, so if it is destroyed within the 400 ms neither the
// picture nor the next step happens. The delay lets the event loop lay out and paint the widget
// first. The path and the continuation are copied because the call has long returned when the
// timer fires, and then() comes last because it may delete the widget.
void grabWhenShown(QWidget *widget, const QString &path, std::function<void()> then)
{
    QTimer::singleShot(400, widget, [widget, path, then] {
        widget->grab().save(path);
        then();
    });
}

QByteArray photo()
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(QColor(55, 155, 205));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is encoded.
    QPainter(&image).fillRect(12, 12, 24, 24, Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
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
    // Gives back the id of the new row, or 0 when the append yields none. The photo is left unset,
    // not stored empty, when it is not wanted.
    auto contact = [&](const QString &title, const QString &email, const QString &internet, bool withPhoto) {
        RowValues v;
        v.setText("Type", "1").setText("OwnerID", "0").setText("Title", title).setText("Email", email);
        v.setText("Internet", internet).setMoment("Birthday", Moment::fromDate(QDate(1980, 5, 17)));
        if (withPhoto)
            v.setBlob("Photo", photo());
        return records.db.append("AddressBook", v).value_or(0);
    };
    // The two entries differ on purpose: two web addresses in one field and a photo here, a
    // mailto: prefix, a file: address and no photo for the other. This id is kept to tie the extra
    // fields below to their owner.
    const qint64 ann = contact("Ann Smith", "ann@x.org", "example.org\nhttps://x.org", true);
    contact("Bob Jones", "mailto:bob@y.org", "file:///etc/passwd", false);
    // RNo numbers the fields 0, 1, 2 within their owner, and the Phone row holds two numbers split
    // by a line break.
    for (const auto &[rno, name, contents] : {std::tuple{0, "Company", "Acme"}, std::tuple{1, "Phone", "555 1\n555 2"},
                                              std::tuple{2, "Fax", "555 3"}})
        records.db.append("AddressBookFields", RowValues()
                                                   .setText("OwnerID", QString::number(ann))
                                                   .setInt("RNo", rno)
                                                   .setText("FieldName", name)
                                                   .setText("Contents", contents));
    auto *dialog = new AddressBookPrintDialog(&run.context, ann);
    dialog->show();
    // The callbacks refer to locals of main, which stay alive because main waits in app.exec()
    // while they run.
    grabWhenShown(dialog, out.filePath("addressdialog.png"), [&, dialog] {
        // The template is picked by its visible name; findText() gives -1 for an unknown name,
        // which would leave the box with no selection.
        dialog->templateBox()->setCurrentIndex(dialog->templateBox()->findText("Address Book - cards"));
        dialog->print();
        // Deletion waits for the event loop, since this code still runs in a timer callback bound
        // to the dialog.
        dialog->deleteLater();
        // The current window is looked up right after print(), so the report window must exist by
        // the time print() returns.
        grabWhenShown(ReportWindow::current(), out.filePath("addresscard.png"), [&] {
            delete ReportWindow::current();
            // No entry id is given this time. This dialog is not pictured, so it prints at once
            // without a wait.
            auto *all = new AddressBookPrintDialog(&run.context, std::nullopt);
            all->show();
            all->templateBox()->setCurrentIndex(all->templateBox()->findText("Address Book - list"));
            all->print();
            all->deleteLater();
            grabWhenShown(ReportWindow::current(), out.filePath("addresslist.png"), [&] {
                delete ReportWindow::current();
                app.quit();
            });
        });
    });
    return app.exec();
}
