#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace tavomi {

// The small waiting window shown while a long statement runs ("正在处理数据 请稍后......"); it
// closes when the object goes out of scope.
class WaitNote
{
public:
    WaitNote(QWidget *parent, const QString &text);
    ~WaitNote();
    WaitNote(const WaitNote &) = delete;
    WaitNote &operator=(const WaitNote &) = delete;

    // The text of the last note shown (tests).
    static QString lastText();

private:
    QLabel *m_label = nullptr;
};

} // namespace tavomi
