/*
 * Builds the main window: its actions, the controls linked to them, the menu and the connections
 * to the controller that does the work. Each command exists once as a QAction; buttons, check
 * boxes, menu entries and shortcuts all lead to it, so enabling or checking the action updates
 * them together. The constructor runs the steps in a fixed order, because controls need the
 * actions, and the window's size needs both the controls and the menu. Closing stops the
 * controller, and the destructor takes the scan window down before the rest.
 */
#include "app/MainWindow.h"

#include "app/ActionLink.h"
#include "app/EnterKey.h"
#include "app/FirstFieldGroupBox.h"
#include "app/NameComboBox.h"
#include "app/OpaqueLineEdit.h"
#include "app/ScanDialog.h"
#include "core/NetworkScan.h"
#include "platform/RandomTransactionId.h"
#include "platform/TableVendorLookup.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Design size of the window at 96 dpi.
constexpr int DesignWidth = 367;
constexpr int DesignHeight = 270;

// The action belongs to owner. The hint becomes the tool tip of a linked button as well, since
// linkButtonToAction() copies it.
QAction* makeAction(QObject* owner, const char* name, const QString& category,
                    const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    action->setProperty("category", category);
    action->setToolTip(hint);
    return action;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength, const QString& hint) {
    auto* edit = new OpaqueLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setToolTip(hint);
    return edit;
}

// Read-only fields: the button face with the button's text, which the
// palette keeps readable on it.
void paintAsButtonFace(QLineEdit* edit) {
    // The active and inactive groups get both the button's face and its text colour. The disabled
    // group gets only the face, so disabled text keeps its own colour.
    QPalette palette = edit->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Button));
        palette.setColor(group, QPalette::Text, palette.color(group, QPalette::ButtonText));
    }
    palette.setColor(QPalette::Disabled, QPalette::Base,
                     palette.color(QPalette::Disabled, QPalette::Button));
    edit->setPalette(palette);
}

} // namespace

// The constructors delegate in a chain: this one supplies the standard folders, the next makes a
// loader from the folders, and the last, which takes the loader over, builds the window.
MainWindow::MainWindow(const NetworkServices& services, QWidget* parent, KnownComputers* computers,
                       WakeRelay* relay)
    : MainWindow(services, standardVendorFolders(), parent, computers, relay) {}

MainWindow::MainWindow(const NetworkServices& services, const QStringList& vendorFolders,
                       QWidget* parent, KnownComputers* computers, WakeRelay* relay)
    // The vendor lists are read while the window is built and shown.
    : MainWindow(services, std::make_unique<VendorListLoader>(vendorFolders), parent, computers,
                 relay) {}

MainWindow::MainWindow(const NetworkServices& services,
                       std::unique_ptr<VendorListLoader> vendorLoader, QWidget* parent,
                       KnownComputers* computers, WakeRelay* relay)
    : QMainWindow(parent), m_vendorLoader(std::move(vendorLoader)),
      m_vendors(std::make_unique<TableVendorLookup>(m_vendorTable)), m_computers(computers),
      m_udp(&services.udp), m_upProbe(&services.upProbe),
      m_upCheck(std::make_unique<UpCheck>(services.upProbe, services.neighbours)) {
    // The window keeps pointers to the UDP and probe services and to the computer list, so these
    // must outlive it. computers may be null; the Computers command is then disabled.
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Lanrouse"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // The controller is handed the vendor lookup by reference and is made before
    // connectController(), which needs it.
    m_controller = new ActionController(
        ActionController::Services{services, *m_vendors, randomTransactionId, m_computers, relay},
        this);
    m_controller->setObjectName(QStringLiteral("actionController"));

    // createControls() links buttons to the actions, so these must exist by then. createMenu()
    // measures the window at its end, so it follows the controls.
    createActions();
    createControls();
    createMenu();
    connectController();
    connectComputers();
    initialize();
}

// These steps run in the destructor's body, while the window's members still exist; hide() comes
// last because the focus change it causes can still reach the fields. Deleting a null scan window
// does nothing.
MainWindow::~MainWindow() {
    // The scan window listens to the engines, which go first.
    delete m_scanDialog;
    finalize();
    // A window still shown is hidden while its parts are there: the focus
    // leaves the Name field, which may then complete its text ("nas" to a
    // known "NAS") and fill the MAC and vendor fields from it.
    hide();
}

void MainWindow::createActions() {
    m_exitAction = makeAction(this, "exitAction", QStringLiteral("Common"), tr("E&xit"),
                              tr("Quit the Program"));
    m_exitAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    m_exitAction->setIcon(QIcon::fromTheme(QStringLiteral("application-exit")));
    m_aboutAction = makeAction(this, "aboutAction", QStringLiteral("Common"), tr("&About..."),
                               tr("Display About Dialog"));
    m_wakeUpAction = makeAction(this, "wakeUpAction", QStringLiteral("WakeUp"), tr("Wake Up"),
                                tr("Wake Up Remote Computer"));
    // Enter is the default button: it runs Wake Up only while it is enabled,
    // unless a push button has the focus (see letEnterPressWhileFocused).
    m_wakeUpAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    m_getMacAction = makeAction(this, "getMacAction", QStringLiteral("WakeUp"), tr("&Get MAC"),
                                tr("Get MAC Address of Remote Computer"));
    m_pingAction = makeAction(this, "pingAction", QStringLiteral("WakeUp"), tr("&Ping"),
                              tr("Ping Remote Computer"));
    // Stop and Wake Up are not in the menu, and linkButtonToAction() does not add an action to its
    // button. Their Esc and Enter shortcuts work because addActions() at the end puts them on the
    // window.
    m_stopAction = makeAction(this, "stopAction", QStringLiteral("WakeUp"), tr("Stop"),
                              tr("Stops Current Action"));
    // Esc is the cancel button: it runs Stop only while it is enabled.
    m_stopAction->setShortcut(QKeySequence(Qt::Key_Escape));
    // Stop starts disabled, and with it the Esc shortcut and, through the link, the Stop button.
    m_stopAction->setEnabled(false);
    m_useArpAction = makeAction(this, "useArpAction", QStringLiteral("Options"), tr("Use &ARP"),
                                tr("Use Address Resolution Protocol (ARP) to get MAC Address"));
    m_useNetBiosAction =
        makeAction(this, "useNetBiosAction", QStringLiteral("Options"), tr("Use N&BTStat"),
                   tr("Use NetBIOS Status Query to get MAC Address"));
    // triggered comes from a click or a shortcut, not from setChecked(), so setting the marks here
    // does not run updateActions() while the controls are still to be made.
    for (QAction* option : {m_useArpAction, m_useNetBiosAction}) {
        option->setCheckable(true); // auto-check: the mark turns before the handler runs
        option->setChecked(true);
        connect(option, &QAction::triggered, this, [this] { updateActions(); });
    }

    m_forgetAction =
        makeAction(this, "forgetAction", QStringLiteral("WakeUp"), tr("&Forget Computer"),
                   tr("Remove the Remote Computer from the List of Known Computers"));
    m_forgetAction->setEnabled(false);

    m_computersAction =
        makeAction(this, "computersAction", QStringLiteral("Common"), tr("&Computers..."),
                   tr("Change the Remembered Computers and their Relays"));
    // Only a window with a list of computers has any to change.
    m_computersAction->setEnabled(m_computers != nullptr);
    connect(m_computersAction, &QAction::triggered, this, &MainWindow::showComputersDialog);

    m_scanNetworkAction =
        makeAction(this, "scanNetworkAction", QStringLiteral("Common"), tr("Sca&n Network..."),
                   tr("Find the Computers on this Computer's Networks"));
    // Enabled once the window has the services of a scan.
    m_scanNetworkAction->setEnabled(false);
    connect(m_scanNetworkAction, &QAction::triggered, this, &MainWindow::showScanDialog);

    // Exit goes through close(), so closeEvent() stops a running action on this way out too.
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);

    // Window-wide shortcuts live on the window itself.
    addActions({m_exitAction, m_wakeUpAction, m_stopAction});
}

// Needs the actions from createActions(): the buttons and check boxes take their captions, hints
// and states from them.
void MainWindow::createControls() {
    m_centralWidget = new QWidget(this);
    m_centralWidget->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(m_centralWidget);

    m_computerGroup = new FirstFieldGroupBox(tr("Remo&te"), m_centralWidget);
    m_computerGroup->setObjectName(QStringLiteral("computerGroup"));
    m_nameEdit = new NameComboBox(m_computerGroup);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setMaxLength(255);
    m_nameEdit->setToolTip(tr("Remote Computer Name or IP Address"));
    m_addressEdit = makeEdit(m_computerGroup, "addressEdit", 20, tr("Remote Computer IP Address"));
    // Read-only rather than disabled, so the text can still be selected and copied.
    m_addressEdit->setReadOnly(true);
    paintAsButtonFace(m_addressEdit);
    m_macEdit =
        makeEdit(m_computerGroup, "macEdit", 24, tr("Remote Computer Network Adapter MAC Address"));
    m_vendorEdit = makeEdit(m_computerGroup, "vendorEdit", 32767,
                            tr("Organization Owning Remote Computer Network Adapter MAC Address"));
    m_vendorEdit->setReadOnly(true);
    paintAsButtonFace(m_vendorEdit);
    m_vendorAddressEdit =
        makeEdit(m_computerGroup, "vendorAddressEdit", 32767, tr("Organization Address"));
    m_vendorAddressEdit->setReadOnly(true);
    paintAsButtonFace(m_vendorAddressEdit);

    // IP and MAC keep their short design width; the other fields widen.
    const int shortWidth =
        m_addressEdit->fontMetrics().horizontalAdvance(QStringLiteral("00-00-00-00-00-00WW")) + 12;
    // Wide enough for a MAC address with dashes, 17 characters, plus two wide letters and 12
    // pixels, measured in the font in use.
    m_addressEdit->setFixedWidth(shortWidth);
    m_macEdit->setFixedWidth(shortWidth);

    auto* remoteGrid = new QGridLayout(m_computerGroup);
    remoteGrid->setHorizontalSpacing(6);
    remoteGrid->setVerticalSpacing(3);
    const struct {
        const char* name;
        const char* caption;
        QWidget* edit;
    } rows[] = {{"nameLabel", QT_TR_NOOP("&Name:"), m_nameEdit},
                {"addressLabel", QT_TR_NOOP("&IP:"), m_addressEdit},
                {"macLabel", QT_TR_NOOP("&MAC:"), m_macEdit},
                {"vendorLabel", QT_TR_NOOP("Org.:"), m_vendorEdit},
                {"vendorAddressLabel", QT_TR_NOOP("Addr.:"), m_vendorAddressEdit}};
    int row = 0;
    for (const auto& entry : rows) {
        auto* label = new QLabel(tr(entry.caption), m_computerGroup);
        label->setObjectName(QLatin1String(entry.name));
        label->setBuddy(entry.edit);
        remoteGrid->addWidget(label, row, 0);
        // The fixed-width IP and MAC fields are aligned left, as they would otherwise be centred
        // in the stretched column. An empty alignment lets the other fields fill it.
        remoteGrid->addWidget(entry.edit, row, 1,
                              entry.edit == m_addressEdit || entry.edit == m_macEdit
                                  ? Qt::AlignLeft
                                  : Qt::Alignment());
        ++row;
    }
    remoteGrid->setColumnStretch(1, 1);

    const auto makeButton = [this](const char* name, QAction* action) {
        auto* button = new QPushButton(m_centralWidget);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        // The link gives the button its caption, so it has to come before the width is measured
        // below. Enter on the focused button calls click(), which takes the same way to the action
        // as the mouse.
        linkButtonToAction(button, action);
        letEnterPressWhileFocused(button);
        return button;
    };
    m_wakeUpButton = makeButton("wakeUpButton", m_wakeUpAction);
    m_getMacButton = makeButton("getMacButton", m_getMacAction);
    m_pingButton = makeButton("pingButton", m_pingAction);
    m_stopButton = makeButton("stopButton", m_stopAction);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(7);
    // A caption that needs 60 pixels gets a 75 pixel button, one that needs 92 gets 92.
    for (QPushButton* button : {m_wakeUpButton, m_getMacButton, m_pingButton, m_stopButton}) {
        // The laid-out width, or the caption's where it needs more.
        button->setMinimumWidth(std::max(75, button->sizeHint().width()));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    m_optionsGroup = new FirstFieldGroupBox(tr("&Options"), m_centralWidget);
    m_optionsGroup->setObjectName(QStringLiteral("optionsGroup"));
    m_useArpCheck = new QCheckBox(m_optionsGroup);
    m_useArpCheck->setObjectName(QStringLiteral("useArpCheck"));
    // A click on the box is first undone by the link, then triggers the action, whose new mark is
    // copied back; updateActions() runs from the action's triggered signal.
    linkButtonToAction(m_useArpCheck, m_useArpAction);
    m_useNetBiosCheck = new QCheckBox(m_optionsGroup);
    m_useNetBiosCheck->setObjectName(QStringLiteral("useNetBiosCheck"));
    linkButtonToAction(m_useNetBiosCheck, m_useNetBiosAction);
    auto* options = new QHBoxLayout(m_optionsGroup);
    options->addWidget(m_useArpCheck);
    options->addWidget(m_useNetBiosCheck);
    options->addStretch(1);

    auto* grid = new QGridLayout(m_centralWidget);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(7);
    grid->setVerticalSpacing(3);
    grid->addWidget(m_computerGroup, 0, 0);
    // The buttons span both rows, beside the computer group and the options group. Only column 0
    // stretches, so extra width goes to the fields and not to the buttons.
    grid->addLayout(buttons, 0, 1, 2, 1);
    grid->addWidget(m_optionsGroup, 1, 0);
    grid->setColumnStretch(0, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(true);
    m_statusLabel = new QLabel(m_statusBar);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // A status may quote text from elsewhere (a relay's): never read as markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusBar->addWidget(m_statusLabel, 1);
    setStatusBar(m_statusBar);

    // Each call puts its second widget right after its first, so the pairs must run in order.
    // FirstFieldGroupBox follows this chain: Alt+O lands on Use ARP because it comes before Use
    // NBTStat.
    setTabOrder(m_nameEdit, m_addressEdit);
    setTabOrder(m_addressEdit, m_macEdit);
    setTabOrder(m_macEdit, m_vendorEdit);
    setTabOrder(m_vendorEdit, m_vendorAddressEdit);
    setTabOrder(m_vendorAddressEdit, m_wakeUpButton);
    setTabOrder(m_wakeUpButton, m_getMacButton);
    setTabOrder(m_getMacButton, m_pingButton);
    setTabOrder(m_pingButton, m_stopButton);
    setTabOrder(m_stopButton, m_useArpCheck);
    setTabOrder(m_useArpCheck, m_useNetBiosCheck);
}

// Forget Computer and the other entries are the same actions made in createActions(), so their
// enabled state shows here without further code. The menu is filled before the size is taken, as
// the menu bar counts towards it.
void MainWindow::createMenu() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    file->addAction(m_scanNetworkAction);
    file->addAction(m_computersAction);
    file->addSeparator();
    file->addAction(m_forgetAction);
    file->addSeparator();
    file->addAction(m_exitAction);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    help->addAction(m_aboutAction);
    menuBar()->setObjectName(QStringLiteral("menuBar"));

    // The window can only be widened; the laid-out size is the smallest,
    // unless the fonts in use need more room.
    const QSize hint = sizeHint();
    // With a size hint of 350 by 284 the window opens 367 wide and is fixed at 284 high. The
    // smallest width comes from minimumSizeHint(), the opening width from sizeHint(), so it may
    // open wider than its minimum.
    const int height = std::max(DesignHeight, hint.height());
    setMinimumWidth(std::max(DesignWidth, minimumSizeHint().width()));
    setFixedHeight(height);
    resize(std::max(DesignWidth, hint.width()), height);
}

// QMainWindow would show the tip as a temporary message, which hides m_statusLabel while it lasts.
// Returning true ends the event here.
bool MainWindow::event(QEvent* event) {
    // Hints are tool-tips: the status bar shows the status and nothing in its place.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

// m_closed is set before anything else, so code run by closing the scan window or by stop()
// already finds it set. The scan window is closed along with this one if there is one, as it would
// otherwise stay open by itself.
void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing ends a wait under way like Stop does.
    m_closed = true;
    if (m_scanDialog)
        m_scanDialog->close();
    m_controller->stop();
    QMainWindow::closeEvent(event);
}
