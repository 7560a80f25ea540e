#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ambrell"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Ambrell"));
    window.resize(653, 447);
    window.show();
    return app.exec();
}
