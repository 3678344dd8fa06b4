#pragma once

#include <QString>

class QLineEdit;

namespace tavomi {

// A box for a quantity: digits with at most one decimal point. A key that would make its text
// anything else (a second point, a sign, a letter) is refused with "[field]只能输入数字和一个小数点!"
// and the box keeps what it holds, as the bill grids do; it is never turned into another number.
void takeQuantityKeysOnly(QLineEdit *edit, const QString &field);

} // namespace tavomi
