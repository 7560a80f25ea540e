// ambrell-sample-db: writes a realistic database for benchmarks and for trying the program.
#include "platform/clock.h"
#include "tools/sampledatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Ends with 0 on success, 1 when the database cannot be written and 2 for wrong arguments. The
// sizes are read in a fixed order because the series limit depends on the number of appointments.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ambrell-sample-db"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a sample Ambrell database to a new file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The database file to create (must not exist)."));
    // Must exist before the options: its initial values are shown in their help texts and serve as
    // fallbacks for options that are not given.
    SampleSizes sizes;
    const QCommandLineOption appointments(QStringLiteral("appointments"), QStringLiteral("Appointments in all (default %1).").arg(sizes.appointments), QStringLiteral("n"));
    const QCommandLineOption series(QStringLiteral("series"), QStringLiteral("Of them recurring series (default %1).").arg(sizes.series), QStringLiteral("n"));
    const QCommandLineOption contacts(QStringLiteral("contacts"), QStringLiteral("Address-book records (default %1).").arg(sizes.contacts), QStringLiteral("n"));
    const QCommandLineOption passwords(QStringLiteral("passwords"), QStringLiteral("Password records (default %1).").arg(sizes.passwords), QStringLiteral("n"));
    const QCommandLineOption notes(QStringLiteral("notes"), QStringLiteral("Notes (default %1).").arg(sizes.notes), QStringLiteral("n"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed (default %1).").arg(sizes.seed), QStringLiteral("n"));
    parser.addOptions({appointments, series, contacts, passwords, notes, seed});
    // Handles --help and unknown options itself and ends the program in those cases.
    parser.process(app);

    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1) {
        // Does not return, so args.first() below has exactly one argument to take.
        parser.showHelp(2);
    }
    // Gives the option's value, or the fallback when it is not set. Text that is no int, or a
    // negative number, ends the program at once, before a file is created.
    auto number = [&](const QCommandLineOption &o, int fallback) {
        if (!parser.isSet(o))
            return fallback;
        bool ok = false;
        const int n = parser.value(o).toInt(&ok);
        if (!ok || n < 0) {
            err << "Invalid value for --" << o.names().first() << ": " << parser.value(o) << Qt::endl;
            std::exit(2);
        }
        return n;
    };
    sizes.appointments = number(appointments, sizes.appointments);
    // Series are part of the appointment total and cannot exceed it: with 10 appointments and
    // --series 50 all 10 become series.
    sizes.series = qMin(number(series, sizes.series), sizes.appointments);
    sizes.contacts = number(contacts, sizes.contacts);
    sizes.passwords = number(passwords, sizes.passwords);
    sizes.notes = number(notes, sizes.notes);
    // The value passes through an int, so a seed on the command line ranges from 0 to 2147483647.
    sizes.seed = quint32(number(seed, int(sizes.seed)));

    QString error;
    // The dates are laid out around the current day, so the same seed gives other dates on another
    // day.
    if (!writeSampleDatabase(args.first(), sizes, SystemClock().now(), &error)) {
        err << "Cannot write " << args.first() << ": " << error << Qt::endl;
        return 1;
    }
    return 0;
}
