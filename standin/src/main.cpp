// quillmor-standin: the stand-in service as a program, for demos and whole-program tests.
#include "standin/server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

// Exits with 2 for a bad port and 1 when the fixtures or the listening fail; otherwise the event
// loop's code is returned.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmor-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in of the Quillmor service on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("8787"));
    const QCommandLineOption fixturesOption(QStringLiteral("fixtures"), QStringLiteral("Fixture folder."), QStringLiteral("DIR"),
                                            qm::standin::Server::defaultFixturesDir());
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("No line per request on stderr."));
    parser.addOptions({portOption, fixturesOption, quietOption});
    // Ends the process itself on --help or an unknown option, so the code below sees only parsed
    // options.
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // Text that is no number, or a negative one, clears ok. The upper bound protects the cast to
    // quint16 below: 65536 would wrap to 0, which asks for any free port.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "quillmor-standin: bad port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const QString fixtures = QDir(parser.value(fixturesOption)).absolutePath();
    qm::standin::Server server(fixtures);
    // Checked before listen, so a start with bad fixtures ends without taking the port.
    if (!server.fixturesError().isEmpty()) {
        std::fprintf(stderr, "quillmor-standin: fixtures: %s\n", qPrintable(server.fixturesError()));
        return 1;
    }
    server.setEcho(!parser.isSet(quietOption));
    if (server.listen(static_cast<quint16>(port)) == 0) {
        std::fprintf(stderr, "quillmor-standin: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(server.origin()));
    // Piped output is buffered in blocks, so without the flush a program waiting for this line
    // could wait as long as the event loop runs.
    std::fflush(stdout);
    return app.exec();
}
