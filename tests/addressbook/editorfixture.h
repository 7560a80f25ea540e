/*
 * Gives a contact editor test the surroundings the editor runs in, with message boxes and the
 * picture dialog answered by the fixture's own members. A test sets those answers, opens an editor
 * through the opener, acts on it, and then reads the database, the recorded messages or the signal
 * spies. Windows left open are deleted by the fixture while the context they use still exists.
 */
#pragma once

// A context with a temporary database, settings and clock for the contact editor's tests.

#include "addressbook/ui/addresseditor.h"
#include "addressbook/ui/addresseditoropener.h"
#include "../support/fakeclock.h"
#include "../support/fakeshell.h"
#include "contactsdb.h"
#include "shell/appcontext.h"
#include "shell/options.h"
#include "shell/settingsbackend.h"
#include "shell/settingsstore.h"
#include "shell/ui/messagebox.h"

#include <QSignalSpy>

// The order of the members matters: each initializer uses only members declared above it, such as
// the backend the folder and the context the clock, shell and settings. Destruction runs the other
// way round.
struct EditorFixture
{
    QTemporaryDir dir;
    FakeClock clock{Moment::fromDateTime(QDate(2027, 2, 20), QTime(10, 0)).value()};
    FakeShell shell;
    IniSettingsBackend backend{dir.filePath(QStringLiteral("settings.ini"))};
    SettingsStore settings{backend};
    Options options;
    ContactsDb contacts;
    AppContext context{AppPaths(QStringLiteral(AMBRELL_TEST_RESOURCE_DIR), dir.filePath(QStringLiteral("user"))),
                       clock, shell, settings};
    bool addressPage = false;
    QString pictureToChoose; // what the picture dialog answers; empty: cancelled
    // Both functions read the fixture's members when they are called, so a test can change the
    // page or the picture after the editor has been opened.
    AddressEditorOpener opener{AddressEditorServices{{&context, nullptr, nullptr},
                                                     nullptr,
                                                     [this] { return addressPage; },
                                                     [this](QWidget *, const QString &) { return pictureToChoose; }}};
    QStringList messages;
    QList<QMessageBox::StandardButton> answers; // for questions, in order; No when empty
    QSignalSpy changed{&context.events(), &DataEvents::recordChanged};
    QSignalSpy reminders{&context.events(), &DataEvents::remindersChanged};

    EditorFixture()
    {
        QVERIFY(contacts.open());
        context.setDatabase(&contacts.db);
        context.setOptions(&options);
        // Every message text is recorded, but only questions use up an answer, taken from the
        // front of the list. With none queued the reply is No, so a test that expects a question
        // to be accepted must queue Yes first.
        setMessageInterceptor([this](const ShownMessage &m) {
            messages << m.text;
            if (!m.isQuestion)
                return QMessageBox::Ok;
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        });
    }
    ~EditorFixture()
    {
        // The interceptor holds a pointer to this fixture, so it is removed before the members it
        // writes to go away.
        setMessageInterceptor({});
        // A copy of the list is walked, so deleting a window can't disturb the loop.
        const QList<RecordWindow *> open = context.windows().openAddressEditors();
        for (RecordWindow *editor : open)
            delete editor->windowObject();
        // Windows that closed themselves earlier may still wait for their deferred deletion;
        // running it here ends them while the context and database exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the last window in the list of open address editors, which is the one just opened,
    // or null when the list is empty or that window is not an AddressEditor.
    AddressEditor *newEditor(qint64 owner = 0)
    {
        opener.openNew(owner);
        const QList<RecordWindow *> &open = context.windows().openAddressEditors();
        return open.isEmpty() ? nullptr : qobject_cast<AddressEditor *>(open.last()->windowObject());
    }
};
