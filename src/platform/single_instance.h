#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace tavomi {

// One running copy per program folder on a machine: two companies (or a test and a live folder)
// run side by side, the same folder twice does not. The first copy holds a lock file and listens
// on a local socket; a later copy finds the lock taken, tells the first copy to raise its window
// and gives up. A lock left by a crashed run is stale and does not block a new start.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first copy (and now holds the lock).
    bool tryAcquire();
    // Asks the running copy to raise its window; true when it answered.
    bool signalRunning() const;

    // The key of a program folder: the same for every spelling of the folder (relative, with
    // "..", through a symbolic link), different for different folders.
    static QString keyFor(const QString &programFolder);
    // The key of this program's folder.
    static QString defaultKey();

Q_SIGNALS:
    // Another copy was started; the running window should come to the front.
    void raiseRequested();

private:
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

inline const QString kAlreadyRunningText = QStringLiteral("Tavomi已经运行!");

} // namespace tavomi
