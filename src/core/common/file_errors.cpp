/*
 * Turns the last error of a file device or a helper process into a short Chinese text for the
 * user. Each function reads only the object's error(), plus what is at the file's path when an
 * open failed.
 */
#include "common/file_errors.h"

#include <QFileDevice>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace tavomi {

QString fileErrorText(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::NoError:
        // An empty text means nothing went wrong.
        return QString();
    case QFileDevice::ReadError:
        return QStringLiteral("读取出错");
    case QFileDevice::WriteError:
        return QStringLiteral("写入出错(磁盘可能已满)");
    case QFileDevice::ResourceError:
        return QStringLiteral("磁盘已满或系统资源不足");
    case QFileDevice::PermissionsError:
        return QStringLiteral("没有权限");
    case QFileDevice::OpenError: {
        // A failed open is told apart by what is at the path: a folder, a missing folder, a
        // missing file, and otherwise a refused permission.
        const QFileInfo info(file.fileName());
        if (info.isDir())
            return QStringLiteral("这是一个文件夹,不是文件");
        if (!info.exists() && !info.dir().exists())
            return QStringLiteral("文件夹不存在");
        if (!info.exists())
            return QStringLiteral("文件不存在");
        return QStringLiteral("没有权限打开此文件");
    }
    default:
        return QStringLiteral("文件操作出错");
    }
}

QString processErrorText(const QProcess &process)
{
    switch (process.error()) {
    case QProcess::FailedToStart:
        return QStringLiteral("程序没有安装或不能运行");
    case QProcess::Crashed:
        return QStringLiteral("程序意外结束");
    case QProcess::Timedout:
        return QStringLiteral("程序没有响应");
    case QProcess::WriteError:
    case QProcess::ReadError:
        return QStringLiteral("与程序通信出错");
    default:
        return QStringLiteral("程序出错");
    }
}

} // namespace tavomi
