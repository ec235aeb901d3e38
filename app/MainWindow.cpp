#include "app/MainWindow.h"

#include "app/ActionLink.h"
#include "app/FirstFieldGroupBox.h"
#include "app/OpaqueLineEdit.h"
#include "app/TableVendors.h"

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
#include <QRandomGenerator>
#include <QStatusBar>
#include <QTimer>

#include <QVBoxLayout>
#include <algorithm>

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
    action->setStatusTip(hint);
    return action;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength, const QString& hint) {
    auto* edit = new OpaqueLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    edit->setToolTip(hint);
    return edit;
}

void paintAsButtonFace(QLineEdit* edit) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
}

} // namespace

MainWindow::MainWindow(const NetworkServices& services, QWidget* parent)
    : QMainWindow(parent), m_vendors(std::make_unique<TableVendors>(*this)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Lanrouse"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    m_controller = new ActionController(
        ActionController::Services{
            services, *m_vendors,
            [] { return static_cast<std::uint16_t>(QRandomGenerator::global()->bounded(0xFFFF)); }},
        this);
    m_controller->setObjectName(QStringLiteral("actionController"));

    createActions();
    createControls();
    createMenu();
    connectController();
    FormCreate();
}

MainWindow::~MainWindow() {
    FormDestroy();
}

void MainWindow::createActions() {
    actExit = makeAction(this, "actExit", QStringLiteral("Common"), QStringLiteral("E&xit"),
                         QStringLiteral("Quit the Program"));
    actExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    actExit->setIcon(QIcon::fromTheme(QStringLiteral("application-exit")));
    actAbout = makeAction(this, "actAbout", QStringLiteral("Common"), QStringLiteral("&About..."),
                          QStringLiteral("Display About Dialog"));
    actWuWakeUp = makeAction(this, "actWuWakeUp", QStringLiteral("WakeUp"),
                             QStringLiteral("Wake Up"), QStringLiteral("Wake Up Remote Computer"));
    // Enter is the default button: it runs Wake Up only while it is enabled.
    actWuWakeUp->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    actWuGetMAC =
        makeAction(this, "actWuGetMAC", QStringLiteral("WakeUp"), QStringLiteral("&Get MAC"),
                   QStringLiteral("Get MAC Address of Remote Computer"));
    actWuPing = makeAction(this, "actWuPing", QStringLiteral("WakeUp"), QStringLiteral("&Ping"),
                           QStringLiteral("Ping Remote Computer"));
    actWuStop = makeAction(this, "actWuStop", QStringLiteral("WakeUp"), QStringLiteral("Stop"),
                           QStringLiteral("Stops Current Action"));
    // Esc is the cancel button: it runs Stop only while it is enabled.
    actWuStop->setShortcut(QKeySequence(Qt::Key_Escape));
    actWuStop->setEnabled(false);
    actWuUseARP =
        makeAction(this, "actWuUseARP", QStringLiteral("Options"), QStringLiteral("Use &ARP"),
                   QStringLiteral("Use Address Resolution Protocol (ARP) to get MAC Address"));
    actWuUseNBTStat = makeAction(this, "actWuUseNBTStat", QStringLiteral("Options"),
                                 QStringLiteral("Use N&BTStat"),
                                 QStringLiteral("Use NetBIOS Status Query to get MAC Address"));
    for (QAction* option : {actWuUseARP, actWuUseNBTStat}) {
        option->setCheckable(true); // auto-check: the mark turns before the handler runs
        option->setChecked(true);
        connect(option, &QAction::triggered, this, [this] { WuTestActions(); });
    }

    connect(actExit, &QAction::triggered, this, [this] { actExitExecute(); });
    connect(actAbout, &QAction::triggered, this, [this] { actAboutExecute(); });

    // Window-wide shortcuts live on the window itself.
    addActions({actExit, actWuWakeUp, actWuStop});
}

void MainWindow::createControls() {
    panMain = new QWidget(this);
    panMain->setObjectName(QStringLiteral("panMain"));
    setCentralWidget(panMain);

    grpWuRemote = new FirstFieldGroupBox(QStringLiteral("Remo&te"), panMain);
    grpWuRemote->setObjectName(QStringLiteral("grpWuRemote"));
    txtWuRemoteName = makeEdit(grpWuRemote, "txtWuRemoteName", 255,
                               QStringLiteral("Remote Computer Name or IP Address"));
    txtWuRemoteIP =
        makeEdit(grpWuRemote, "txtWuRemoteIP", 20, QStringLiteral("Remote Computer IP Address"));
    txtWuRemoteIP->setReadOnly(true);
    paintAsButtonFace(txtWuRemoteIP);
    txtWuRemoteMAC = makeEdit(grpWuRemote, "txtWuRemoteMAC", 24,
                              QStringLiteral("Remote Computer Network Adapter MAC Address"));
    txtWuOrganization =
        makeEdit(grpWuRemote, "txtWuOrganization", 32767,
                 QStringLiteral("Organization Owning Remote Computer Network Adapter MAC Address"));
    txtWuOrganization->setReadOnly(true);
    paintAsButtonFace(txtWuOrganization);
    txtWuOrgAddress =
        makeEdit(grpWuRemote, "txtWuOrgAddress", 32767, QStringLiteral("Organization Address"));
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
        QLineEdit* edit;
    } rows[] = {{"labWuRemoteName", "&Name:", txtWuRemoteName},
                {"labWuRemoteIP", "&IP:", txtWuRemoteIP},
                {"labWuRemoteMAC", "&MAC:", txtWuRemoteMAC},
                {"labWuOrganization", "Org.:", txtWuOrganization},
                {"labWuOrgAddress", "Addr.:", txtWuOrgAddress}};
    int row = 0;
    for (const auto& entry : rows) {
        auto* label = new QLabel(QString::fromLatin1(entry.caption), grpWuRemote);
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
        LinkButtonToAction(button, action);
        return button;
    };
    btnWuWakeUp = makeButton("btnWuWakeUp", actWuWakeUp);
    btnWuGetMAC = makeButton("btnWuGetMAC", actWuGetMAC);
    btnWuPing = makeButton("btnWuPing", actWuPing);
    btnWuStop = makeButton("btnWuStop", actWuStop);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(7);
    for (QPushButton* button : {btnWuWakeUp, btnWuGetMAC, btnWuPing, btnWuStop}) {
        button->setMinimumWidth(75);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    grpWuOptions = new FirstFieldGroupBox(QStringLiteral("&Options"), panMain);
    grpWuOptions->setObjectName(QStringLiteral("grpWuOptions"));
    chkWuUseARP = new QCheckBox(grpWuOptions);
    chkWuUseARP->setObjectName(QStringLiteral("chkWuUseARP"));
    LinkButtonToAction(chkWuUseARP, actWuUseARP);
    chkWuUseNBTStat = new QCheckBox(grpWuOptions);
    chkWuUseNBTStat->setObjectName(QStringLiteral("chkWuUseNBTStat"));
    LinkButtonToAction(chkWuUseNBTStat, actWuUseNBTStat);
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
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(actExit);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(actAbout);
    menuBar()->setObjectName(QStringLiteral("mnuMain"));

    // The window can only be widened; the design size is the smallest,
    // unless the fonts in use need more room.
    const QSize hint = sizeHint();
    const int height = std::max(DesignHeight, hint.height());
    setMinimumWidth(std::max(DesignWidth, minimumSizeHint().width()));
    setFixedHeight(height);
    resize(std::max(DesignWidth, hint.width()), height);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing ends a wait under way like Stop does.
    m_closed = true;
    m_controller->stop();
    QMainWindow::closeEvent(event);
}

void MainWindow::actExitExecute() {
    close();
}
