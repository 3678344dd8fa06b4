#pragma once

class QAbstractButton;
class QWidget;

namespace tavomi {

// Ctrl+S presses a form's save button from whichever box holds the cursor, at once and only while
// the button is enabled; the button's hint names the key. scope: the part of the window the key
// belongs to (one page of several, each with its own save); by default the whole window.
void addSaveKey(QAbstractButton *saveButton, QWidget *scope = nullptr);

} // namespace tavomi
