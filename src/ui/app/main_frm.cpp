/*
 * The main window of the program: it builds its menu bar, side-column pages of icon tiles and
 * report links, status bar and pop-up menu from the one entry table. Each built control is
 * registered under its entry's caption and enabled only when the entry is available. Every control
 * ends in openEntry, which checks the entry's right, writes its log line before or after, and
 * dispatches on the entry's action. start runs the login, may send a cashier straight to the POS
 * counter, and then shows the window with the start-up backup and the defaults form. m_lockState,
 * shared by lockSystem, showEvent and closeEvent, keeps the window from closing while the lock
 * dialog is up. Dialogs, program launches and URL opening go through function members that the
 * constructor fills with defaults.
 */
#include "ui/app/main_frm.h"

#include "admin/users.h"
#include "common/clock.h"
#include "common/error.h"
#include "common/helpers.h"
#include "common/identity.h"
#include "common/messages.h"
#include "common/permissions.h"
#include "common/program_folder.h"
#include "common/session.h"
#include "maintenance/auto_backup.h"
#include "platform/ini_file.h"
#include "sales/pos_counter.h"
#include "ui/app/about_dialog.h"
#include "ui/app/form_registry.h"
#include "ui/app/help.h"
#include "ui/app/lock_system_frm.h"
#include "ui/app/user_login_frm.h"
#include "ui/maintenance/auto_backup_settings.h"
#include "ui/maintenance/copy_progress_window.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace tavomi {

// startTool reads a start command under these keys and writes the detected program there, so a
// user can edit the command in the ini file.
const QString Tfrm_main::kTextEditorKey = QStringLiteral("记事本命令");
const QString Tfrm_main::kCalculatorKey = QStringLiteral("计算器命令");

namespace {

// kOk and kLocked are the two values of m_lockState. closeEvent compares against kOk only, so any
// other value blocks closing.
const QString kOk = QStringLiteral("OK");
const QString kLocked = QStringLiteral("NO");
// Appended to the selected page button's caption. selectPage strips it from every button before
// adding it back, so no button ever carries it twice.
const QString kPageMark = QStringLiteral(">>");
// Dynamic property that holds the entry caption on tile buttons, tile labels and report labels.
// eventFilter uses its presence to recognise entry widgets and its value to open the entry.
const char *kEntryProperty = "entryCaption";
// Tiles per grid row. Tile n goes to row n / 6 and column n % 6, so the eighth tile (n = 7) lands
// at row 1, column 1. Column 6 takes the stretch.
const int kTileColumns = 6;

// The selectors match object names set in buildFunctionArea, buildPage and buildStatusBar.
// Renaming one of those objects drops its styling.
const char *kStyle = R"(
#sideColumn { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #24548a, stop:1 #2f6aa8); }
#sideColumn QPushButton { color: white; background: transparent; border: none; border-bottom: 1px solid #5a88bd;
                          padding: 14px 10px; text-align: left; font-size: 12pt; }
#sideColumn QPushButton:hover { background: #3b78b8; }
#sideColumn QPushButton:focus { background: #3b78b8; }
#sideColumn QPushButton:checked { background: #f3f6fa; color: #1d4a7a; font-weight: bold; }
#sideTitle { color: white; font-size: 16pt; font-weight: bold; padding: 18px 10px 4px 12px; }
#sideSubtitle { color: #cfe0f3; padding: 0px 10px 18px 12px; }
#functionArea { background: #f3f6fa; }
#pageTitle { color: #1d4a7a; font-size: 15pt; font-weight: bold; }
#reportBox { background: white; border: 1px solid #c7d3e2; border-radius: 4px; margin-top: 14px; padding: 10px; }
#reportBox::title { subcontrol-origin: margin; left: 12px; padding: 0 4px; color: #1d4a7a; font-weight: bold; }
QToolButton#tile { border: none; border-radius: 8px; padding: 4px; }
QToolButton#tile:hover, QToolButton#tile:focus { background: #dbe6f3; }
)";

// A picture for a function-area icon: a rounded tile in a colour of its own with the
// caption's first character.
QIcon tileIcon(const QString &caption)
{
    // Eight colours. A tile's colour comes from the caption's hash, so the same caption gets the
    // same colour on every drawing and no colour table per entry is needed.
    static const QList<QColor> colours = {QColor(0x2f6aa8), QColor(0x2e8b57), QColor(0xc0712c), QColor(0x8e44ad),
                                          QColor(0x16a085), QColor(0xb03a48), QColor(0x5d6d7e), QColor(0xd4a017)};
    // The hash modulo the list size gives an index from 0 to 7. The cast turns the result into the
    // int that at() takes.
    const QColor base = colours.at(static_cast<int>(qHash(caption) % colours.size()));
    // The pixmap starts transparent so the corners outside the rounded rectangle stay see-through.
    // The tile button scales it down to 52 by 52.
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 96);
    fill.setColorAt(0, base.lighter(125));
    fill.setColorAt(1, base.darker(115));
    QPainterPath tile;
    // The tile is inset 6 pixels on each side of the 96-pixel square, giving 84 by 84 with corner
    // radius 18.
    tile.addRoundedRect(QRectF(6, 6, 84, 84), 18, 18);
    p.fillPath(tile, fill);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(44);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // Only the caption's first character is drawn; an empty caption draws no text. The text
    // rectangle sits 2 pixels higher than the tile, which lifts the glyph slightly.
    p.drawText(QRectF(6, 4, 84, 84), Qt::AlignCenter, caption.left(1));
    // The painter is ended before the pixmap is wrapped in an icon, so all drawing is finished
    // first.
    p.end();
    return QIcon(pixmap);
}

// Underline and blue while hovered, plain black otherwise. This gives entry labels a link-like
// look; eventFilter calls it on Enter and Leave.
void setHovered(QLabel *label, bool hovered)
{
    QFont font = label->font();
    font.setUnderline(hovered);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, hovered ? QColor(Qt::blue) : QColor(Qt::black));
    label->setPalette(palette);
}

// Candidates are tried in list order and the first one found on the search path wins. The result
// is its full path, or an empty string when none is found.
QString firstExecutable(const QStringList &candidates)
{
    for (const QString &name : candidates) {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace

Tfrm_main::Tfrm_main(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Tfrm_main"));
    setWindowTitle(QStringLiteral("Tavomi---进销存专家"));
    resize(1280, 800);
    setStyleSheet(QString::fromUtf8(kStyle));

    // Default seams. Dialogs run modally through exec(), and programs start detached so they
    // outlive this call. The setters in the header replace these defaults.
    m_runDialog = [](QDialog &dialog) { return dialog.exec(); };
    m_launch = [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    };
    m_openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    // The order matters. buildFunctionArea creates m_pages and m_pageButtons, which selectPage(0)
    // needs, so the first page must be selected last.
    buildMenus();
    buildFunctionArea();
    buildStatusBar();
    buildPopup();
    selectPage(0);
}

Tfrm_main::~Tfrm_main() = default;

// OpenForm entries depend on their form being registered, and the front-counter entry on the POS
// form. Every other action counts as always available.
bool Tfrm_main::isEntryAvailable(const MenuEntry &entry)
{
    switch (entry.action) {
    case EntryAction::OpenForm:
        return FormRegistry::contains(entry.form);
    case EntryAction::FrontCounterSale:
        return FormRegistry::contains(QStringLiteral("Tfrm_sell_pos"));
    default:
        return true;
    }
}

// A multi-hash, because one caption can have several controls: a tile registers its button and its
// label under the same caption. Disabled controls get the "not yet available" tooltip. An object
// that is neither an action nor a widget is stored but left untouched.
void Tfrm_main::registerControl(const QString &caption, QObject *control, bool available)
{
    m_controls.insert(caption, control);
    if (auto *action = qobject_cast<QAction *>(control)) {
        action->setEnabled(available);
        if (!available)
            action->setToolTip(kNotYetAvailableText);
    } else if (auto *widget = qobject_cast<QWidget *>(control)) {
        widget->setEnabled(available);
        if (!available)
            widget->setToolTip(kNotYetAvailableText);
    }
}

void Tfrm_main::buildMenus()
{
    // Menus are cached by top-level name and by full path, so entries that share a path share one
    // menu. For "A/B", menu "A" is stored under "A" and its submenu "B" under "A/B".
    QHash<QString, QMenu *> menus;
    for (const MenuEntry &e : menuTable()) {
        if (e.place != EntryPlace::Menu)
            continue;
        const QStringList path = e.menuPath.split(QLatin1Char('/'));
        QMenu *menu = menus.value(path.first());
        if (!menu) {
            menu = menuBar()->addMenu(path.first());
            menu->setToolTipsVisible(true);
            menus.insert(path.first(), menu);
        }
        if (path.size() > 1) {
            QMenu *sub = menus.value(e.menuPath);
            if (!sub) {
                sub = menu->addMenu(path.at(1));
                sub->setToolTipsVisible(true);
                menus.insert(e.menuPath, sub);
            }
            menu = sub;
        }
        // A separator goes before the exit entry to set it apart from the entries above it in the
        // same menu.
        if (e.action == EntryAction::ExitSystem)
            menu->addSeparator();
        QAction *action = menu->addAction(e.caption);
        // Hidden entries still get an action and a registration, so entryControls finds them, but
        // they are not shown in the menu.
        action->setVisible(!e.hidden);
        registerControl(e.caption, action, isEntryAvailable(e));
        // The caption is copied so the lambda holds its own value rather than a reference into the
        // table.
        const QString caption = e.caption;
        connect(action, &QAction::triggered, this, [this, caption] { openEntry(caption); });
    }
    // F10 reaches the menu from the keyboard.
    auto *menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // F10 focuses the menu bar and activates its first top-level menu. It does nothing when the
    // bar has no menus.
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QList<QAction *> top = menuBar()->actions();
        if (!top.isEmpty()) {
            menuBar()->setFocus(Qt::ShortcutFocusReason);
            menuBar()->setActiveAction(top.first());
        }
    });
}

void Tfrm_main::buildFunctionArea()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralArea"));
    // This filter is how a right-click on the function area opens the pop-up menu (see the
    // ContextMenu branch of eventFilter).
    central->installEventFilter(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *side = new QWidget(central);
    side->setObjectName(QStringLiteral("sideColumn"));
    side->setAttribute(Qt::WA_StyledBackground);
    side->setFixedWidth(170);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("Tavomi"), side);
    title->setObjectName(QStringLiteral("sideTitle"));
    auto *subtitle = new QLabel(QStringLiteral("进销存专家"), side);
    subtitle->setObjectName(QStringLiteral("sideSubtitle"));
    sideLayout->addWidget(title);
    sideLayout->addWidget(subtitle);
    // Button i and page i are built from the same caption list, so index i of m_pageButtons and of
    // m_pages refer to the same page.
    const QStringList captions = pageCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QPushButton(captions.at(i), side);
        button->setObjectName(QStringLiteral("pageButton%1").arg(i));
        button->setCheckable(true);
        // autoDefault is off so that Enter pressed elsewhere in the window does not press a page
        // button.
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(QStringLiteral("Alt+%1").arg(i + 1));
        connect(button, &QPushButton::clicked, this, [this, i] { selectPage(i); });
        // Alt+1 selects page 0, Alt+2 selects page 1, and so on. The shortcut also moves focus to
        // the button so keyboard navigation starts from there.
        auto *key = new QShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)), this);
        connect(key, &QShortcut::activated, this, [this, i] {
            selectPage(i);
            // The button is appended to m_pageButtons below, before any shortcut can fire, so
            // index i exists when this runs.
            m_pageButtons.at(i)->setFocus(Qt::ShortcutFocusReason);
        });
        sideLayout->addWidget(button);
        m_pageButtons << button;
    }
    sideLayout->addStretch();
    layout->addWidget(side);

    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("functionArea"));
    m_pages->setAttribute(Qt::WA_StyledBackground);
    for (int i = 0; i < captions.size(); ++i)
        m_pages->addWidget(buildPage(i));
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);
}

// Builds the page with this index: Icon entries of the page become tiles in table order, and
// Report entries become links in a box below the tiles. Entries of other places are skipped.
QWidget *Tfrm_main::buildPage(int page)
{
    auto *widget = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(36, 24, 36, 24);
    auto *title = new QLabel(pageCaptions().at(page), widget);
    title->setObjectName(QStringLiteral("pageTitle"));
    layout->addWidget(title);
    layout->addSpacing(12);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(18);
    // n counts only the tiles actually placed, so skipped entries leave no gaps in the grid.
    int n = 0;
    bool hasReports = false;
    for (const MenuEntry &e : menuTable()) {
        if (e.page != page)
            continue;
        // Report entries are only noted here. A second pass places them, so the report box always
        // comes below the tile grid.
        if (e.place == EntryPlace::Report) {
            hasReports = true;
            continue;
        }
        if (e.place != EntryPlace::Icon)
            continue;
        const bool available = isEntryAvailable(e);
        // Each tile is a button above a label. Both carry the caption property and this window's
        // filter: the button opens its entry by click or by Enter, the label by a left-click
        // release.
        auto *tile = new QWidget(widget);
        auto *tileLayout = new QVBoxLayout(tile);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        tileLayout->setSpacing(4);
        auto *button = new QToolButton(tile);
        button->setObjectName(QStringLiteral("tile"));
        button->setIcon(tileIcon(e.caption));
        button->setIconSize(QSize(52, 52));
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty(kEntryProperty, e.caption);
        button->installEventFilter(this);
        auto *label = new QLabel(e.caption, tile);
        label->setAlignment(Qt::AlignCenter);
        label->setProperty(kEntryProperty, e.caption);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
        tileLayout->addWidget(button, 0, Qt::AlignHCenter);
        tileLayout->addWidget(label, 0, Qt::AlignHCenter);
        // The button and the label are registered under the same caption, so entryControls returns
        // both widgets of a tile.
        registerControl(e.caption, button, available);
        registerControl(e.caption, label, available);
        const QString caption = e.caption;
        connect(button, &QToolButton::clicked, this, [this, caption] { openEntry(caption); });
        grid->addWidget(tile, n / kTileColumns, n % kTileColumns, Qt::AlignLeft | Qt::AlignTop);
        ++n;
    }
    // Stretch in the column after the last tile keeps the tiles packed to the left.
    grid->setColumnStretch(kTileColumns, 1);
    layout->addLayout(grid);
    layout->addSpacing(24);

    if (hasReports) {
        auto *box = new QGroupBox(QStringLiteral("<<报表汇总区>>"), widget);
        box->setObjectName(QStringLiteral("reportBox"));
        auto *links = new QGridLayout(box);
        links->setHorizontalSpacing(40);
        links->setVerticalSpacing(10);
        int r = 0;
        for (const MenuEntry &e : menuTable()) {
            if (e.page != page || e.place != EntryPlace::Report)
                continue;
            auto *label = new QLabel(QStringLiteral("▸ ") + e.caption, box);
            label->setProperty(kEntryProperty, e.caption);
            label->setCursor(Qt::PointingHandCursor);
            label->installEventFilter(this);
            registerControl(e.caption, label, isEntryAvailable(e));
            // Report links fill three columns. The fifth report (r = 4) lands at row 1, column 1.
            // Column 3 takes the stretch.
            links->addWidget(label, r / 3, r % 3);
            ++r;
        }
        links->setColumnStretch(3, 1);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    return widget;
}

// Four panels alternate caption and value. Even indexes are captions (minimum width 90) and odd
// indexes are values (minimum width 140). fillStatusBar writes indexes 1 and 3, so the order must
// stay.
void Tfrm_main::buildStatusBar()
{
    const QStringList names = {QStringLiteral("statusDateCaption"), QStringLiteral("statusDate"),
                               QStringLiteral("statusUserCaption"), QStringLiteral("statusUser")};
    const QStringList texts = {QStringLiteral("  操作日期："), QString(), QStringLiteral("操作员："), QString()};
    for (int i = 0; i < names.size(); ++i) {
        auto *panel = new QLabel(texts.at(i), this);
        panel->setObjectName(names.at(i));
        panel->setMinimumWidth(i % 2 == 0 ? 90 : 140);
        statusBar()->addWidget(panel);
        m_statusPanels << panel;
    }
}

void Tfrm_main::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setToolTipsVisible(true);
    for (const MenuEntry &e : menuTable()) {
        if (e.place != EntryPlace::Popup)
            continue;
        QAction *action = m_popup->addAction(e.caption);
        registerControl(e.caption, action, isEntryAvailable(e));
        const QString caption = e.caption;
        connect(action, &QAction::triggered, this, [this, caption] { openEntry(caption); });
    }
}

// Called only after a successful login in start, because it reads the current login identity.
void Tfrm_main::fillStatusBar()
{
    m_statusPanels.at(1)->setText(Clock::today());
    m_statusPanels.at(3)->setText(QStringLiteral(" ") + LoginIdentity::current().userName);
}

QStringList Tfrm_main::statusTexts() const
{
    QStringList out;
    for (QLabel *panel : m_statusPanels)
        out << panel->text();
    return out;
}

// Every button first loses the mark, then only the chosen one gets it back and is checked. For
// example, a button reading "X>>" returns to "X" when another page is selected.
void Tfrm_main::selectPage(int page)
{
    for (int i = 0; i < m_pageButtons.size(); ++i) {
        QPushButton *button = m_pageButtons.at(i);
        QString text = button->text();
        if (text.endsWith(kPageMark))
            text.chop(kPageMark.size());
        if (i == page)
            text += kPageMark;
        button->setText(text);
        button->setChecked(i == page);
    }
    m_pages->setCurrentIndex(page);
}

int Tfrm_main::currentPage() const
{
    return m_pages->currentIndex();
}

// The welcome message is shown on every call.
bool Tfrm_main::start()
{
    Messages::info(QStringLiteral("当前工作日期:") + Clock::today() + QStringLiteral("日   祝您使用愉快!"));
    // After a lock (lockSystem clears m_firstShowing), start only shows the window again, without
    // a new login.
    if (!m_firstShowing) {
        showMaximized();
        return true;
    }
    // Form flags and the identity are reset before the login, so nothing of a previous user
    // carries over.
    m_formFlags.clear();
    LoginIdentity::current() = LoginIdentity();
    {
        TFrmUserLogin login;
        // adjustSize comes first so that rect() has the dialog's real size when it is centred on
        // the primary screen.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            login.adjustSize();
            login.move(screen->availableGeometry().center() - login.rect().center());
        }
        m_runDialog(login);
    }
    const LoginIdentity &who = LoginIdentity::current();
    // A closed or failed login ends the program.
    if (!who.loggedIn)
        return false;

    // A cashier goes straight to the counter. One who may open nothing else there ends the
    // program when the counter closes; one with other rights comes back to the main window.
    // The administrator always gets the main window.
    const MenuEntry *pos = findMenuEntry(QStringLiteral("前台POS销售"));
    bool cashier = false;
    // The work number must not be the administrator's, the POS entry must exist and be available,
    // and the user must hold the POS right. An Error while checking counts as not a cashier.
    try {
        cashier = who.workNumber != kAdminWorkNumber && pos && isEntryAvailable(*pos)
            && hasRight(Session::current(), QStringLiteral("POS前台销售"));
    } catch (const Error &) {
        cashier = false;
    }
    if (cashier) {
        runAutomaticBackup(false);
        bool onlyTheCounter = true;
        // The counter returns when its form closes. If an Error is thrown, onlyTheCounter stays
        // true, so the program ends after the exit backup.
        try {
            frontCounterSale();
            onlyTheCounter = !mayUseMainWindow();
        } catch (const Error &e) {
            Messages::error(e.message());
        }
        if (onlyTheCounter) {
            // Closing the counter ends the program: that is this workstation's exit.
            runAutomaticBackup(true);
            return false;
        }
    }

    showMaximized();
    fillStatusBar();
    runAutomaticBackup(false);
    // The defaults form opens at start-up unless the ini value is "1". A missing value reads as
    // "0", which opens it.
    if (IniFile::read(kBdchangeIni, QStringLiteral("启动提示设置"), QStringLiteral("0")) != QLatin1String("1")) {
        const MenuEntry *defaults = findMenuEntry(QStringLiteral("默认资料设置"));
        if (defaults && isEntryAvailable(*defaults))
            openEntry(defaults->caption);
    }
    return true;
}

// Unknown or unavailable entries return false before any session access. Any Error thrown after
// that is shown and returns false; other exception types are not caught here.
bool Tfrm_main::openEntry(const QString &caption)
{
    const MenuEntry *found = findMenuEntry(caption);
    if (!found || !isEntryAvailable(*found))
        return false;
    const MenuEntry &e = *found;
    try {
        Session &session = Session::current();
        // An entry with an empty right needs no check.
        if (!e.right.isEmpty() && !hasRight(session, e.right)) {
            Messages::warning(kNoRightText, QStringLiteral("操作提示"));
            return false;
        }
        // The log line is written before the action, or after it when logAfter is set. The
        // after-log is written only if the action completed: a form that fails to open returns
        // false before it.
        auto writeLog = [&] { logCommand(session, e.logCategory, e.logText); };
        if (!e.logText.isEmpty() && !e.logAfter)
            writeLog();
        switch (e.action) {
        case EntryAction::OpenForm: {
            QStringList arguments = e.arguments;
            // For these entries, the table's arguments are replaced by the current user name and
            // work number, in that order.
            if (e.passesIdentity)
                arguments = {LoginIdentity::current().userName, LoginIdentity::current().workNumber};
            if (!FormRegistry::open(e.form, this, arguments))
                return false;
            break;
        }
        case EntryAction::FrontCounterSale:
            frontCounterSale();
            break;
        case EntryAction::VideoHelp:
            playHelpVideo();
            break;
        case EntryAction::TextEditor:
            startTool(kTextEditorKey,
                      {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("kwrite"),
                       QStringLiteral("kate"), QStringLiteral("mousepad"), QStringLiteral("pluma"), QStringLiteral("xed"),
                       QStringLiteral("featherpad"), QStringLiteral("leafpad"), QStringLiteral("notepad.exe")},
                      QStringLiteral("记事本"));
            break;
        case EntryAction::Calculator:
            startTool(kCalculatorKey,
                      {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                       QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc"),
                       QStringLiteral("calc.exe")},
                      QStringLiteral("计算器"));
            break;
        case EntryAction::LockSystem:
            lockSystem();
            break;
        case EntryAction::ExitSystem:
            close();
            break;
        case EntryAction::Guide:
            // A default Topic has an empty chapter, which opens the guide's contents.
            help::openGuide(help::Topic(), this);
            break;
        case EntryAction::About: {
            AboutDialog about(this);
            m_runDialog(about);
            break;
        }
        }
        if (!e.logText.isEmpty() && e.logAfter)
            writeLog();
        return true;
    } catch (const Error &error) {
        Messages::error(error.message());
        return false;
    }
}

// If the POS setup is incomplete, the user is warned and the defaults form is opened. The setup is
// then read again, and the counter opens with its warehouse and account only once the setup is
// ready.
void Tfrm_main::frontCounterSale()
{
    Session &session = Session::current();
    sales::PosSetup setup = sales::readPosSetup(session);
    if (!sales::posSetupReady(session, setup)) {
        Messages::warning(QStringLiteral("请先设置POS前台销售的初始资料!"));
        FormRegistry::open(QStringLiteral("Tfrm_Default"), this);
        // Once the defaults are saved the counter opens; left unset, nothing does.
        setup = sales::readPosSetup(session);
        if (!sales::posSetupReady(session, setup))
            return;
    }
    FormRegistry::open(QStringLiteral("Tfrm_sell_pos"), this, {setup.warehouse, setup.account});
}

// True when at least one available entry has a right other than the POS right and the user has
// been granted it. Entries without a right do not count.
bool Tfrm_main::mayUseMainWindow() const
{
    const QStringList granted = grantedRights(Session::current(), LoginIdentity::current().workNumber);
    for (const MenuEntry &e : menuTable())
        if (!e.right.isEmpty() && e.right != QStringLiteral("POS前台销售") && granted.contains(e.right) && isEntryAvailable(e))
            return true;
    return false;
}

void Tfrm_main::playHelpVideo()
{
    Messages::info(QStringLiteral("说明：如果您的电脑没有安装任何播放器，您可以先安装视频播放器,再自行打开文件播放，视频文件放在本软件安装目录下面,文件名为myhelp.wmv 文件"));
    // The result of the URL opener is not checked; the note shown above tells the user where the
    // file is.
    m_openUrl(QUrl::fromLocalFile(ProgramFolder::filePath(QStringLiteral("help/myhelp.wmv"))));
}

void Tfrm_main::startTool(const QString &key, const QStringList &candidates, const QString &toolName)
{
    // A command stored in the ini file takes precedence. Otherwise the first candidate found is
    // stored there, so later calls read it from the ini file. A failed write is ignored and the
    // tool still starts.
    QString command = IniFile::read(kBdchangeIni, key).trimmed();
    if (command.isEmpty()) {
        command = firstExecutable(candidates);
        if (!command.isEmpty()) {
            try {
                IniFile::write(kBdchangeIni, key, command); // kept so the user can change it
            } catch (const Error &) {
            }
        }
    }
    if (command.isEmpty()) {
        Messages::warning(QStringLiteral("本机没有找到%1程序。请先安装一个，或在 bdchange.ini 的 [currensys] 节中用“%2”写明它的启动命令。")
                              .arg(toolName, key));
        return;
    }
    // The command is split like a shell line, so a program path and its arguments can be given
    // together: "\"/opt/a b/calc\" -s" becomes program "/opt/a b/calc" with arguments ["-s"].
    const QStringList parts = QProcess::splitCommand(command);
    // A command that splits into nothing, or a launch that fails, produces a warning naming the
    // ini key to check.
    if (parts.isEmpty() || !m_launch(parts.first(), parts.mid(1)))
        Messages::warning(QStringLiteral("无法启动%1：%2\n请检查 bdchange.ini 的 [currensys] 节中的“%3”。").arg(toolName, command, key));
}

void Tfrm_main::lockSystem()
{
    if (!Messages::question(QStringLiteral("进销存软件"), QStringLiteral("确定锁定系统吗")))
        return;
    // The state is set before the dialog, so closeEvent refuses to close while locked. Clearing
    // m_firstShowing makes a later start skip the login.
    m_lockState = kLocked;
    m_firstShowing = false;
    // A failure to record the lock is shown, but the lock dialog is still run.
    try {
        UserService(Session::current()).lock();
    } catch (const Error &e) {
        Messages::error(e.message());
    }
    const LoginIdentity &who = LoginIdentity::current();
    Tfrm_lock_system dialog(who.workNumber, who.userName);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        dialog.adjustSize();
        dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    }
    // While the main window is hidden, no closing message box may end the program.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    // With the main window hidden, the lock dialog and message boxes are the only windows. Closing
    // one of them must not end the program, so quitting on the last closed window is switched off
    // and restored afterwards.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    hide();
    m_runDialog(dialog);
    m_lockState = kOk;
    showMaximized();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
}

void Tfrm_main::showEvent(QShowEvent *event)
{
    // Each show resets the lock state to unlocked and empties the window title set in the
    // constructor.
    m_lockState = kOk;
    setWindowTitle(QString());
    QMainWindow::showEvent(event);
}

void Tfrm_main::closeEvent(QCloseEvent *event)
{
    // While the lock dialog is up, closing is refused.
    if (m_lockState != kOk) {
        Messages::warning(QStringLiteral("系统已经锁定，暂不能关闭系统,请解锁后再关闭系统!"), QStringLiteral("操作提示"));
        event->ignore();
        return;
    }
    if (!Messages::question(QStringLiteral("进销存软件"), QStringLiteral("是否退出管理系统？"))) {
        event->ignore();
        return;
    }
    // runAutomaticBackup also returns true when a due copy failed or was cancelled, so the
    // reminder appears only when no copy was due at all.
    if (!runAutomaticBackup(true))
        remindToBackUp();
    const LoginIdentity &who = LoginIdentity::current();
    try {
        logCommand(Session::current(), kLogImportant,
                   QStringLiteral("销售站点为：") + who.salesSite + QStringLiteral(" 姓名为：") + who.userName + QStringLiteral(" 工号为：")
                       + who.workNumber + QStringLiteral(" 成功退出进销存管理软件"));
    } catch (const Error &) {
        // The program ends all the same.
    }
    event->accept();
}

void Tfrm_main::remindToBackUp()
{
    const QString reminder = QStringLiteral("请您养成良好的数据备份习惯!每天请及时备份您的数据库!");
    const MenuEntry *backup = findMenuEntry(QStringLiteral("备份数据库"));
    bool mayBackUp = false;
    try {
        // Users who have no backup entry, or lack its right, get a plain reminder instead of the
        // offer.
        mayBackUp = backup && isEntryAvailable(*backup) && hasRight(Session::current(), backup->right);
    } catch (const Error &) {
        mayBackUp = false;
    }
    if (!mayBackUp) {
        Messages::info(reminder);
        return;
    }
    // Enter answers No and the program ends as it always did: the user has just said to quit, and
    // a habitual Enter must not open a backup that can take minutes on a large database. Backing
    // up takes a deliberate "是".
    if (Messages::current().ask(QStringLiteral("操作提示"), reminder + QStringLiteral("\n\n现在备份吗？"), Messages::Default::No))
        openEntry(backup->caption);
}

bool Tfrm_main::runAutomaticBackup(bool atExit)
{
    using maintenance::AutoBackup;
    const maintenance::AutoBackupSettings settings = readAutoBackupSettings();
    // When the setting is off, no copy is due and the caller shows its reminder.
    if (settings.when == maintenance::AutoBackupSettings::When::Off)
        return false;
    // The progress window exists only once a due copy starts. Afterwards, its cancel state is what
    // tells a user's cancel apart from a real failure.
    std::optional<CopyProgressWindow> progress;
    QString reason;
    try {
        Session &session = Session::current();
        std::unique_ptr<maintenance::DatabaseCopier> copier = maintenance::databaseCopier(session);
        const AutoBackup rule(settings, copier->suffix());
        if (!rule.isDue(atExit ? AutoBackup::Moment::Exit : AutoBackup::Moment::Start))
            return false;
        // The wait cursor is restored on both paths: the inner catch restores it and rethrows to
        // the outer handlers.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        progress.emplace(this, QStringLiteral("自动备份"));
        QString copy;
        try {
            copy = rule.run(*copier, progress->callback());
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
        try {
            logCommand(session, kLogImportant, QStringLiteral("自动备份数据库到 ") + QDir::toNativeSeparators(copy));
        } catch (const Error &) {
            // The copy is made; a log row that cannot be written does not undo it.
        }
        // Only a start-up backup reports to the status bar, for 10 seconds; at exit the window is
        // closing.
        if (!atExit)
            statusBar()->showMessage(QStringLiteral("已自动备份数据库到 ") + QDir::toNativeSeparators(copy), 10000);
        return true;
    } catch (const Error &e) {
        reason = e.message();
    } catch (const std::exception &e) {
        reason = QString::fromLocal8Bit(e.what());
    }
    // The user stopped it: nothing to report.
    if (progress && progress->wasCanceled())
        return true;
    try {
        // Every failure is logged, but m_autoBackupFailureShown limits the warning to once per run
        // of the program.
        logCommand(Session::current(), kLogImportant, QStringLiteral("自动备份失败：") + reason);
    } catch (const Error &) {
    }
    if (!m_autoBackupFailureShown) {
        m_autoBackupFailureShown = true;
        Messages::warning(QStringLiteral("自动备份失败：%1\n请在\"备份数据库\"中检查自动备份的设置。").arg(reason));
    }
    return true;
}

bool Tfrm_main::eventFilter(QObject *watched, QEvent *event)
{
    // Only entry widgets carry the property. The central widget has none, so it falls through to
    // the context-menu branch.
    const QVariant entry = watched->property(kEntryProperty);
    if (entry.isValid()) {
        auto *widget = static_cast<QWidget *>(watched);
        auto *label = qobject_cast<QLabel *>(watched);
        switch (event->type()) {
        case QEvent::Enter:
            // Hover styling is applied only to enabled labels. Leave always clears it, so a label
            // disabled while hovered does not stay underlined.
            if (label && label->isEnabled())
                setHovered(label, true);
            break;
        case QEvent::Leave:
            if (label)
                setHovered(label, false);
            break;
        case QEvent::MouseButtonRelease:
            // A label opens its entry on a left-button release inside its own rectangle. Releasing
            // after dragging away does nothing.
            if (label && widget->isEnabled() && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
                && widget->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
                openEntry(entry.toString());
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Return or Enter opens the entry from a focused tile button; labels do not take this
            // path.
            if (!label && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                openEntry(entry.toString());
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == centralWidget() && event->type() == QEvent::ContextMenu) {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        // The pop-up opens 50 pixels below the pointer's global position.
        m_popup->popup(menuEvent->globalPos() + QPoint(0, 50));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tavomi
