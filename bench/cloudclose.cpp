// How long closing the cloud link's MQTT clients holds the thread that owns them: ten clients
// connected to a mosquitto broker on loopback (started here) are disconnected one after the
// other, and then ten connected clients are destroyed; each total stands beside the time that
// closing ten plain TCP connections to the same broker takes in the same run, and the goal of
// 100 ms for the ten.
//
// Usage: halvio-bench-cloudclose [rounds, default 5]

#include "benchsupport.h"
#include "kvmqttclient.h"
#include "mosquittobroker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using BenchSupport::median;

constexpr int kClients = 10;

bool waitFor(int timeoutMs, const std::function<bool()>& done)
{
    BenchSupport::waitFor(timeoutMs, done);
    return done();
}

std::vector<std::unique_ptr<KVMqttClient>> connectedClients(quint16 port)
{
    std::vector<std::unique_ptr<KVMqttClient>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(new KVMqttClient);
        clients.back()->setHostname(QStringLiteral("127.0.0.1"));
        clients.back()->setPort(port);
        clients.back()->setClientId(QStringLiteral("bench-%1").arg(i));
        clients.back()->connectToHost();
    }
    const bool all = waitFor(10000, [&] {
        return std::all_of(clients.begin(), clients.end(),
                           [](const auto& c) { return c->state() == KVMqttClient::Connected; });
    });
    if (!all)
        clients.clear();
    return clients;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qBound(1, QString::fromLocal8Bit(argv[1]).toInt(), 50) : 5;
    if (MosquittoBroker::program().isEmpty()) {
        std::printf("mosquitto is not installed\n");
        return 1;
    }
    MosquittoBroker broker;
    if (!broker.start()) {
        std::printf("broker: %s\n", qPrintable(broker.errorText()));
        return 1;
    }

    std::vector<double> disconnectMs, destroyMs, tcpMs;
    for (int round = 0; round < rounds; ++round) {
        auto clients = connectedClients(broker.port());
        if (clients.empty()) {
            std::printf("the clients did not connect\n");
            return 1;
        }
        QElapsedTimer t;
        t.start();
        for (auto& client : clients)
            client->disconnectFromHost();
        disconnectMs.push_back(t.nsecsElapsed() / 1e6);

        clients = connectedClients(broker.port());
        if (clients.empty()) {
            std::printf("the clients did not connect\n");
            return 1;
        }
        t.start();
        clients.clear();
        destroyMs.push_back(t.nsecsElapsed() / 1e6);

        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < kClients; ++i) {
            sockets.emplace_back(new QTcpSocket);
            sockets.back()->connectToHost(QStringLiteral("127.0.0.1"), broker.port());
        }
        if (!waitFor(10000, [&] {
                return std::all_of(sockets.begin(), sockets.end(), [](const auto& s) {
                    return s->state() == QAbstractSocket::ConnectedState;
                });
            })) {
            std::printf("the TCP connections did not open\n");
            return 1;
        }
        t.start();
        for (auto& socket : sockets)
            socket->abort();
        tcpMs.push_back(t.nsecsElapsed() / 1e6);
        // The broker sees the ends before the next round.
        waitFor(200, [] { return false; });
    }

    std::printf("closing %d connected clients on the owning thread, median and worst of %d rounds (ms)\n",
                kClients, rounds);
    std::printf("  %-44s %8s %8s\n", "", "median", "worst");
    auto line = [](const char* what, const std::vector<double>& v) {
        std::printf("  %-44s %8.2f %8.2f\n", what, median(v), *std::max_element(v.begin(), v.end()));
    };
    line("disconnectFromHost, all clients", disconnectMs);
    line("destroying the connected clients", destroyMs);
    line("reference: closing as many TCP connections", tcpMs);
    std::printf("  goal: under 100 ms for the %d\n", kClients);
    return 0;
}
