#include "app/scribble.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    mirvane::CScribbleApp scribble;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!scribble.initInstance(arguments))
        return 2;
    return app.exec();
}
