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

MainWindow::MainWindow(const NetworkServices& services, QWidget* parent, KnownComputers* computers)
    : MainWindow(services, standardVendorFolders(), parent, computers) {}

MainWindow::MainWindow(const NetworkServices& services, const QStringList& vendorFolders,
                       QWidget* parent, KnownComputers* computers)
    // The vendor lists are read while the window is built and shown.
    : MainWindow(services, std::make_unique<VendorListLoader>(vendorFolders), parent, computers) {}

MainWindow::MainWindow(const NetworkServices& services,
                       std::unique_ptr<VendorListLoader> vendorLoader, QWidget* parent,
                       KnownComputers* computers)
    : QMainWindow(parent), m_vendorLoader(std::move(vendorLoader)),
      m_vendors(std::make_unique<TableVendorLookup>(m_vendorTable)), m_computers(computers),
      m_udp(&services.udp),
      m_upCheck(std::make_unique<UpCheck>(services.upProbe, services.neighbours)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Lanrouse"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    m_controller = new ActionController(
        ActionController::Services{services, *m_vendors, randomTransactionId, m_computers}, this);
    m_controller->setObjectName(QStringLiteral("actionController"));

    createActions();
    createControls();
    createMenu();
    connectController();
    connectComputers();
    initialize();
}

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
    actExit =
        makeAction(this, "actExit", QStringLiteral("Common"), tr("E&xit"), tr("Quit the Program"));
    actExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    actExit->setIcon(QIcon::fromTheme(QStringLiteral("application-exit")));
    actAbout = makeAction(this, "actAbout", QStringLiteral("Common"), tr("&About..."),
                          tr("Display About Dialog"));
    actWuWakeUp = makeAction(this, "actWuWakeUp", QStringLiteral("WakeUp"), tr("Wake Up"),
                             tr("Wake Up Remote Computer"));
    // Enter is the default button: it runs Wake Up only while it is enabled,
    // unless a push button has the focus (see letEnterPressWhileFocused).
    actWuWakeUp->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    actWuGetMAC = makeAction(this, "actWuGetMAC", QStringLiteral("WakeUp"), tr("&Get MAC"),
                             tr("Get MAC Address of Remote Computer"));
    actWuPing = makeAction(this, "actWuPing", QStringLiteral("WakeUp"), tr("&Ping"),
                           tr("Ping Remote Computer"));
    actWuStop = makeAction(this, "actWuStop", QStringLiteral("WakeUp"), tr("Stop"),
                           tr("Stops Current Action"));
    // Esc is the cancel button: it runs Stop only while it is enabled.
    actWuStop->setShortcut(QKeySequence(Qt::Key_Escape));
    actWuStop->setEnabled(false);
    actWuUseARP = makeAction(this, "actWuUseARP", QStringLiteral("Options"), tr("Use &ARP"),
                             tr("Use Address Resolution Protocol (ARP) to get MAC Address"));
    actWuUseNBTStat =
        makeAction(this, "actWuUseNBTStat", QStringLiteral("Options"), tr("Use N&BTStat"),
                   tr("Use NetBIOS Status Query to get MAC Address"));
    for (QAction* option : {actWuUseARP, actWuUseNBTStat}) {
        option->setCheckable(true); // auto-check: the mark turns before the handler runs
        option->setChecked(true);
        connect(option, &QAction::triggered, this, [this] { updateActions(); });
    }

    actWuForget = makeAction(this, "actWuForget", QStringLiteral("WakeUp"), tr("&Forget Computer"),
                             tr("Remove the Remote Computer from the List of Known Computers"));
    actWuForget->setEnabled(false);

    actionScanNetwork =
        makeAction(this, "actionScanNetwork", QStringLiteral("Common"), tr("Sca&n Network..."),
                   tr("Find the Computers on this Computer's Networks"));
    // Enabled once the window has the services of a scan.
    actionScanNetwork->setEnabled(false);
    connect(actionScanNetwork, &QAction::triggered, this, &MainWindow::showScanDialog);

    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actAbout, &QAction::triggered, this, &MainWindow::showAbout);

    // Window-wide shortcuts live on the window itself.
    addActions({actExit, actWuWakeUp, actWuStop});
}

void MainWindow::createControls() {
    panMain = new QWidget(this);
    panMain->setObjectName(QStringLiteral("panMain"));
    setCentralWidget(panMain);

    grpWuRemote = new FirstFieldGroupBox(tr("Remo&te"), panMain);
    grpWuRemote->setObjectName(QStringLiteral("grpWuRemote"));
    txtWuRemoteName = new NameComboBox(grpWuRemote);
    txtWuRemoteName->setObjectName(QStringLiteral("txtWuRemoteName"));
    txtWuRemoteName->setMaxLength(255);
    txtWuRemoteName->setToolTip(tr("Remote Computer Name or IP Address"));
    txtWuRemoteIP = makeEdit(grpWuRemote, "txtWuRemoteIP", 20, tr("Remote Computer IP Address"));
    txtWuRemoteIP->setReadOnly(true);
    paintAsButtonFace(txtWuRemoteIP);
    txtWuRemoteMAC = makeEdit(grpWuRemote, "txtWuRemoteMAC", 24,
                              tr("Remote Computer Network Adapter MAC Address"));
    txtWuOrganization =
        makeEdit(grpWuRemote, "txtWuOrganization", 32767,
                 tr("Organization Owning Remote Computer Network Adapter MAC Address"));
    txtWuOrganization->setReadOnly(true);
    paintAsButtonFace(txtWuOrganization);
    txtWuOrgAddress = makeEdit(grpWuRemote, "txtWuOrgAddress", 32767, tr("Organization Address"));
    txtWuOrgAddress->setReadOnly(true);
    paintAsButtonFace(txtWuOrgAddress);

    // IP and MAC keep their short design width; the other fields widen.
    const int shortWidth =
        txtWuRemoteIP->fontMetrics().horizontalAdvance(QStringLiteral("00-00-00-00-00-00WW")) + 12;
    txtWuRemoteIP->setFixedWidth(shortWidth);
    txtWuRemoteMAC->setFixedWidth(shortWidth);

    auto* remoteGrid = new QGridLayout(grpWuRemote);
    remoteGrid->setHorizontalSpacing(6);
    remoteGrid->setVerticalSpacing(3);
    const struct {
        const char* name;
        const char* caption;
        QWidget* edit;
    } rows[] = {{"labWuRemoteName", QT_TR_NOOP("&Name:"), txtWuRemoteName},
                {"labWuRemoteIP", QT_TR_NOOP("&IP:"), txtWuRemoteIP},
                {"labWuRemoteMAC", QT_TR_NOOP("&MAC:"), txtWuRemoteMAC},
                {"labWuOrganization", QT_TR_NOOP("Org.:"), txtWuOrganization},
                {"labWuOrgAddress", QT_TR_NOOP("Addr.:"), txtWuOrgAddress}};
    int row = 0;
    for (const auto& entry : rows) {
        auto* label = new QLabel(tr(entry.caption), grpWuRemote);
        label->setObjectName(QLatin1String(entry.name));
        label->setBuddy(entry.edit);
        remoteGrid->addWidget(label, row, 0);
        remoteGrid->addWidget(entry.edit, row, 1,
                              entry.edit == txtWuRemoteIP || entry.edit == txtWuRemoteMAC
                                  ? Qt::AlignLeft
                                  : Qt::Alignment());
        ++row;
    }
    remoteGrid->setColumnStretch(1, 1);

    const auto makeButton = [this](const char* name, QAction* action) {
        auto* button = new QPushButton(panMain);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        linkButtonToAction(button, action);
        letEnterPressWhileFocused(button);
        return button;
    };
    btnWuWakeUp = makeButton("btnWuWakeUp", actWuWakeUp);
    btnWuGetMAC = makeButton("btnWuGetMAC", actWuGetMAC);
    btnWuPing = makeButton("btnWuPing", actWuPing);
    btnWuStop = makeButton("btnWuStop", actWuStop);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(7);
    for (QPushButton* button : {btnWuWakeUp, btnWuGetMAC, btnWuPing, btnWuStop}) {
        // The laid-out width, or the caption's where it needs more.
        button->setMinimumWidth(std::max(75, button->sizeHint().width()));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    grpWuOptions = new FirstFieldGroupBox(tr("&Options"), panMain);
    grpWuOptions->setObjectName(QStringLiteral("grpWuOptions"));
    chkWuUseARP = new QCheckBox(grpWuOptions);
    chkWuUseARP->setObjectName(QStringLiteral("chkWuUseARP"));
    linkButtonToAction(chkWuUseARP, actWuUseARP);
    chkWuUseNBTStat = new QCheckBox(grpWuOptions);
    chkWuUseNBTStat->setObjectName(QStringLiteral("chkWuUseNBTStat"));
    linkButtonToAction(chkWuUseNBTStat, actWuUseNBTStat);
    auto* options = new QHBoxLayout(grpWuOptions);
    options->addWidget(chkWuUseARP);
    options->addWidget(chkWuUseNBTStat);
    options->addStretch(1);

    auto* grid = new QGridLayout(panMain);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(7);
    grid->setVerticalSpacing(3);
    grid->addWidget(grpWuRemote, 0, 0);
    grid->addLayout(buttons, 0, 1, 2, 1);
    grid->addWidget(grpWuOptions, 1, 0);
    grid->setColumnStretch(0, 1);

    stbStatus = new QStatusBar(this);
    stbStatus->setObjectName(QStringLiteral("stbStatus"));
    stbStatus->setSizeGripEnabled(true);
    stbStatusPanel = new QLabel(stbStatus);
    stbStatusPanel->setObjectName(QStringLiteral("stbStatusPanel"));
    stbStatus->addWidget(stbStatusPanel, 1);
    setStatusBar(stbStatus);

    setTabOrder(txtWuRemoteName, txtWuRemoteIP);
    setTabOrder(txtWuRemoteIP, txtWuRemoteMAC);
    setTabOrder(txtWuRemoteMAC, txtWuOrganization);
    setTabOrder(txtWuOrganization, txtWuOrgAddress);
    setTabOrder(txtWuOrgAddress, btnWuWakeUp);
    setTabOrder(btnWuWakeUp, btnWuGetMAC);
    setTabOrder(btnWuGetMAC, btnWuPing);
    setTabOrder(btnWuPing, btnWuStop);
    setTabOrder(btnWuStop, chkWuUseARP);
    setTabOrder(chkWuUseARP, chkWuUseNBTStat);
}

void MainWindow::createMenu() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(actionScanNetwork);
    file->addSeparator();
    file->addAction(actWuForget);
    file->addSeparator();
    file->addAction(actExit);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(actAbout);
    menuBar()->setObjectName(QStringLiteral("mnuMain"));

    // The window can only be widened; the laid-out size is the smallest,
    // unless the fonts in use need more room.
    const QSize hint = sizeHint();
    const int height = std::max(DesignHeight, hint.height());
    setMinimumWidth(std::max(DesignWidth, minimumSizeHint().width()));
    setFixedHeight(height);
    resize(std::max(DesignWidth, hint.width()), height);
}

bool MainWindow::event(QEvent* event) {
    // Hints are tool-tips: the status bar shows the status and nothing in its place.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing ends a wait under way like Stop does.
    m_closed = true;
    if (m_scanDialog)
        m_scanDialog->close();
    m_controller->stop();
    QMainWindow::closeEvent(event);
}
