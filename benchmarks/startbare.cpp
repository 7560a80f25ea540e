// The baseline of bench_startup: a bare Qt Widgets window of the same Qt, measured by the same
// probe as the program (launch to the last paint before 700 ms of quiet).
#include "app/startprobe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installStartProbe(app);
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    return app.exec();
}
