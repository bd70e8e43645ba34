/*
 * Builds test certificates in a temporary folder by running the openssl command-line tool. The
 * constructor checks the folder and the tool, then makes two self-signed EC CAs, "ca" and
 * "otherca", and sets m_valid only when both succeed. issue creates a key, a signing request and
 * an extension file for one certificate and signs it with "ca". run executes each openssl step and
 * stores the failing step's output in m_error.
 */
#include "testpki.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {
// Options for req that make a new P-256 EC key along with the certificate.
const QStringList kEcKey { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                           QStringLiteral("ec_paramgen_curve:prime256v1") };
}

TestPki::TestPki()
{
    // Each early return leaves m_valid false, with m_error saying which check failed.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        m_error = QStringLiteral("openssl command not found");
        return;
    }
    for (const QString& ca : { QStringLiteral("ca"), QStringLiteral("otherca") }) {
        QStringList args { QStringLiteral("req"), QStringLiteral("-x509") };
        // -nodes leaves the key unencrypted; each CA is valid for two days, and its subject CN
        // ends with the CA's file name.
        args << kEcKey
             << QStringList { QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir() + "/" + ca + ".key",
                              QStringLiteral("-out"), dir() + "/" + ca + ".pem", QStringLiteral("-days"),
                              QStringLiteral("2"), QStringLiteral("-subj"), "/CN=Halvio test " + ca };
        if (!run(args))
            return;
    }
    m_valid = true;
}

bool TestPki::issue(const QString& name, const QStringList& altNames, bool rsa)
{
    const QString key = keyFile(name);
    if (rsa) {
        // RSA keys are 2048 bits; -traditional writes the PKCS#1 form rather than PKCS#8.
        if (!run({ QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("-out"), key,
                   QStringLiteral("2048") }))
            return false;
    } else if (!run(QStringList { QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                                  QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                                  QStringLiteral("-out"), key })) {
        return false;
    }
    const QString csr = dir() + "/" + name + ".csr";
    if (!run({ QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-key"), key, QStringLiteral("-out"),
               csr, QStringLiteral("-subj"), "/CN=" + name }))
        return false;
    const QString ext = dir() + "/" + name + ".ext";
    QFile extFile(ext);
    if (!extFile.open(QIODevice::WriteOnly))
        return false;
    // Without alternative names the extension file is written empty, so no subjectAltName line is
    // given to the signing step.
    if (!altNames.isEmpty())
        extFile.write("subjectAltName=" + altNames.join(QLatin1Char(',')).toUtf8() + "\n");
    extFile.close();
    // -CAcreateserial lets the CA sign without an existing serial file by creating one in the
    // folder.
    return run({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csr, QStringLiteral("-CA"),
                 caFile(), QStringLiteral("-CAkey"), dir() + "/ca.key", QStringLiteral("-CAcreateserial"),
                 QStringLiteral("-out"), certFile(name), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-extfile"), ext });
}

bool TestPki::run(const QStringList& args)
{
    QProcess process;
    // Merged channels put openssl's error output into the text stored on failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    // Not finishing within 30 s, crashing or a non-zero exit code all fail the step, and the
    // message names the subcommand in args[0].
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2").arg(args.value(0), QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

QByteArray TestPki::read(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
