/*
 * Allows one running copy per program folder, using a lock file in the temp folder and a local
 * socket server named by the same key. tryAcquire takes the lock first and only then listens. A
 * later copy whose tryAcquire fails calls signalRunning to connect, and each batch of connections
 * becomes one raiseRequested. The lock and the server are held until the object is destroyed.
 */
#include "platform/single_instance.h"

#include "common/program_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace tavomi {

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key)
{}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::keyFor(const QString &programFolder)
{
    const QFileInfo info(programFolder);
    // canonicalFilePath is empty for a folder that does not exist, so the cleaned absolute path is
    // used then.
    QString folder = info.canonicalFilePath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(info.absoluteFilePath());
    const QByteArray seed = (folder + QStringLiteral("|tavomi")).toUtf8();
    // The first 16 hex digits of the SHA-1 give a short name that works both as a file name and as
    // a socket name.
    return QStringLiteral("tavomi-") + QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(16));
}

QString SingleInstance::defaultKey()
{
    return keyFor(ProgramFolder::path());
}

bool SingleInstance::tryAcquire()
{
    const QString lockPath = QDir(QDir::tempPath()).filePath(m_key + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(lockPath);
    // A lock whose owner process is gone is removed by QLockFile itself; the stale time
    // only matters for owners that hang.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        // Dropped on failure, so the destructor never unlocks a lock held by another process.
        m_lock.reset();
        return false;
    }
    // Clears a socket name that may be left by a copy that crashed, which could otherwise make
    // listen fail.
    QLocalServer::removeServer(m_key);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            s->deleteLater();
        }
        Q_EMIT raiseRequested();
    });
    m_server->listen(m_key);
    return true;
}

bool SingleInstance::signalRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    const bool ok = socket.waitForConnected(500);
    if (ok) {
        socket.write("raise");
        socket.waitForBytesWritten(200);
        socket.disconnectFromServer();
    }
    return ok;
}

} // namespace tavomi
