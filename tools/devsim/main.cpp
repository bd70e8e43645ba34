// halvio-devsim: plays one bus of devices on a pseudo-terminal, a TCP server and/or a UDP
// socket of this machine, for trying the application and the bus library without hardware.

#include "simbus.h"
#include "simconfig.h"
#include "simdiscoveryresponder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Write end of the signal socket pair, used by onSignal. It is set before the handlers are
// installed, so a signal never sees -1.
int g_signalFd = -1;

// Runs for SIGINT and SIGTERM. It only writes one byte, because write is async-signal-safe and
// quitting the Qt event loop here would not be; the notifier on the other end does the quit.
void onSignal(int)
{
    const char c = 1;
    const ssize_t r = ::write(g_signalFd, &c, 1);
    (void)r;
}

// "PORT" or "HOST:PORT"; the host must be a loopback address.
bool parseEndpoint(const QString& text, QHostAddress* address, quint16* port, QString* error)
{
    QString host = QStringLiteral("127.0.0.1");
    QString portText = text;
    // The last colon splits host and port, so an IPv6 host keeps its inner colons: "[::1]:5000"
    // gives "[::1]" and "5000", and the brackets are then removed.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        host = text.left(colon);
        portText = text.mid(colon + 1);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
    }
    bool ok = false;
    const uint p = portText.toUInt(&ok);
    // Ports above 65535 are refused before the cast to quint16, so "70000" fails instead of
    // wrapping to 4464. An empty port such as "localhost:" fails toUInt.
    if (!ok || p > 65535) {
        *error = QStringLiteral("bad port \"%1\"").arg(text);
        return false;
    }
    // "localhost" is mapped by hand because QHostAddress parses literal addresses only and does
    // not resolve names.
    const QHostAddress a = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        ? QHostAddress(QHostAddress::LocalHost)
        : QHostAddress(host);
    // *address and *port are written only when both checks pass, so a failed parse leaves the
    // caller's variables unchanged.
    if (!SimBus::isLoopback(a)) {
        *error = QStringLiteral("refusing \"%1\": only loopback addresses are allowed").arg(host);
        return false;
    }
    *address = a;
    *port = quint16(p);
    return true;
}

// IPv6 addresses are bracketed so the printed "host:port" splits back unambiguously, as in
// "[::1]:5000".
QString hostText(const QHostAddress& a)
{
    return a.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + a.toString() + QLatin1Char(']')
                                                         : a.toString();
}

// Returns exit status 1 so main can end with return fail(...).
int fail(const QString& message)
{
    std::fprintf(stderr, "halvio-devsim: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halvio-devsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulates one bus of register-protocol devices."));
    parser.addHelpOption();
    const QCommandLineOption ptyOpt(QStringLiteral("pty"), QStringLiteral("Open a pseudo-terminal."));
    const QCommandLineOption tcpOpt(QStringLiteral("tcp"),
                                    QStringLiteral("Listen on a loopback TCP port (0 = any free port)."),
                                    QStringLiteral("[HOST:]PORT"));
    const QCommandLineOption udpOpt(QStringLiteral("udp"),
                                    QStringLiteral("Bind a loopback UDP port (0 = any free port)."),
                                    QStringLiteral("[HOST:]PORT"));
    const QCommandLineOption pacedOpt(QStringLiteral("paced"),
                                      QStringLiteral("Deliver replies at the serial line's rate."));
    const QCommandLineOption baudOpt(QStringLiteral("baud"),
                                     QStringLiteral("Line rate for network transports in paced mode."),
                                     QStringLiteral("N"));
    const QCommandLineOption configOpt(QStringLiteral("config"),
                                       QStringLiteral("Devices from a JSON file."), QStringLiteral("FILE"));
    const QCommandLineOption deviceOpt(QStringLiteral("device"),
                                       QStringLiteral("Add a device (repeatable)."),
                                       QStringLiteral("ADDR:MODULETYPE"));
    const QCommandLineOption eofOpt(QStringLiteral("exit-on-eof"),
                                    QStringLiteral("Exit when standard input reaches its end."));
    const QCommandLineOption discoveryOpt(
        QStringLiteral("discovery"),
        QStringLiteral("Answer UDP device discovery on a loopback port (0 = any free port)."),
        QStringLiteral("[HOST:]PORT"));
    parser.addOptions({ptyOpt, tcpOpt, udpOpt, pacedOpt, baudOpt, configOpt, deviceOpt, eofOpt,
                       discoveryOpt});
    // process() handles --help and unknown options itself and exits the program on them.
    parser.process(app);

    SimBus bus;
    bus.setPaced(parser.isSet(pacedOpt));
    if (parser.isSet(baudOpt)) {
        bool ok = false;
        const int baud = parser.value(baudOpt).toInt(&ok);
        // Only a positive integer is accepted: "0", "-9600" or "fast" end the program with status
        // 1.
        if (!ok || baud <= 0)
            return fail(QStringLiteral("bad baud rate \"%1\"").arg(parser.value(baudOpt)));
        bus.setBaudRate(baud);
    }

    QString error;
    // The config file is loaded before any --device, so devices from the command line are added
    // after those from the file.
    if (parser.isSet(configOpt) && !SimConfig::loadFile(parser.value(configOpt), &bus, &error))
        return fail(error);
    const QStringList deviceSpecs = parser.values(deviceOpt);
    for (const QString& spec : deviceSpecs) {
        quint8 address = 0;
        quint16 type = 0;
        if (!SimConfig::parseDeviceSpec(spec, &address, &type, &error))
            return fail(error);
        bus.addDevice(address, type)->addStandardRegisters();
    }
    // With neither --config nor --device, one device at address 1 with type 0x71 is added, so a
    // bare start still has something to answer.
    if (!parser.isSet(configOpt) && deviceSpecs.isEmpty())
        bus.addDevice(1, 0x71)->addStandardRegisters();

    // Check every endpoint before anything is opened.
    QHostAddress tcpHost, udpHost;
    quint16 tcpPort = 0, udpPort = 0;
    if (parser.isSet(tcpOpt) && !parseEndpoint(parser.value(tcpOpt), &tcpHost, &tcpPort, &error))
        return fail(error);
    if (parser.isSet(udpOpt) && !parseEndpoint(parser.value(udpOpt), &udpHost, &udpPort, &error))
        return fail(error);
    QHostAddress discoveryHost;
    quint16 discoveryPort = 0;
    if (parser.isSet(discoveryOpt)
        && !parseEndpoint(parser.value(discoveryOpt), &discoveryHost, &discoveryPort, &error))
        return fail(error);
    // The pseudo-terminal opens when asked for, or when neither --tcp nor --udp is given.
    // --discovery alone does not count as a transport, so it still gets a pty.
    const bool wantPty = parser.isSet(ptyOpt) || (!parser.isSet(tcpOpt) && !parser.isSet(udpOpt));

    // Termination signals reach the event loop through a socket pair.
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return fail(QStringLiteral("socketpair: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    // Only the end written by the handler is made non-blocking. If signals fill the pair, the
    // handler's write fails instead of blocking inside the handler.
    g_signalFd = sv[0];
    ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
    QSocketNotifier signalNotifier(sv[1], QSocketNotifier::Read);
    // Up to 16 pending bytes are drained in one read, so a burst of signals leads to a single quit
    // and the notifier does not fire again for the same bytes.
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char buf[16];
        const ssize_t r = ::read(sv[1], buf, sizeof buf);
        (void)r;
        QCoreApplication::quit();
    });
    // The notifier and g_signalFd are set up before sigaction, so a signal arriving right after
    // installation already has a working path to quit.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    // With SIGPIPE ignored, a write to a peer that has closed fails with EPIPE instead of ending
    // the simulator.
    std::signal(SIGPIPE, SIG_IGN);

    // Transports open in the order pty, TCP, UDP, and each prints one "kind address" line. A
    // failure exits with status 1 even if earlier transports are already open.
    if (wantPty) {
        const QString path = bus.openPty();
        if (path.isEmpty())
            return fail(QStringLiteral("cannot open a pseudo-terminal: %1").arg(bus.errorString()));
        std::printf("pty %s\n", qPrintable(path));
    }
    // This is the endpoint that discovery advertises: TCP when set, otherwise UDP. The port stays
    // 0 when only a pty is open.
    QHostAddress announcedHost;
    quint16 announcedPort = 0;
    if (parser.isSet(tcpOpt)) {
        const quint16 port = bus.listenTcp(tcpPort, tcpHost);
        // The returned port is the one actually bound. A request for port 0 prints the port the
        // system chose, and a return of 0 means failure.
        if (port == 0)
            return fail(QStringLiteral("cannot listen on TCP: %1").arg(bus.errorString()));
        std::printf("tcp %s:%u\n", qPrintable(hostText(tcpHost)), unsigned(port));
        announcedHost = tcpHost;
        announcedPort = port;
    }
    if (parser.isSet(udpOpt)) {
        const quint16 port = bus.bindUdp(udpPort, udpHost);
        if (port == 0)
            return fail(QStringLiteral("cannot bind UDP: %1").arg(bus.errorString()));
        std::printf("udp %s:%u\n", qPrintable(hostText(udpHost)), unsigned(port));
        if (announcedPort == 0) {
            announcedHost = udpHost;
            announcedPort = port;
        }
    }
    // Discovery announces the first device and the network transport through which it is
    // reached (TCP before UDP).
    SimDiscoveryResponder discovery;
    if (parser.isSet(discoveryOpt)) {
        SimDiscoveryResponder::Device announced;
        announced.name = QStringLiteral("halvio-devsim");
        // The reply carries an IPv4 address only.
        announced.address = announcedHost.protocol() == QAbstractSocket::IPv4Protocol
            ? announcedHost
            : QHostAddress(QHostAddress::LocalHost);
        announced.port = announcedPort;
        const auto devices = bus.devices();
        // Only the first device's module type is announced, or 0 when the bus has none.
        announced.moduleType = devices.isEmpty() ? 0 : devices.first()->moduleType();
        discovery.setDevice(announced);
        if (!discovery.bind(discoveryPort, discoveryHost))
            return fail(QStringLiteral("cannot bind discovery: %1").arg(discovery.errorString()));
        // discovery.port() is printed instead of discoveryPort, so a request for port 0 shows the
        // port actually bound.
        std::printf("discovery %s:%u\n", qPrintable(hostText(discoveryHost)),
                    unsigned(discovery.port()));
    }
    // Flushed because stdout is fully buffered when it is a pipe, and a parent waiting for the
    // endpoint lines would otherwise wait.
    std::fflush(stdout);

    QSocketNotifier* stdinNotifier = nullptr;
    if (parser.isSet(eofOpt)) {
        stdinNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(stdinNotifier, &QSocketNotifier::activated, &app, [stdinNotifier] {
            char buf[256];
            const ssize_t r = ::read(STDIN_FILENO, buf, sizeof buf);
            // End of input (read returns 0) or a hard error quits. EINTR and EAGAIN are ignored.
            // The notifier is disabled first because a descriptor at end of input stays readable
            // and would keep firing.
            if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) {
                stdinNotifier->setEnabled(false);
                QCoreApplication::quit();
            }
        });
    }

    // The loop ends through a signal or end of input. The transports are closed before the socket
    // pair.
    const int rc = app.exec();
    bus.closeTransports();
    ::close(sv[0]);
    ::close(sv[1]);
    return rc;
}
