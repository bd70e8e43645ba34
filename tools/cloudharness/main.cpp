// Uploads the stored logs of given devices from a device-log file, through a broker on this
// machine or through the cloud connection with its certificate request, and prints what happens.
//
//   halvio-cloudharness --db devicelog.db --device 42,M1234,P5678,fast [--device ...]
//                       [--local-port 1883]
//   halvio-cloudharness --db devicelog.db --device ... --cloud --certificate-service host[:port]
//                       --broker host[:port] [--service-ca ca.pem]

#include "kvcloudconnectionaws.h"
#include "kvcloudconnectionmsq.h"
#include "kvclouddevice.h"
#include "kvcloudhandler.h"
#include "kvdevice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <vector>

namespace {
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Splits at the last colon, so "host:8883" gives host "host" and port 8883, and text without a
// colon keeps defaultPort. A colon at index 0 counts as no colon, so ":8883" becomes the whole
// host with defaultPort. An empty text leaves the host empty and returns false, which is how a
// missing --certificate-service or --broker is rejected. A non-numeric port fails toUShort, and
// port 0 is refused.
bool splitHostPort(const QString& text, quint16 defaultPort, QString& host, quint16& port)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    host = colon > 0 ? text.left(colon) : text;
    bool ok = true;
    port = colon > 0 ? text.mid(colon + 1).toUShort(&ok) : defaultPort;
    return ok && !host.isEmpty() && port != 0;
}

// "<module type hex>,<module serial>,<pcb serial>,<logs>" with logs from fast, slow, main, text
// joined by "+".
std::unique_ptr<KVDevice> makeDevice(const QString& spec, quint8 address, QString& error)
{
    // parts.value(0) yields an empty string on a short list, so the hex parse is safe before the
    // size check. "42" parses as hex 0x42, which is 66.
    const QStringList parts = spec.split(QLatin1Char(','));
    bool ok = false;
    const quint16 type = parts.value(0).toUShort(&ok, 16);
    if (parts.size() != 4 || !ok) {
        error = QStringLiteral("bad device \"%1\"").arg(spec);
        return nullptr;
    }
    auto device = std::make_unique<KVDevice>(address, type, true, true, nullptr);
    device->setDeviceModuleSerial(parts.at(1), true);
    device->setDevicePCBSerial(parts.at(2), true);
    // Each name between "+" sets one log flag, and a repeated name only sets its flag again. An
    // empty piece, as from "fast+", falls through to the unknown-log error.
    const QStringList logs = parts.at(3).split(QLatin1Char('+'));
    for (const QString& log : logs) {
        if (log == QLatin1String("fast"))
            device->setDeviceHasFastLog(true);
        else if (log == QLatin1String("slow"))
            device->setDeviceHasSlowLog(true);
        else if (log == QLatin1String("main"))
            device->setDeviceHasMainLog(true);
        else if (log == QLatin1String("text"))
            device->setDeviceHasTextLog(true);
        else {
            // Returning nullptr drops the unique_ptr, so the partly set-up device is freed here.
            error = QStringLiteral("unknown log \"%1\"").arg(log);
            return nullptr;
        }
    }
    return device;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Uploads stored device logs to an MQTT broker."));
    parser.addHelpOption();
    const QCommandLineOption dbOption("db", "Device-log file.", "file");
    const QCommandLineOption deviceOption("device", "Device: type(hex),module serial,pcb serial,logs.", "device");
    const QCommandLineOption localOption("local-port", "Port of the broker on this machine.", "port", "1883");
    const QCommandLineOption cloudOption("cloud", "Use the cloud connection with its certificate request.");
    const QCommandLineOption serviceOption("certificate-service", "Certificate service host[:port].", "host");
    const QCommandLineOption brokerOption("broker", "Cloud broker host[:port].", "host");
    const QCommandLineOption caOption("service-ca", "CA certificates (PEM) of the certificate service.", "file");
    const QCommandLineOption secondsOption("seconds", "How long to run.", "seconds", "60");
    parser.addOptions({ dbOption, deviceOption, localOption, cloudOption, serviceOption, brokerOption, caOption,
                        secondsOption });
    // Handles --help and unknown options itself before any of the checks below run.
    parser.process(app);

    QTextStream err(stderr);
    const QString db = parser.value(dbOption);
    // Exit code 2 marks bad arguments, and 1 is kept for a device-log file that will not open.
    if (db.isEmpty() || parser.values(deviceOption).isEmpty()) {
        err << "A device-log file (--db) and at least one --device are needed.\n";
        return 2;
    }
    if (!QFileInfo(db).isFile()) {
        err << "No device-log file at " << db << "\n";
        return 2;
    }

    KVCloudHandler handler(QStringLiteral("harness"), db, nullptr);
    if (parser.isSet(cloudOption)) {
        QString serviceHost, brokerHost;
        quint16 servicePort = 0, brokerPort = 0;
        // The certificate service is checked first, and a failure of either one prints the same
        // message.
        if (!splitHostPort(parser.value(serviceOption), KVCloudConnectionAWS::defaultCertificatePort, serviceHost,
                           servicePort)
            || !splitHostPort(parser.value(brokerOption), KVCloudConnectionAWS::defaultBrokerPort, brokerHost,
                              brokerPort)) {
            err << "--cloud needs --certificate-service and --broker.\n";
            return 2;
        }
        QList<QSslCertificate> cas;
        if (parser.isSet(caOption)) {
            // An empty result means the file held no PEM certificate it could read, which is
            // refused rather than treated as giving no CAs.
            cas = QSslCertificate::fromPath(parser.value(caOption), QSsl::Pem);
            if (cas.isEmpty()) {
                err << "No certificate in " << parser.value(caOption) << "\n";
                return 2;
            }
        }
        // Kept as a flag so the connection's own CA setting is left alone when --service-ca is
        // absent. The factory captures by value because serviceHost, brokerHost and cas are locals
        // of this block, while the handler may call the factory later.
        const bool ownCas = parser.isSet(caOption);
        handler.setConnectionFactory([=](QNetworkAccessManager* manager, const QString& id) -> KVCloudConnection* {
            auto* connection = new KVCloudConnectionAWS(manager, id, nullptr);
            connection->setCertificateService(serviceHost, servicePort);
            connection->setBroker(brokerHost, brokerPort);
            if (ownCas)
                connection->setCertificateServiceCaCertificates(cas);
            return connection;
        });
    } else {
        const quint16 port = parser.value(localOption).toUShort();
        handler.setConnectionFactory([port](QNetworkAccessManager* manager, const QString& id) -> KVCloudConnection* {
            auto* connection = new KVCloudConnectionMSQ(manager, id, nullptr);
            connection->setLocalBroker(KVCloudConnectionMSQ::defaultHost, port);
            return connection;
        });
    }

    std::vector<std::unique_ptr<KVDevice>> devices;
    // Addresses go 1, 2, 3 and so on, in the order the --device options were given.
    quint8 address = 1;
    const QStringList specs = parser.values(deviceOption);
    for (const QString& spec : specs) {
        QString error;
        auto device = makeDevice(spec, address++, error);
        if (!device) {
            err << error << "\n";
            return 2;
        }
        // The id is copied into the lambdas so that printing never needs the device object.
        const QString id = device->uniqueId();
        // With &app as the context object, these connections last until the application object is
        // destroyed.
        QObject::connect(device.get(), &KVDevice::sigCloudConnectedStatusChanged, &app,
                         [id](KVDevice*, KVCloudConnection::tCloudConnectionState state, const QString& message) {
                             out() << id << " state " << int(state) << ": " << message << Qt::endl;
                         });
        // Builds one printing slot per log name. The log name is a string literal, so the stored
        // pointer stays valid. Progress is printed only while active is true.
        const auto progress = [id](const char* log) {
            return [id, log](KVDevice*, double percent, quint64 pos, quint64 size, bool active) {
                if (active)
                    out() << id << " " << log << " " << pos << "/" << size << " " << percent << "%" << Qt::endl;
            };
        };
        QObject::connect(device.get(), &KVDevice::sigCloudFastLogStatusChanged, &app, progress("fast"));
        QObject::connect(device.get(), &KVDevice::sigCloudSlowLogStatusChanged, &app, progress("slow"));
        QObject::connect(device.get(), &KVDevice::sigCloudMainLogStatusChanged, &app, progress("main"));
        QObject::connect(device.get(), &KVDevice::sigCloudTextLogStatusChanged, &app, progress("text"));
        handler.watchDevice(device.get());
        device->setDeviceMode(DevModeNormal, DevErrNone);
        // Moving the unique_ptr leaves the KVDevice where it is, so the raw pointers already
        // handed to the handler and to connect stay valid. The vector keeps every device alive
        // through app.exec().
        devices.push_back(std::move(device));
    }

    // Runs one pass of the main loop directly so the device-log file is opened before the cloud
    // connection is enabled. Any state other than 2 is reported as a failure to open the file.
    handler.slotMainLoop();
    if (handler.mainLoopState() != 2) {
        err << "Cannot open " << db << "\n";
        return 1;
    }
    handler.slotCloudConnectionEnable(true);
    // After --seconds, 60 by default, the cloud connection is disabled and the application quits
    // 500 ms later. An unreadable value becomes 0, so the timer fires at once. Capturing by
    // reference is sound because handler and app outlive the event loop in main.
    QTimer::singleShot(parser.value(secondsOption).toInt() * 1000, &app, [&] {
        handler.slotCloudConnectionEnable(false);
        QTimer::singleShot(500, &app, &QCoreApplication::quit);
    });
    // The process exit code is whatever app.exec() returns once quit is called.
    return app.exec();
}
